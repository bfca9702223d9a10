#pragma once
#include <chrono>
#include <optional>
#include <string>

// Makes one whole command sequence with the keyboard (a profile switch, an upload, a read-back)
// exclusive among kbdconf processes: an exclusive lock on a file in the runtime folder, held from
// Acquire to Release. The per-transfer gate "HidDevice" stays as it is for other programs; this
// lock only keeps the reports of two of our own sequences from interleaving, which the keyboard
// cannot tell apart (a second upload's F1 would discard the first one's half-assembled image).
//
// The wait is bounded, and the kernel lets go when a holder dies, so a crashed kbdctl never
// blocks the window.
class SequenceLock {
public:
    static constexpr std::chrono::milliseconds kDefaultBound{5000};

    explicit SequenceLock(std::string path);
    ~SequenceLock();
    SequenceLock(const SequenceLock&) = delete;
    SequenceLock& operator=(const SequenceLock&) = delete;

    // true once held (also when already held by this object). false when another process still
    // holds it after `bound`. A lock file that cannot be made or locked at all (no runtime folder,
    // a file system without flock) does not stop the sequence: true, without exclusion.
    bool Acquire(std::chrono::milliseconds bound);
    // Who holds the lock, as its holder wrote it into the lock file on taking it: the program's
    // name and process id. Nothing when the file names no live process (a holder that wrote
    // nothing, or the lock is free).
    struct Holder {
        long pid = 0;
        std::string program;
    };
    std::optional<Holder> CurrentHolder() const;
    void Release();
    bool held() const { return held_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
};

// The file "HidSequence" in RuntimeFolder(); empty when there is no runtime folder.
std::string SequenceLockPath();
