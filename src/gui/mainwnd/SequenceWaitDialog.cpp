/*
 * Shows a window-modal busy dialog while another program holds the keyboard, made on the first
 * Show and reused, so later calls only refresh who holds it. Cancel runs the callback given; Hide
 * keeps the dialog for the next Show, and the destructor deletes it.
 */
#include "mainwnd/SequenceWaitDialog.h"

#include <QProgressDialog>

#include "toolkit/UiLanguage.h"

SequenceWaitDialog::SequenceWaitDialog(QWidget* window, std::function<void()> cancel)
    : window_(window), cancel_(std::move(cancel)) {}

// The QPointer is null if the window already deleted its child dialog, and deleting null does
// nothing.
SequenceWaitDialog::~SequenceWaitDialog() { delete dialog_.data(); }

void SequenceWaitDialog::Show(const SequenceLock::Holder& holder) {
    if (!dialog_) {
        // A busy bar (no range): how long the other program takes cannot be known.
        dialog_ = new QProgressDialog(window_);
        dialog_->setObjectName(QStringLiteral("sequence_wait"));
        dialog_->setRange(0, 0);
        // With both off the dialog stays up until Hide, whatever its value.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setCancelButtonText(UiLanguage::Tr("Cancel"));
        // Cancel, Escape and closing the dialog cancel; hiding it does not (no close event).
        QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] {
            if (cancel_) cancel_();
        });
    }
    // With pid 0 or less no holder line is shown; with pid 1234 and no program name the line reads
    // "?" and process 1234.
    const QString who =
        holder.pid > 0
            ? UiLanguage::Tr("It is used by %1 (process %2).")
                  .arg(QString::fromStdString(holder.program.empty() ? "?" : holder.program))
                  .arg(holder.pid)
            : QString();
    dialog_->setWindowTitle(UiLanguage::Tr("Another program is writing to the keyboard"));
    QStringList lines{UiLanguage::Tr("Another program is writing to the keyboard")};
    if (!who.isEmpty()) lines << who;
    lines << UiLanguage::Tr("Your change is sent when it has finished. Cancel drops it.");
    dialog_->setLabelText(lines.join('\n'));
    dialog_->setAccessibleDescription(lines.join(' '));
    // An open dialog only gets its new text and is not shown again.
    if (!dialog_->isVisible()) dialog_->show();
}

QProgressDialog* SequenceWaitDialog::dialog() const { return dialog_; }

void SequenceWaitDialog::Hide() {
    if (dialog_ && dialog_->isVisible()) dialog_->hide();
}
