#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/NoticeKind.h"
#include "worker/KeyboardWorker.h"

class CoordButtonImage;
class IUserPrompt;
class QWidget;
struct KeyboardState;

// The main window as its flows (the keyboard record's, a key's assignment) use it: the keyboard's
// worker, the window's copy of the keyboard's state, its picture, its questions and notices, and
// the parent of their dialogs.
class IFlowWindow {
public:
    // The pauses of a read-back, and of one macro slot written with its read-back (28 chunks of 8,
    // 20, the read-back): a command's expected length, for the progress shown.
    static constexpr uint32_t kReadBackPausesMs = 100;
    static constexpr uint32_t kMacroSlotPausesMs = 28 * 8 + 20 + kReadBackPausesMs;

    virtual ~IFlowWindow() = default;

    virtual QWidget* DialogParent() = 0;
    virtual IUserPrompt& Prompt() = 0;
    // A question whose OK loses something (replacing a file): Return answers Cancel.
    virtual bool AskOkCancelDefaultCancel(const std::string& text, const std::string& caption) = 0;
    // A passing notice inside the window (already translated).
    virtual void ShowNotice(const QString& text, NoticeKind kind = NoticeKind::Information) = 0;
    // The worker's state as of its last command, as the window holds it.
    virtual KeyboardState& State() = 0;
    // Null until the layout is looked up.
    virtual CoordButtonImage* Picture() const = 0;
    // Posts keyboard work; `pausesMs` is the sum of its pauses (for the progress shown).
    virtual void RunOnKeyboard(KeyboardWorker::Command command, uint32_t pausesMs) = 0;
    // A write the user asked for: its end is told once in the notice (WriteAnnouncer); done says
    // what the notice says when it went well.
    virtual void RunAnnounced(KeyboardWorker::Command command, uint32_t pausesMs,
                              std::function<QString()> done) = 0;
    // From a command on the keyboard's worker: runs call on the window's thread, after everything
    // the command has handed over so far.
    virtual void RunInWindow(std::function<void()> call) = 0;
};
