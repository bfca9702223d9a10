/*
 * Serialises keyboard command sequences between processes with an exclusive flock on a file in the
 * runtime folder, polled with growing pauses until a time bound. When there is no path, the file
 * cannot be opened, or flock fails for another reason, Acquire still reports success, without
 * exclusion. Release, which the destructor also runs, unlocks and closes the file and always
 * clears held_.
 */
#include "platform/SequenceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/ApplicationFolder.h"

SequenceLock::SequenceLock(std::string path) : path_(std::move(path)) {}

SequenceLock::~SequenceLock() { Release(); }

bool SequenceLock::Acquire(std::chrono::milliseconds bound) {
    if (held_) return true;
    // With no runtime folder, the lock counts as held without any file.
    if (path_.empty()) return held_ = true;
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return held_ = true;
    fchmod(fd, 0600);  // only this user may hold up our sequences, whatever the umask was

    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Pauses double from 200 µs up to a 10 ms ceiling. After six sleeps (12.6 ms in total), every
    // further pause is 10 ms.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        // The call is non-blocking, so this loop, and not the kernel, enforces the deadline.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return held_ = true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);  // no flock here: go on without exclusion rather than never talk to the keyboard
            return held_ = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    close(fd);
    // On time-out the file is closed and held_ stays false, so the caller knows another process
    // holds the lock.
    return false;
}

void SequenceLock::Release() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
    }
    held_ = false;
}

std::string SequenceLockPath() {
    const std::string folder = RuntimeFolder();
    // An empty folder gives an empty path, which Acquire treats as held without a file.
    return folder.empty() ? std::string() : folder + "/HidSequence";
}
