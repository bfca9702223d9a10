#pragma once
#include <QPointer>
#include <functional>

#include "platform/SequenceLock.h"

class QProgressDialog;
class QWidget;

// Tells the user that the window's change waits because another program (kbdctl restoring a
// setup, say) is writing to the keyboard, names that program where it can be told, and lets the
// user drop the change (Cancel or Escape). Made the first time it is needed.
class SequenceWaitDialog {
public:
    SequenceWaitDialog(QWidget* window, std::function<void()> cancel);
    ~SequenceWaitDialog();
    SequenceWaitDialog(const SequenceWaitDialog&) = delete;
    SequenceWaitDialog& operator=(const SequenceWaitDialog&) = delete;

    // Shows the dialog, or updates who holds the keyboard.
    void Show(const SequenceLock::Holder& holder);
    void Hide();
    QProgressDialog* dialog() const;

private:
    QWidget* window_;
    std::function<void()> cancel_;
    QPointer<QProgressDialog> dialog_;
};
