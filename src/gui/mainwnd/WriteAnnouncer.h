#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "toolkit/NoticeKind.h"
#include "worker/KeyboardWorker.h"

class QTimer;

// The end of each write the user asked for (a key assigned or cleared, the lighting, the profile,
// a factory reset) told once in the window's notice, which a screen reader speaks without moving
// the focus (AccessibleNotice): done, nothing written for want of a keyboard, or not written
// because the keyboard stopped answering. A write whose end the window tells already (a warning
// box, the notice that the keyboard did not answer) adds nothing. Writes that end close together
// are told as one, the worst end, once the keyboard has been idle for a moment and no dialog is
// open: a slider moved step by step is told when it rests, not at every step. A write that went
// well is not told after a dialog opened meanwhile (the offer after a factory reset): the dialog
// spoke of it.
class WriteAnnouncer : public QObject {
public:
    // Worse ends last: the one told for writes that end together.
    enum class End { Done, Told, NotAnswered, Stopped, NoKeyboard };

    struct Window {
        std::function<void(std::function<void()>)>
            toWindow;                   // from the worker, after what it handed over
        std::function<bool()> busy;     // the keyboard works: not yet
        std::function<bool()> closing;  // the window closes: nothing more
        std::function<void(const QString&, NoticeKind)> notice;
    };
    static constexpr int kSettleMs = 400;

    WriteAnnouncer(QObject* parent, Window window);

    // The command, telling its end once it has run. done: the notice when it went well, made on
    // the window's thread when it is told ("" tells nothing).
    KeyboardWorker::Command Announced(KeyboardWorker::Command command,
                                      std::function<QString()> done);

    // On the window's thread: a write ended so.
    void Ended(End end, std::function<QString()> done);

private:
    void TellWhenSettled();

    Window window_;
    QTimer* settle_;
    bool pending_ = false;
    bool dialogShown_ = false;
    End worst_ = End::Done;
    std::function<QString()> done_;
};
