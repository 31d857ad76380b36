#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>

// What the running instance does with the requests of later launches (see
// InstanceProtocol). Each runs on the thread that made the server (the main thread) once
// its request has been checked whole and answered.
struct InstanceHandlers
{
    // Files to add, in order, with the sender's activation token.
    std::function<void(const QList<QUrl> &urls, const QString &token)> open;
    // Bring the window forward.
    std::function<void(const QString &token)> activate;
    // Quit as the Quit command does (the quit guard may ask first).
    std::function<void()> quit;
    // What tests read of the instance through the files op: at least "urls", the files
    // of the list (InstanceProtocol::encodedUrls). Without it the files op is refused.
    std::function<QJsonObject()> testState;
};

// The listening end of the instance socket. Only peers of this user are served; any other
// connection is closed unread. Reading is bounded: a line longer than the protocol allows
// is answered with an error and the connection closed.
//
// The socket is served on a thread of its own: a launch is answered as soon as its request
// has been read and queued for the main thread, whatever the window is busy with, so that
// a launch never gives up on a window that is merely slow. Only the test op "files" waits
// for the main thread, without holding up other connections.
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
    bool isListening() const { return m_listening; }
    // Stops listening and removes the socket file.
    void close();

    // The running program's identity for the hello exchange.
    static QString executableIdentity();

private:
    class Listener;

    InstanceHandlers m_handlers;
    QThread m_thread;
    Listener *m_listener = nullptr;
    std::atomic<bool> m_listening{false};
};
