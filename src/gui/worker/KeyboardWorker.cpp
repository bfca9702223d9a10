#include "worker/KeyboardWorker.h"

#include <QThread>

#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ReportExchange.h"
#include "protocol/ThreadPacer.h"
#include "worker/GuardedBackend.h"

namespace {

// Thrown at a pause to end the running command; caught by the worker.
struct CommandEnded {};

}  // namespace

// Every pause of a command: the real (or the tests') pacer, plus the points where a command may
// end. A slot image is 28 reports each followed by one chunk pause and nothing else, so counting
// consecutive chunk pauses tells whether an image is half sent.
class KeyboardWorker::CommandPacer : public Pacer {
public:
    CommandPacer(KeyboardWorker& worker, Pacer& inner) : worker_(worker), inner_(inner) {}

    void Reset() { chunkPauses_ = 0; }

    void Sleep(uint32_t milliseconds) override {
        const bool chunk = milliseconds == kChunkPauseMs;
        // A chunk pause follows a report of an image: the image is under way.
        worker_.EndHereIfAsked(chunk || chunkPauses_ != 0);
        if (dynamic_cast<ThreadPacer*>(&inner_))
            worker_.InterruptibleSleep(milliseconds);
        else
            inner_.Sleep(milliseconds);
        worker_.pausedMs_ += milliseconds;
        chunkPauses_ = chunk ? (chunkPauses_ + 1) % kChunkCount : 0;
        worker_.EndHereIfAsked(chunkPauses_ != 0);
    }

private:
    KeyboardWorker& worker_;
    Pacer& inner_;
    size_t chunkPauses_ = 0;
};

// Hands what the commands did to the window's observer, on the window's thread, together with the
// state it refers to (the observer reads the window's copy of the state).
class KeyboardWorker::ObserverRelay : public IKeyboardObserver {
public:
    explicit ObserverRelay(KeyboardWorker& worker) : worker_(worker) {}

    void ProfileSelected(int profile) override {
        Relay([profile](IKeyboardObserver& o) { o.ProfileSelected(profile); });
    }
    void LightingSent(int mode) override {
        Relay([mode](IKeyboardObserver& o) { o.LightingSent(mode); });
    }
    void FactoryResetSent() override {
        Relay([](IKeyboardObserver& o) { o.FactoryResetSent(); });
    }
    void ReadBackDone(bool answered) override {
        Relay([answered](IKeyboardObserver& o) { o.ReadBackDone(answered); });
    }
    // The one event the command waits for: the record must say "being written" before the write.
    void SlotWriteStarting(int profile, bool macroTable, int slot, uint8_t key) override {
        const Window& w = worker_.window_;
        if (!w.observer) return;
        worker_.callbacks_.ToWindowAndWait([observer = w.observer, profile, macroTable, slot, key] {
            if (IKeyboardObserver* o = observer())
                o->SlotWriteStarting(profile, macroTable, slot, key);
        });
    }

private:
    void Relay(std::function<void(IKeyboardObserver&)> event) {
        const Window& w = worker_.window_;
        if (!w.observer) return;
        worker_.ToWindow([stateChanged = w.stateChanged, observer = w.observer,
                          state = worker_.state_, event = std::move(event)] {
            if (stateChanged) stateChanged(state);
            if (IKeyboardObserver* o = observer()) event(*o);
        });
    }

    KeyboardWorker& worker_;
};

KeyboardWorker::KeyboardWorker(HidDevice& device, GuardedBackend& channel, Pacer& pacer,
                               Window window)
    : device_(device),
      channel_(channel),
      window_(std::move(window)),
      pacer_(std::make_unique<CommandPacer>(*this, pacer)),
      callbacks_(window_.context, *window_.picture, *window_.prompt, *window_.lighting, view_,
                 [this] {
                     std::lock_guard lock(mutex_);
                     return stopping_;
                 }),
      profileSelector_(
          view_.profileSelection,
          [this](int item) { ToWindow([show = window_.showProfile, item] { show(item); }); },
          [this] { OnProfileSelectionChanged(ctx_); }),
      ledModeSelector_(
          view_.ledModeSelection,
          [this](int item) { ToWindow([show = window_.showLedMode, item] { show(item); }); },
          [this] { OnLedModeChanged(ctx_); }),
      observerRelay_(std::make_unique<ObserverRelay>(*this)),
      ctx_{device_,          *pacer_,          state_,     callbacks_,          callbacks_,
           profileSelector_, ledModeSelector_, callbacks_, observerRelay_.get()} {}

KeyboardWorker::~KeyboardWorker() {
    Stop(End::Now);
    if (thread_) thread_->wait();
}

void KeyboardWorker::SetState(const KeyboardState& state) {
    std::lock_guard lock(mutex_);
    if (!running_) state_ = state;
}

void KeyboardWorker::EnsureStarted() {
    if (thread_) return;
    thread_.reset(QThread::create([this] { Run(); }));
    thread_->setObjectName(QStringLiteral("keyboard"));
    thread_->start();
}

void KeyboardWorker::Post(Command command, const WindowSnapshot& view, uint32_t pausesMs,
                          std::optional<int> coalesceKey) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (coalesceKey && !queue_.empty() && queue_.back().coalesceKey == coalesceKey) {
            queue_.back() = Item{std::move(command), view, pausesMs, coalesceKey};
            return;
        }
        queue_.push_back(Item{std::move(command), view, pausesMs, coalesceKey});
    }
    EnsureStarted();
    wake_.notify_all();
}

void KeyboardWorker::PostDeviceChange(Command command, const WindowSnapshot& view,
                                      uint32_t pausesMs) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!deviceChange_) deviceChange_ = Item{std::move(command), view, pausesMs, {}};
        checkPresence_ = running_;
    }
    EnsureStarted();
    wake_.notify_all();
}

void KeyboardWorker::Stop(End how) {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        deviceChange_.reset();
        if (how > end_) end_ = how;
    }
    wake_.notify_all();
}

bool KeyboardWorker::IsIdle() const {
    std::lock_guard lock(mutex_);
    return !running_ && queue_.empty() && !deviceChange_;
}

std::optional<KeyboardWorker::Progress> KeyboardWorker::CurrentProgress() const {
    std::lock_guard lock(mutex_);
    if (!running_) return std::nullopt;
    Progress p;
    p.running = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - startedAt_);
    if (waitingSince_) {
        p.waitingForOther = true;
        p.holder = holder_;
        p.running = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - *waitingSince_);
        return p;
    }
    if (expectedMs_ > 0)
        p.percent =
            static_cast<int>(std::min<uint64_t>(99, pausedMs_.load() * 100ull / expectedMs_));
    return p;
}

void KeyboardWorker::CancelWaiting() {
    {
        std::lock_guard lock(mutex_);
        if (!waitingSince_) return;
        cancelWait_ = true;
        queue_.clear();
    }
    wake_.notify_all();
}

KeyboardWorker::SequenceWait KeyboardWorker::TakeSequenceLock() {
    const auto stopOrCancel = [this] { return stopping_ || end_ != End::None || cancelWait_; };
    if (sequenceLock_.Acquire(std::chrono::milliseconds(0))) return SequenceWait::NotNeeded;
    {
        std::lock_guard lock(mutex_);
        waitingSince_ = std::chrono::steady_clock::now();
        holder_ = sequenceLock_.CurrentHolder().value_or(SequenceLock::Holder{});
    }
    SequenceWait outcome = SequenceWait::Waited;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (stopOrCancel()) {
                outcome = cancelWait_ ? SequenceWait::Cancelled : SequenceWait::Stopped;
                break;
            }
        }
        if (sequenceLock_.Acquire(kLockPoll)) break;
        const SequenceLock::Holder holder =
            sequenceLock_.CurrentHolder().value_or(SequenceLock::Holder{});
        std::lock_guard lock(mutex_);
        holder_ = holder;
    }
    std::lock_guard lock(mutex_);
    waitingSince_.reset();
    cancelWait_ = false;
    startedAt_ = std::chrono::steady_clock::now();  // the command's progress starts now
    return outcome;
}

void KeyboardWorker::EndHereIfAsked(bool insideSlotImage) {
    bool gone = false;
    {
        std::unique_lock lock(mutex_);
        if (checkPresence_) {
            checkPresence_ = false;
            lock.unlock();
            gone = window_.keyboardPresent && !window_.keyboardPresent();
            lock.lock();
            if (gone && end_ < End::Now) end_ = End::Now;
        }
        if (end_ == End::None || (end_ == End::AfterSlot && insideSlotImage)) return;
        end_ = End::Now;  // once ended, every later pause of the command ends it too
    }
    channel_.SetTransfersAllowed(false);
    throw CommandEnded{};
}

void KeyboardWorker::InterruptibleSleep(uint32_t ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return end_ == End::Now; });
}

void KeyboardWorker::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || deviceChange_ || !queue_.empty(); });
            if (stopping_) return;
            if (deviceChange_) {
                item = std::move(*deviceChange_);
                deviceChange_.reset();
            } else {
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            running_ = true;
            checkPresence_ = false;
            startedAt_ = std::chrono::steady_clock::now();
            expectedMs_ = item.pausesMs;
            pausedMs_ = 0;
        }
        Execute(item);
        const KeyboardState after = state_;
        ToWindow([changed = window_.stateChanged, after] {
            if (changed) changed(after);
        });
        std::lock_guard lock(mutex_);
        running_ = false;
        if (end_ == End::Now && !stopping_) end_ = End::None;  // only that command ended
    }
}

void KeyboardWorker::Execute(Item& item) {
    view_ = item.view;
    pacer_->Reset();
    channel_.SetTransfersAllowed(true);
    // One command is one sequence: another program's reports must not land between ours, nor ours
    // between its. So a command never runs without the lock: it waits as long as the other
    // program's sequence lasts (the window says so, and the user may drop it).
    const SequenceWait wait = TakeSequenceLock();
    if (wait == SequenceWait::Cancelled || wait == SequenceWait::Stopped) {
        if (wait == SequenceWait::Cancelled && window_.commandDropped)
            ToWindow([dropped = window_.commandDropped] { dropped(); });
        return;
    }
    try {
        // Another program has just written the keyboard: the slot tables, and perhaps the active
        // profile, are no longer what this command was chosen from. Select the window's profile
        // again and read back before anything is written.
        if (wait == SequenceWait::Waited) {
            if (state_.profileIndex_ >= 0 && state_.profileIndex_ < kProfileCount)
                SwitchProfile(ctx_);
            else
                ReadBack(ctx_);
        }
        item.command(ctx_);
    } catch (const CommandEnded&) {
        // Ended at a pause; the next read-back shows what the keyboard holds.
    } catch (...) {
        // A command's failure must not take the worker, and every later command, with it.
    }
    sequenceLock_.Release();
    channel_.SetTransfersAllowed(true);
}
