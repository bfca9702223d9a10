/*
 * Connects the undo and redo buttons, three dialog-wide shortcuts and the notice label's Undo link
 * to the library history. Every step goes through Take, which calls before_, takes the step,
 * clears the notice, passes the result to after_ and updates the buttons. Notify keeps the
 * untranslated source and the name, so Retranslate can build the notice again in another language.
 * An application-wide event filter claims the undo keys inside the name and delay cells, so that
 * the dialog's shortcuts get them instead of those editors.
 */
#include "assign/MacroHistoryBar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>

#include "toolkit/UiHost.h"
#include "toolkit/UiLanguage.h"

MacroHistoryBar::MacroHistoryBar(QWidget* dialog, const UiHost& host, MacroLibraryHistory& history,
                                 Before before, After after)
    : QObject(dialog),
      dialog_(dialog),
      history_(history),
      before_(std::move(before)),
      after_(std::move(after)) {
    undoButton_ = qobject_cast<QAbstractButton*>(host.FindByName("macroUndo", "button"));
    redoButton_ = qobject_cast<QAbstractButton*>(host.FindByName("macroRedo", "button"));
    notice_ = qobject_cast<QLabel*>(host.FindByName("macro_notice", "text"));
    if (undoButton_) connect(undoButton_, &QAbstractButton::clicked, this, &MacroHistoryBar::Undo);
    if (redoButton_) connect(redoButton_, &QAbstractButton::clicked, this, &MacroHistoryBar::Redo);
    if (notice_) {
        // The link has to answer to the keyboard as well as the mouse, as it is the notice's only
        // way to Undo.
        notice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
        connect(notice_, &QLabel::linkActivated, this, &MacroHistoryBar::Undo);
        notice_->setFocusPolicy(Qt::NoFocus);  // until it shows a notice and its link
        notice_->hide();
    }
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), dialog);
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), dialog);
    auto* redoY = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), dialog);
    connect(undo, &QShortcut::activated, this, &MacroHistoryBar::Undo);
    connect(redo, &QShortcut::activated, this, &MacroHistoryBar::Redo);
    connect(redoY, &QShortcut::activated, this, &MacroHistoryBar::Redo);
    // Installed before the keyboard hook's filter, which therefore still sees the keys first and
    // takes them for a recording.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    // The buttons start enabled or disabled as the history already allows.
    Update();
}

MacroHistoryBar::~MacroHistoryBar() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool MacroHistoryBar::eventFilter(QObject* watched, QEvent* event) {
    // Only ShortcutOverride matters: returning true keeps it from the cell, which would otherwise
    // accept it and keep the key for its own text.
    if (event->type() != QEvent::ShortcutOverride) return false;
    const QString name = watched->objectName();
    // The cells are known by object name, and then only inside this dialog, since the filter sees
    // every object of the application.
    if (name != QLatin1String("group_name") && name != QLatin1String("key_delay")) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !dialog_->isAncestorOf(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combo = key->keyCombination();
    const bool ours =
        combo == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
        combo == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
        combo == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    // Left unaccepted, the key goes to the dialog's shortcuts.
    return ours;
}

void MacroHistoryBar::Undo() { Take(true); }

void MacroHistoryBar::Redo() { Take(false); }

void MacroHistoryBar::Take(bool undo) {
    // A step the history cannot take does nothing at all: before_ is not called, so a recording is
    // not ended.
    if (undo ? !history_.CanUndo() : !history_.CanRedo()) return;
    if (before_) before_();
    const MacroLibraryHistory::Result result = undo ? history_.Undo() : history_.Redo();
    // The notice told of an earlier step, so it is cleared once any step is taken back or
    // repeated.
    Notify(nullptr);
    if (after_) after_(result);
    Update();
}

void MacroHistoryBar::Update() {
    if (undoButton_) {
        undoButton_->setEnabled(history_.CanUndo());
        // The tooltip names the step by the label it was recorded with, translated.
        undoButton_->setToolTip(history_.CanUndo()
                                    ? UiLanguage::Tr("Undo: %1 (Ctrl+Z)")
                                          .arg(UiLanguage::Tr(history_.UndoLabel().c_str()))
                                    : UiLanguage::Tr("Undo (Ctrl+Z)"));
    }
    if (redoButton_) {
        redoButton_->setEnabled(history_.CanRedo());
        redoButton_->setToolTip(history_.CanRedo()
                                    ? UiLanguage::Tr("Redo: %1 (Ctrl+Shift+Z)")
                                          .arg(UiLanguage::Tr(history_.RedoLabel().c_str()))
                                    : UiLanguage::Tr("Redo (Ctrl+Shift+Z)"));
    }
}

// Only the pointer is kept and read again by Retranslate, so source must be a string that stays
// alive, such as a literal.
void MacroHistoryBar::Notify(const char* source, const QString& name) {
    noticeSource_ = source;
    noticeName_ = name;
    Retranslate();
}

void MacroHistoryBar::Retranslate() {
    Update();
    if (!notice_) return;
    // The name goes in after translation, and the whole text is escaped below, because the label
    // renders the link as rich text.
    const QString what = noticeSource_ ? UiLanguage::Tr(noticeSource_).arg(noticeName_) : QString();
    notice_->setText(what.isEmpty()
                         ? QString()
                         : what.toHtmlEscaped() + QStringLiteral(" — <a href=\"undo\">%1</a>")
                                                      .arg(UiLanguage::Tr("Undo").toHtmlEscaped()));
    // Its link takes the focus; an empty notice is not shown, and Tab must not stop on it.
    notice_->setFocusPolicy(what.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    notice_->setVisible(!what.isEmpty());
}
