#include "desktop/InstanceServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
constexpr char kRaiseRequest[] = "raise\n";
// kbdctl changed the keyboard: "changed P\n", P the profile it left active (0 unknown).
constexpr char kChangedPrefix[] = "changed ";
// Anything beyond one short line is not ours to read.
constexpr qsizetype kMaxLine = 64;
// A client that connects and says nothing is hung up on, so it holds no descriptor for long.
constexpr int kSilentClientMs = 2000;
// Connections beyond this many at once are refused: nobody of ours needs more.
constexpr int kMaxClients = 8;
constexpr char kBufferProperty[] = "instanceLine";

bool AddressOf(const QString& path, sockaddr_un* address) {
    const QByteArray bytes = path.toLocal8Bit();
    *address = {};
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof address->sun_path) return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

// poll(2) for `events` until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        const int rc = poll(&p, 1, int(std::max<long long>(0, left.count())));
        if (rc > 0) return (p.revents & (events | POLLHUP)) != 0;
        if (rc == 0 || errno != EINTR) return false;
    }
}
}  // namespace

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() { Close(); }

QString InstanceServer::SocketPath(const QString& runtimeFolder, const QString& instanceName) {
    return runtimeFolder + '/' + instanceName + ".socket";
}

bool InstanceServer::Listen(const QString& path) {
    Close();
    sockaddr_un address;
    if (!AddressOf(path, &address)) return false;
    // Only a socket is taken away: any other file at that path is not ours.
    struct stat st {};
    if (lstat(address.sun_path, &st) == 0 && S_ISSOCK(st.st_mode)) unlink(address.sun_path);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // bind(2) gives the socket file the mode of the socket's inode less the umask, so an owner-only
    // mode set here holds even under umask 000, from the first moment the file exists; the
    // chmod after is for kernels that do not carry the mode over.
    if (fchmod(fd, 0600) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    if (chmod(address.sun_path, 0600) != 0 || listen(fd, kMaxClients) != 0) {
        ::close(fd);
        unlink(address.sun_path);
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    listener_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &InstanceServer::AcceptClients);
    return true;
}

void InstanceServer::Close() {
    for (QSocketNotifier* client : QSet<QSocketNotifier*>(clients_)) DropClient(client);
    if (listenFd_ < 0) return;
    delete listener_;
    listener_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    sockaddr_un address;
    if (AddressOf(path_, &address)) unlink(address.sun_path);
    path_.clear();
}

void InstanceServer::AcceptClients() {
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: all taken; anything else: the next connection will tell
        }
        if (clients_.size() >= kMaxClients) {
            ::close(fd);
            continue;
        }
        // Each client is read only when it has written something: one that never does cannot
        // hold the window up, and is hung up on after a while.
        auto* client = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        client->setProperty(kBufferProperty, QByteArray());
        clients_.insert(client);
        connect(client, &QSocketNotifier::activated, this, [this, client] { ReadClient(client); });
        QTimer::singleShot(kSilentClientMs, client, [this, client] { DropClient(client); });
    }
}

void InstanceServer::ReadClient(QSocketNotifier* client) {
    if (!clients_.contains(client)) return;
    QByteArray line = client->property(kBufferProperty).toByteArray();
    char chunk[kMaxLine + 1];
    for (;;) {
        const ssize_t n = recv(int(client->socket()), chunk, sizeof chunk, 0);
        if (n > 0) {
            line.append(chunk, qsizetype(n));
            if (line.contains('\n') || line.size() > kMaxLine) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            client->setProperty(kBufferProperty, line);
            return;  // the rest of the line comes later
        }
        break;  // the client hung up (or failed) before its line ended
    }
    // The line is acted on before the hang-up, which the client waits for: once it is gone, the
    // window has done what it asked. Nothing more is read meanwhile, and a slot that runs an event
    // loop of its own may see the client dropped (and deleted) by its time-out.
    client->setEnabled(false);
    const qsizetype end = line.indexOf('\n');
    const QPointer<QSocketNotifier> guard(client);
    if (end >= 0 && end < kMaxLine) Handle(line.left(end + 1));
    if (guard) DropClient(client);
}

void InstanceServer::DropClient(QSocketNotifier* client) {
    if (!clients_.remove(client)) return;  // already dropped, its deletion pending
    client->setEnabled(false);
    ::close(int(client->socket()));
    client->deleteLater();
}

void InstanceServer::Handle(const QByteArray& line) {
    if (line == kRaiseRequest) {
        emit raiseRequested();
    } else if (line.startsWith(kChangedPrefix)) {
        bool ok = false;
        const int profile = line.mid(qsizetype(sizeof kChangedPrefix - 1)).trimmed().toInt(&ok);
        if (ok) emit keyboardChanged(profile >= 1 && profile <= 3 ? profile : 0);
    }
}

bool InstanceServer::AskToRaise(const QString& path, int timeoutMs) {
    sockaddr_un address;
    if (!AddressOf(path, &address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        if (WaitFor(fd, POLLOUT, deadline)) {
            const ssize_t size = ssize_t(sizeof kRaiseRequest - 1);
            sent = send(fd, kRaiseRequest, size_t(size), MSG_NOSIGNAL) == size;
            if (sent) {
                // Wait (briefly) for the running copy to hang up, so the line is read before we go.
                shutdown(fd, SHUT_WR);
                char c;
                if (WaitFor(fd, POLLIN, deadline)) (void)!recv(fd, &c, 1, 0);
            }
        }
    }
    ::close(fd);
    return sent;
}
