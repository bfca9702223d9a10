/*
 * Emulates one keyboard behind the HidBackend interface. Enumerate lists four fixed interfaces
 * while plugged in, OpenPath hands out Handle objects, and a Handle's transfers come back through
 * SetFrom and GetInto to the single KeyboardFirmware. With a memory path set, each transfer runs
 * between LockMemory, which takes the file lock and reloads what another process saved, and
 * UnlockMemory, which saves any change and then drops the lock. Each handle keeps the generation
 * it was opened in and a shared pointer cell that the destructor clears, so replugging or
 * destroying the keyboard makes older handles fail with -1.
 */
#include "emulator/EmulatedKeyboard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "device/HidPath.h"
#include "emulator/EmulatorMemory.h"
#include "platform/FileVersion.h"
#include "platform/SystemReason.h"

// A handle reaches the keyboard only through the shared cell: once the keyboard is destroyed the
// cell holds nullptr and every transfer returns -1 rather than calling into it. Only handles
// opened on the command node forward transfers; typing-key handles always fail.
class EmulatedKeyboard::Handle : public HidHandle {
public:
    Handle(std::shared_ptr<EmulatedKeyboard*> keyboard, uint32_t generation, bool commandNode,
           uint32_t value)
        : keyboard_(std::move(keyboard)),
          generation_(generation),
          commandNode_(commandNode),
          value_(value) {}

    int SendFeatureReport(const uint8_t* data, size_t length) override {
        EmulatedKeyboard* k = *keyboard_;
        return k && commandNode_ ? k->SetFrom(generation_, data, length) : -1;
    }
    int GetFeatureReport(uint8_t* data, size_t length) override {
        EmulatedKeyboard* k = *keyboard_;
        return k && commandNode_ ? k->GetInto(generation_, data, length) : -1;
    }
    uint32_t DiagnosticValue() const override { return value_; }

private:
    std::shared_ptr<EmulatedKeyboard*> keyboard_;
    uint32_t generation_;
    bool commandNode_;
    uint32_t value_;
};

EmulatedKeyboard::EmulatedKeyboard()
    : EmulatedKeyboard(EmulatorLog::FromEnvironment(), EmulatorMemory::PathFromEnvironment()) {}

EmulatedKeyboard::EmulatedKeyboard(EmulatorLog log, std::string memoryPath)
    : log_(std::move(log)),
      memoryPath_(std::move(memoryPath)),
      self_(std::make_shared<EmulatedKeyboard*>(this)) {
    // Without a memory file the keyboard lives only in this process, so no lock file is created.
    if (memoryPath_.empty()) return;
    // Taking and releasing the lock once reads the shared file at start, so enumeration and
    // inspection see what other processes saved before the first transfer.
    UnlockMemory(LockMemory());
}

int EmulatedKeyboard::LockMemory() {
    if (memoryPath_.empty()) return -1;
    // A link at the lock's name is not followed: it would create or lock a file elsewhere.
    const std::string lockPath = memoryPath_ + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        // flock is retried only when a signal interrupts it; any other failure goes on without the
        // lock, as a failed open does.
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    } else {
        std::fprintf(
            stderr,
            "emulated keyboard: cannot lock %s (%s); this report is handled without the lock\n",
            lockPath.c_str(), SystemReasonText(errno));
    }
    const std::string version = FileVersion(memoryPath_);
    // Reloads only when the file's version differs from the one last read or written; an empty
    // version never counts as known, so the file is then read every time. savedChanges_ is taken
    // after the load so the loaded state itself is not written back.
    if (version != memoryVersion_ || version.empty()) {
        EmulatorMemory::Load(memoryPath_, firmware_);
        savedChanges_ = firmware_.stateChanges();
        memoryVersion_ = version;
    }
    return fd;
}

void EmulatedKeyboard::UnlockMemory(int lockFd) {
    // Saves only when the firmware's change counter moved since the last load or save. Recording
    // the new file version afterwards keeps the next LockMemory from rereading this process's own
    // write, and the lock is closed only after the save.
    if (!memoryPath_.empty() && firmware_.stateChanges() != savedChanges_) {
        savedChanges_ = firmware_.stateChanges();
        if (!EmulatorMemory::Save(memoryPath_, firmware_))
            std::fprintf(stderr, "emulated keyboard: cannot save its memory to %s\n",
                         memoryPath_.c_str());
        memoryVersion_ = FileVersion(memoryPath_);
    }
    if (lockFd >= 0) close(lockFd);
}

EmulatedKeyboard::~EmulatedKeyboard() { *self_ = nullptr; }

void EmulatedKeyboard::Replug() {
    // Replug on a keyboard that is already plugged in changes nothing; otherwise the new
    // generation makes every handle opened before the unplug stale for good.
    if (plugged_) return;
    plugged_ = true;
    ++generation_;
}

std::vector<HidInterfaceInfo> EmulatedKeyboard::Enumerate() {
    if (!plugged_) return {};
    // All three collections of interface 1 share the command node, so opening any of them reaches
    // the firmware; only their path texts tell them apart.
    const auto path = [](int32_t interface, int32_t collection, const char* instance) {
        return FormatHidPath({kVendorId, kProductId, interface, collection}, instance);
    };
    return {
        {path(0, -1, "emu0"), kTypingKeysNode, serial_, {}},
        {path(1, 1, "emu1"), kCommandNode, serial_, {}},  // media keys
        {path(1, 2, "emu1"), kCommandNode, serial_, {}},  // system keys
        {path(1, 3, "emu1"), kCommandNode, serial_, {}},  // vendor commands, report 7
    };
}

std::unique_ptr<HidHandle> EmulatedKeyboard::OpenPath(const std::string& openPath) {
    if (!plugged_) return nullptr;
    const bool command = openPath == kCommandNode;
    if (!command && openPath != kTypingKeysNode) return nullptr;
    // The diagnostic value keeps fixed high bits over a count of opens: the first handle reports
    // 0xE0000001, the second 0xE0000002.
    return std::make_unique<Handle>(self_, generation_, command, 0xE0000000u | ++opened_);
}

int EmulatedKeyboard::SetFrom(uint32_t generation, const uint8_t* data, size_t length) {
    // An unplugged keyboard, a stale generation or any length but 8 fails before the lock is
    // taken, so such calls change no state and write no log line.
    if (!plugged_ || generation != generation_ || length != KeyboardFirmware::kReportSize)
        return -1;
    // A refused set still uses up one counted refusal, takes the lock and is logged with "
    // refused", but the firmware never sees it.
    const bool refused = refuseSets_ > 0;
    if (refused) --refuseSets_;
    const int lock = LockMemory();
    const bool accepted = !refused && firmware_.Set(std::span<const uint8_t>(data, length));
    log_.Write("set", data, length, !accepted);
    UnlockMemory(lock);
    return accepted ? static_cast<int>(length) : -1;
}

int EmulatedKeyboard::GetInto(uint32_t generation, uint8_t* data, size_t length) {
    if (!plugged_ || generation != generation_ || length != KeyboardFirmware::kReportSize)
        return -1;
    // data[0] is the report ID the caller asks for.
    if (data[0] != 0x07) return -1;  // only the command report exists
    // A forced failure returns before the lock, so no answer part is used up.
    if (failGets_ > 0) {
        --failGets_;
        return -1;
    }
    uint8_t report[KeyboardFirmware::kReportSize];
    const int lock = LockMemory();
    firmware_.Get(report);
    // Byte 0 stays the report ID. The firmware has already handed out and counted its next answer
    // part, so a zeroed get uses up that part.
    if (zeroGets_) std::fill(report + 1, std::end(report), 0);
    std::copy_n(report, length, data);
    log_.Write("get", report, length);
    UnlockMemory(lock);
    return static_cast<int>(length);
}
