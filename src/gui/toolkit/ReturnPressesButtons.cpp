/*
 * An application-wide event filter that turns Return and keypad Enter into a click on the focused
 * push or tool button, and lets a line edit inside an item view handle the key by itself; every
 * other key, widget or modifier passes on untouched.
 */
#include "toolkit/ReturnPressesButtons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

bool IsReturn(const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Keypad Enter carries KeypadModifier, which is masked out; any other modifier, e.g.
    // Shift+Return, means the key is not taken.
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool InsideList(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w)) return true;
    return false;
}

}  // namespace

void ReturnPressesButtons::Install() {
    static ReturnPressesButtons* filter = [] {
        auto* f = new ReturnPressesButtons(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

bool ReturnPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // Disabled widgets keep their normal handling of the key.
    if (!IsReturn(key) || !widget->isEnabled()) return false;
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget)) {
        // A held key still has its repeats accepted, but it clicks only once.
        if (!key->isAutoRepeat()) static_cast<QAbstractButton*>(widget)->click();
        key->accept();
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && InsideList(edit)) {
        // The edit takes the key (returnPressed, editingFinished) and it stops there.
        edit->event(event);
        key->accept();  // or the key goes on up the parents
        return true;
    }
    return false;
}
