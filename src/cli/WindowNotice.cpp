/*
 * Delivers the "changed" line to a running window over a non-blocking Unix stream socket.
 * Connecting, sending and waiting for the hang-up are each bounded by a one-second poll.
 */
#include "WindowNotice.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool NotifyWindowOfChange(const std::string& socketPath, int profile) {
    sockaddr_un address{};
    // sun_path must keep room for a terminating NUL, which the zero-initialised address supplies.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool sent = false;
    // A non-blocking connect may report EINPROGRESS or EAGAIN instead of completing. Polling for
    // writability then decides whether the connection can be used.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 1000) == 1 && (p.revents & POLLOUT)) {
            const std::string line =
                "changed " + std::to_string(profile >= 1 && profile <= 3 ? profile : 0) + "\n";
            // MSG_NOSIGNAL makes a peer that has already closed give a send error instead of a
            // SIGPIPE.
            sent = send(fd, line.data(), line.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(line.size());
            if (sent) {
                // Wait (briefly) for the window to hang up, so the line is read before we go.
                shutdown(fd, SHUT_WR);
                pollfd r{fd, POLLIN, 0};
                char c;
                // Whatever recv returns, whether a byte, end of stream or an error, only ends the
                // wait; it does not change the result.
                if (poll(&r, 1, 1000) == 1) (void)!recv(fd, &c, 1, 0);
            }
        }
    }
    close(fd);
    return sent;
}
