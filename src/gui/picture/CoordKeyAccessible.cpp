#include "picture/CoordKeyAccessible.h"

#include "picture/CoordButtonImage.h"
#include "toolkit/SpokenKeyName.h"

CoordKeyAccessible::CoordKeyAccessible(CoordButtonImage* picture, int index)
    : picture_(picture), index_(index) {}

bool CoordKeyAccessible::isValid() const {
    return picture_ && index_ >= 0 && static_cast<size_t>(index_) < picture_->Keys().size();
}

QWindow* CoordKeyAccessible::window() const {
    return picture_ ? picture_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CoordKeyAccessible::parent() const {
    return picture_ ? QAccessible::queryAccessibleInterface(picture_.data()) : nullptr;
}

QString CoordKeyAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    const CoordKey& key = picture_->Keys()[index_];
    if (t == QAccessible::Name) return SpokenKeyName(key.name);
    // What the key does, in the words of its tooltip.
    if (t == QAccessible::Description && picture_->MarkOf(key.id) != KeyMark::None)
        return picture_->WordsOf(key.id);
    return {};
}

void* CoordKeyAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList CoordKeyAccessible::actionNames() const { return {pressAction()}; }

void CoordKeyAccessible::doAction(const QString& actionName) {
    if (!isValid() || actionName != pressAction()) return;
    // The click may run the assignment dialog modally: not inside the screen reader's call.
    QMetaObject::invokeMethod(
        picture_.data(),
        [picture = picture_, index = index_] {
            if (picture) picture->ClickKey(index);
        },
        Qt::QueuedConnection);
}

// None, as for any button: Return and Space press whatever button has the focus, and AT-SPI reads
// a list of bindings as "mnemonic;shortcut;accelerator", so screen readers said "Space" after
// every key's name as if it were the key's shortcut.
QStringList CoordKeyAccessible::keyBindingsForAction(const QString&) const { return {}; }

QRect CoordKeyAccessible::rect() const {
    if (!isValid()) return {};
    const QRect local = picture_->KeyRectInWidget(index_);
    if (local.isNull()) return {};
    return QRect(picture_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State CoordKeyAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const CoordKey& key = picture_->Keys()[index_];
    s.checkable = true;
    s.focusable = true;
    s.focused = picture_->hasFocus() && picture_->FocusedKey() == index_;
    s.checked = key.checked != 0;
    s.hotTracked = key.hover != 0;
    s.pressed = key.pressed != 0;
    s.invisible = !picture_->isVisible();
    return s;
}
