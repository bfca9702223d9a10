#include "platform/SequenceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/ApplicationFolder.h"

namespace {

// The holder's name and process, so that whoever waits can say who it waits for.
void WriteHolder(int fd) {
    char program[64] = "";
    const int comm = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (comm >= 0) {
        const ssize_t n = read(comm, program, sizeof program - 1);
        program[n > 0 ? n : 0] = 0;
        close(comm);
    }
    for (char* c = program; *c; ++c)
        if (*c == '\n' || *c == ' ') *c = 0;
    const std::string line = std::to_string(getpid()) + ' ' + program + '\n';
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, line.data(), line.size(), 0);
}

}  // namespace

SequenceLock::SequenceLock(std::string path) : path_(std::move(path)) {}

std::optional<SequenceLock::Holder> SequenceLock::CurrentHolder() const {
    if (path_.empty()) return std::nullopt;
    const int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[96];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return std::nullopt;
    text[n] = 0;
    Holder h;
    char program[64] = "";
    if (std::sscanf(text, "%ld %63s", &h.pid, program) < 1 || h.pid <= 0) return std::nullopt;
    // The file keeps the last holder's line after it let go: only a living process holds it.
    if (kill(static_cast<pid_t>(h.pid), 0) != 0 && errno != EPERM) return std::nullopt;
    if (h.pid == getpid() && held_) return std::nullopt;
    h.program = program;
    return h;
}

SequenceLock::~SequenceLock() { Release(); }

bool SequenceLock::Acquire(std::chrono::milliseconds bound) {
    if (held_) return true;
    if (path_.empty()) return held_ = true;
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return held_ = true;
    fchmod(fd, 0600);  // only this user may hold up our sequences, whatever the umask was

    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            WriteHolder(fd);
            return held_ = true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(
                fd);  // no flock here: go on without exclusion rather than never talk to the keyboard
            return held_ = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    close(fd);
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
    return folder.empty() ? std::string() : folder + "/HidSequence";
}
