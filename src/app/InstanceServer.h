#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// What the running instance does with the requests of later launches (see
// InstanceProtocol). Each runs on the main thread once a request has been checked whole.
struct InstanceHandlers
{
    // Files to add, in order, with the sender's activation token.
    std::function<void(const QList<QUrl> &urls, const QString &token)> open;
    // Bring the window forward.
    std::function<void(const QString &token)> activate;
    // Quit as the Quit command does (the quit guard may ask first).
    std::function<void()> quit;
    // The files of the list, for tests; without it the files op is refused.
    std::function<QList<QUrl>()> files;
};

// The listening end of the instance socket. Only peers of this user are served; any other
// connection is closed unread. Reading is bounded: a line longer than the protocol allows
// is answered with an error and the connection closed.
//
// listen() never removes an existing file: a socket file at the path may belong to a live
// instance, and taking its name would leave two instances that cannot find each other.
// The launch removes a stale one itself, after a refused connection, under its lock.
class InstanceServer final : public QObject
{
    Q_OBJECT

public:
    explicit InstanceServer(InstanceHandlers handlers, QObject *parent = nullptr);
    ~InstanceServer() override;

    // Listens at the path (socket only accessible by this user); false with the reason.
    bool listen(const QString &path, QString *error = nullptr);
    bool isListening() const;
    // Stops listening and removes the socket file.
    void close();

    // The running program's identity for the hello exchange.
    static QString executableIdentity();

private:
    struct Connection;
    void accept();
    void readFrom(QLocalSocket *socket);
    // The answer to one line.
    QByteArray answer(Connection &connection, const QByteArray &line);

    InstanceHandlers m_handlers;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, std::shared_ptr<Connection>> m_connections;
};
