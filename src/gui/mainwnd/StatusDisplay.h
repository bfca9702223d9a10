#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "toolkit/NoticeKind.h"
#include "worker/KeyboardWorker.h"

class QLabel;
class SequenceWaitDialog;
class UiHostWindow;

// What the main window says of itself: the status pill (the connection, or that the keyboard is
// being written and how far), the busy cursor, the dialog shown while another program holds the
// keyboard, and the passing notice inside the window.
class StatusDisplay {
public:
    static constexpr int kVersionTextId = 65543;

    // `cancelWaiting` drops the change that waits for another program (the wait dialog's Cancel).
    StatusDisplay(UiHostWindow& window, std::function<void()> cancelWaiting);
    ~StatusDisplay();

    // The connection text while the keyboard is open ("Connected", or the demo's own words).
    void SetConnectedText(const char* source) { connectedText_ = source; }
    // The pill's text (kept while the keyboard is being written) and colours.
    void ShowConnection(bool connected);
    // A passing notice (already translated), in the style and with the sign of its kind.
    void ShowNotice(const QString& text, NoticeKind kind = NoticeKind::Information);
    // Follows the running command: "writing" from 150 ms on, progress after a second, or the wait
    // for another program.
    void ShowProgress(const std::optional<KeyboardWorker::Progress>& progress);
    // Nothing runs any more: true when the busy display ended, and the connection is to be shown
    // again.
    bool EndBusy();

private:
    QLabel* Pill() const;
    void ShowBusy();

    UiHostWindow& window_;
    std::unique_ptr<SequenceWaitDialog> sequenceWait_;
    QPointer<QLabel> notice_;
    const char* connectedText_ = "Connected";
    bool busyShown_ = false;
};
