/*
 * One local server takes short one-line requests. "raise\n" emits raiseRequested, and "changed
 * P\n" emits keyboardChanged, with P kept only when it is 1 to 3. Each connection is handled once
 * a full line has arrived, then disconnected, and its socket is deleted on disconnection. Listen
 * clears a stale socket at the path before listening, and AskToRaise is the client side used by a
 * second copy.
 */
#include "platform/linux/gui/InstanceServer.h"

#include <QLocalSocket>

namespace {
constexpr char kRaiseRequest[] = "raise\n";
// kbdctl changed the keyboard: "changed P\n", P the profile it left active (0 unknown).
constexpr char kChangedPrefix[] = "changed ";
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // The loop drains every pending connection, because one newConnection signal may stand for
        // several.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Anything beyond one short line is not ours to read.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                    return;
                }
                // A partial line waits for more data. The 64-byte check above bounds how much can
                // build up.
                if (!socket->canReadLine()) return;
                const QByteArray line = socket->readLine();
                if (line == kRaiseRequest) {
                    emit raiseRequested();
                } else if (line.startsWith(kChangedPrefix) && line.endsWith('\n')) {
                    bool ok = false;
                    // For example, "changed 2\n" loses its 8-character prefix, leaving "2\n",
                    // which trims to "2" and gives 2. "changed 7\n" emits 0, and "changed x\n"
                    // emits nothing.
                    const int profile = line.mid(qsizetype(sizeof kChangedPrefix - 1)).trimmed().toInt(&ok);
                    if (ok) emit keyboardChanged(profile >= 1 && profile <= 3 ? profile : 0);
                }
                // Every line, recognised or not, ends the connection.
                socket->disconnectFromServer();
            });
        }
    });
}

QString InstanceServer::SocketPath(const QString& runtimeFolder, const QString& instanceName) {
    return runtimeFolder + '/' + instanceName + ".socket";
}

bool InstanceServer::Listen(const QString& path) {
    // A leftover socket file at the path would make listen fail, so it is removed first.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

void InstanceServer::Close() { server_.close(); }

bool InstanceServer::AskToRaise(const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // Waiting for the disconnect lets the request leave before the socket goes out of scope. If
    // the socket is already unconnected, the wait is skipped.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return sent;
}
