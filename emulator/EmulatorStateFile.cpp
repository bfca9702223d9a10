/*
 * Holds the emulated keyboard's state file locked for one exchange. Begin opens or creates the
 * file, takes an exclusive flock and loads its text into the firmware. End writes the firmware's
 * text back and closes the descriptor, which drops the lock. An fd_ of -1 means no exchange is
 * open.
 */
#include "emulator/EmulatorStateFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

EmulatorStateFile::EmulatorStateFile(std::string path) : path_(std::move(path)) {}

EmulatorStateFile EmulatorStateFile::FromEnvironment() {
    const char* path = std::getenv(kEnvironmentVariable);
    return EmulatorStateFile(path ? path : "");
}

EmulatorStateFile::~EmulatorStateFile() {
    if (fd_ >= 0) close(fd_);
}

EmulatorStateFile::EmulatorStateFile(EmulatorStateFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
    // The moved-from object must not close the descriptor that this one now owns.
    other.fd_ = -1;
}

void EmulatorStateFile::Begin(KeyboardFirmware& firmware) {
    if (path_.empty()) return;
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Reading stops at end of file, on an error, or once more than 1 MiB has been gathered.
        if (n <= 0 || text.size() > (1u << 20)) break;
        text.append(buf, static_cast<size_t>(n));
    }
    if (!firmware.LoadState(text)) firmware.LoadState(KeyboardFirmware().SaveState());
}

void EmulatorStateFile::End(const KeyboardFirmware& firmware) {
    if (fd_ < 0) return;
    const std::string text = firmware.SaveState();
    if (ftruncate(fd_, 0) == 0) {
        size_t done = 0;
        while (done < text.size()) {
            // pwrite writes at explicit offsets, because the reading in Begin left the file
            // position at the old end.
            const ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    close(fd_);  // also lets go of the lock
    fd_ = -1;
}
