#pragma once
#include <QObject>
#include <QSet>
#include <QString>

class QSocketNotifier;

// The running copy's answer to a second start: a Unix socket that only this user can reach (owner-
// only mode). The second copy connects, asks for the window, and exits; kbdctl connects to say it
// changed the keyboard. Plain sockets rather than Qt's network module: that module's libraries
// (Kerberos, proxy lookup, ...) would cost the start-up more than everything this class does.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // The socket's path for an instance name in the runtime folder.
    static QString SocketPath(const QString& runtimeFolder, const QString& instanceName);

    // Starts listening. Call only while holding the instance lock: a socket left behind by a
    // copy that died is removed first.
    bool Listen(const QString& path);
    void Close();
    bool IsListening() const { return listenFd_ >= 0; }

    // Second copy: asks the running copy to bring its window forward. false when nobody answers
    // within the time-out (a first copy that has not shown its window yet).
    static bool AskToRaise(const QString& path, int timeoutMs = 1000);

signals:
    void raiseRequested();
    // kbdctl changed the keyboard and left `profile` (1-3; 0 when it does not know) active: the
    // window reads the keyboard back.
    void keyboardChanged(int profile);

private:
    void AcceptClients();
    void ReadClient(QSocketNotifier* client);
    void DropClient(QSocketNotifier* client);
    void Handle(const QByteArray& line);

    int listenFd_ = -1;
    QSocketNotifier* listener_ = nullptr;
    QString path_;
    QSet<QSocketNotifier*> clients_;
};
