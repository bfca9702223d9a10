#pragma once
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "device/HidDevice.h"
#include "platform/SequenceLock.h"
#include "protocol/IKeyboardObserver.h"
#include "protocol/KeyboardState.h"
#include "protocol/Pacer.h"
#include "protocol/ProtocolContext.h"
#include "worker/WindowCallbacks.h"
#include "worker/WindowSnapshot.h"
#include "worker/WorkerComboSelector.h"

class GuardedBackend;
class QThread;

// All keyboard traffic of the window, on one thread that owns the channel while it works: every
// report, pause and read-back of a command runs there, commands one after another in the order
// they were posted, so no command's reports ever interleave with another's. The protocol
// functions run unchanged against a context whose callbacks hand their calls to the window's
// thread (WindowCallbacks). The window's thread never transfers and never waits on a pause.
//
// A device change runs between commands (before any queued command); one arriving while a
// command runs makes that command check at its next pause whether the keyboard is still there,
// and end if it is gone. Ending a command: the pacer throws at a pause, and from then on the
// channel refuses the command's transfers.
class KeyboardWorker {
public:
    using Command = std::function<void(ProtocolContext&)>;

    struct Window {
        QObject* context = nullptr;  // the window; calls to it are dropped once it is gone
        IKeyPicture* picture = nullptr;
        IUserPrompt* prompt = nullptr;
        ILightingControls* lighting = nullptr;
        std::function<void(int)>
            showProfile;  // select without notification, on the window's thread
        std::function<void(int)> showLedMode;
        std::function<void(const KeyboardState&)>
            stateChanged;                       // after every command, on the window's thread
        std::function<bool()> keyboardPresent;  // on the worker: a presence test
        // Who hears what the commands did (the keyboard record), asked on the window's thread;
        // each event reaches it there after stateChanged has delivered the state it refers to.
        std::function<IKeyboardObserver*()> observer;
        // On the window's thread: a command was dropped, unsent, because the user cancelled the
        // wait for another program's sequence (CancelWaiting).
        std::function<void()> commandDropped;
    };
    enum class End {
        None,
        AfterSlot,  // at the next pause outside a slot image: a half-written image corrupts the slot
        Now,        // at the next pause
    };

    KeyboardWorker(HidDevice& device, GuardedBackend& channel, Pacer& pacer, Window window);
    // Ends the running command at once, drops the queue and joins the thread.
    ~KeyboardWorker();
    KeyboardWorker(const KeyboardWorker&) = delete;
    KeyboardWorker& operator=(const KeyboardWorker&) = delete;

    // The state the commands start from (the window's, before the first command).
    void SetState(const KeyboardState& state);

    // Queues a command; `pausesMs` (the sum of its pauses) is its expected length, for progress.
    // With a coalescing key, a command that waits last in the queue under the same key is
    // replaced instead (a slider dragged while the keyboard works sends only its latest state).
    void Post(Command command, const WindowSnapshot& view, uint32_t pausesMs,
              std::optional<int> coalesceKey = {});
    // At most one device change waits; it runs before the queued commands.
    void PostDeviceChange(Command command, const WindowSnapshot& view, uint32_t pausesMs);
    // Drops the queue and ends the running command as `how` says; nothing runs after it.
    void Stop(End how);

    // Nothing queued and nothing running.
    bool IsIdle() const;
    // How long the running command has run, and its share of pauses done (0-100); nothing when idle.
    struct Progress {
        std::chrono::milliseconds running{0};
        int percent = 0;
        // The command has not started: another program holds the sequence lock. running is then
        // how long it has waited, holder who holds it ("" when that cannot be told).
        bool waitingForOther = false;
        SequenceLock::Holder holder;
    };
    std::optional<Progress> CurrentProgress() const;

    // Drops the command that waits for another program's sequence, and the commands queued after
    // it, unsent; window.commandDropped hears of it. Nothing when no command waits.
    void CancelWaiting();

    // Hands `call` to the window's thread, after every callback of the commands so far.
    void ToWindow(std::function<void()> call) const { callbacks_.ToWindow(std::move(call)); }

private:
    class CommandPacer;
    class ObserverRelay;
    struct Item {
        Command command;
        WindowSnapshot view;
        uint32_t pausesMs = 0;
        std::optional<int> coalesceKey;
    };

    enum class SequenceWait { NotNeeded, Waited, Cancelled, Stopped };
    static constexpr std::chrono::milliseconds kLockPoll{100};

    void Run();
    void Execute(Item& item);
    // Takes the sequence lock, waiting as long as another program holds it, until the wait is
    // cancelled or the worker stopped.
    SequenceWait TakeSequenceLock();
    void EnsureStarted();
    // Called by the pacer at a pause: throws when the running command is to end here.
    void EndHereIfAsked(bool insideSlotImage);
    // A real pause that an end request cuts short.
    void InterruptibleSleep(uint32_t ms);

    HidDevice& device_;
    GuardedBackend& channel_;
    Window window_;
    std::unique_ptr<CommandPacer> pacer_;
    KeyboardState state_;
    WindowSnapshot view_;
    WindowCallbacks callbacks_;
    WorkerComboSelector profileSelector_;
    WorkerComboSelector ledModeSelector_;
    std::unique_ptr<ObserverRelay> observerRelay_;
    SequenceLock sequenceLock_{SequenceLockPath()};
    ProtocolContext ctx_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    std::optional<Item> deviceChange_;
    bool running_ = false;
    bool stopping_ = false;
    End end_ = End::None;
    bool checkPresence_ = false;
    std::chrono::steady_clock::time_point startedAt_;
    uint32_t expectedMs_ = 0;
    std::atomic<uint32_t> pausedMs_{0};
    std::optional<std::chrono::steady_clock::time_point> waitingSince_;
    SequenceLock::Holder holder_;
    bool cancelWait_ = false;
    std::unique_ptr<QThread> thread_;
};
