#include "assign/KeyDialogAccess.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "toolkit/SpokenKeyName.h"
#include "toolkit/UiHostDialog.h"
#include "toolkit/UiLanguage.h"

namespace {

bool TakesTab(const QWidget* w, const QWidget* window) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window);
}

// The first stop of the Tab order inside `page`; the page's own tab when it has none.
QWidget* FirstControl(QWidget* page, QWidget* window) {
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) continue;
        if (TakesTab(w, window)) return w;
    }
    return nullptr;
}

}  // namespace

QString KeyDialogAccess::Title(const QStringList& keyNames) {
    QStringList spoken;
    for (const QString& name : keyNames) spoken << SpokenKeyName(name.toStdString());
    if (spoken.isEmpty()) return UiLanguage::Tr("Key settings");
    return UiLanguage::Tr("Key settings — %1").arg(spoken.join(QStringLiteral(", ")));
}

void KeyDialogAccess::Prepare(UiHostDialog& dialog, const QStringList& keyNames, QTabWidget* tabs) {
    const QString title = Title(keyNames);
    dialog.setWindowTitle(title);
    if (auto* label = qobject_cast<QLabel*>(dialog.host().FindByName("macro_title", "text")))
        label->setText(title);
    // The buttons leave "auto default" off for their looks, so OK is the default by name.
    if (auto* ok = qobject_cast<QPushButton*>(dialog.host().FindByName("btnOK", "button")))
        ok->setDefault(true);
    // Set before the dialog is shown, the focus is where the dialog shows it first.
    QWidget* page = tabs ? tabs->currentWidget() : nullptr;
    if (QWidget* first = page ? FirstControl(page, &dialog) : nullptr)
        first->setFocus(Qt::TabFocusReason);
    else if (tabs)
        tabs->setFocus(Qt::TabFocusReason);
}

void KeyDialogAccess::TellCapturedKey(QWidget* button, const std::string& keyName) {
    if (!button) return;
    const QString told = keyName.empty()
                             ? QString()
                             : UiLanguage::Tr("Captured key: %1").arg(SpokenKeyName(keyName));
    // Qt tells the change itself; the same text again would be a second announcement of nothing.
    if (button->accessibleDescription() != told) button->setAccessibleDescription(told);
}
