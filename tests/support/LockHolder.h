#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Another process holding a lock while the test looks on. The child runs `take`; once that
// succeeds it tells us, runs `hold` and exits, and the lock goes with the process. The
// constructor returns when the child holds the lock or has given up taking it (holds() says
// which). A child still running when this ends is killed.
class LockHolder {
public:
    explicit LockHolder(
        const std::function<bool()>& take, const std::function<void()>& hold = [] { pause(); }) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            alarm(30);  // never outlives a test that forgot it
            if (!take()) _exit(1);
            (void)!write(ready[1], "x", 1);
            hold();
            _exit(0);
        }
        close(ready[1]);
        char c;
        // Our end for writing is closed: a child that gave up leaves nothing to read.
        holds_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    ~LockHolder() { Kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return holds_; }
    // Until the child has ended by itself.
    void Wait() {
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Ends the child at once, as a crash would.
    void Kill() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        Wait();
    }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};
