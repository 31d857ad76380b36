#include "InstanceServer.h"

#include "app/ApplicationVersion.h"
#include "InstanceProtocol.h"
#include "platform/UnixSocketClient.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open list in several lines is bounded too (the sum of lines a launch can need).
constexpr qsizetype maxPendingBytes = 16 * InstanceProtocol::maxLineBytes;

} // namespace

// The part that lives on the socket thread: the local server, its connections and the
// reading of lines. Everything it asks of the application goes to the owner's thread as a
// queued call; it never waits for that thread.
class InstanceServer::Listener final : public QObject
{
public:
    explicit Listener(InstanceServer &owner, bool servesFiles) : m_owner(owner), m_servesFiles(servesFiles) {}

    bool listen(const QString &path, QString *error);
    void close();

private:
    // Per connection: what was read of the current line, and an open list still coming.
    struct Connection
    {
        bool refused = false;  // a line was too long: nothing more is read
        bool awaiting = false; // a files answer is on its way from the main thread
        QByteArray buffer;
        QList<QUrl> pendingUrls;
        qsizetype pendingBytes = 0;
    };

    void accept();
    void readFrom(QLocalSocket *socket);
    // The answer to one line; empty when it comes later (files).
    QByteArray answer(QLocalSocket *socket, Connection &connection, const QByteArray &line);
    void answerFiles(QLocalSocket *socket);
    // Runs `call` with the owner's handlers on the owner's thread.
    template <class Call>
    void toOwner(Call call)
    {
        InstanceServer *owner = &m_owner;
        QMetaObject::invokeMethod(owner, [owner, call] { call(owner->m_handlers); }, Qt::QueuedConnection);
    }

    InstanceServer &m_owner;
    const bool m_servesFiles;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, std::shared_ptr<Connection>> m_connections;
};

bool InstanceServer::Listener::listen(const QString &path, QString *error)
{
    close();
    // Listening puts the new socket in place of whatever is at the path (a live
    // instance's socket included), so the path must be free.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (error)
            *error = QStringLiteral("%1 is in use").arg(path);
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &Listener::accept);
    m_owner.m_listening = true;
    return true;
}

void InstanceServer::Listener::close()
{
    m_owner.m_listening = false;
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;
        m_server = nullptr;
    }
}

void InstanceServer::Listener::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const std::optional<uid_t> peer = socketPeerUid(int(socket->socketDescriptor()));
        if (!peer || *peer != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void InstanceServer::Listener::readFrom(QLocalSocket *socket)
{
    // Held here: the socket may go away while its lines are answered.
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    if (connection->refused) {
        socket->readAll();
        return;
    }
    QPointer<QLocalSocket> alive(socket);
    const auto refuse = [&] {
        // Whatever follows an overlong line cannot be told from its rest: the connection
        // ends here.
        connection->refused = true;
        connection->buffer.clear();
        connection->pendingUrls.clear();
        socket->write(InstanceProtocol::errorLine(QStringLiteral("the request is too long")));
        socket->disconnectFromServer();
    };
    // Lines are answered in order: while one waits for the main thread, the next wait.
    while (alive && !connection->awaiting) {
        connection->buffer.append(socket->readAll());
        qsizetype end;
        while (alive && !connection->awaiting && (end = connection->buffer.indexOf('\n')) >= 0) {
            if (end > InstanceProtocol::maxLineBytes) {
                refuse();
                return;
            }
            const QByteArray line = connection->buffer.left(end);
            connection->buffer.remove(0, end + 1);
            // Answered before it is acted on, since acting may end the process (quit).
            const QByteArray reply = answer(socket, *connection, line);
            if (!reply.isEmpty()) {
                socket->write(reply);
                socket->flush();
            }
        }
        if (alive && connection->buffer.size() > InstanceProtocol::maxLineBytes) {
            refuse();
            return;
        }
        if (!alive || socket->bytesAvailable() == 0)
            break;
    }
}

QByteArray InstanceServer::Listener::answer(QLocalSocket *socket, Connection &connection, const QByteArray &line)
{
    using InstanceProtocol::Request;
    const std::variant<Request, QString> parsed = InstanceProtocol::parseRequest(line);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        // A refused part drops the whole list it belonged to.
        connection.pendingUrls.clear();
        connection.pendingBytes = 0;
        return InstanceProtocol::errorLine(*error);
    }
    const Request &request = std::get<Request>(parsed);
    switch (request.op) {
    case Request::Op::hello:
        return InstanceProtocol::okLine({{QStringLiteral("version"), buildVersion()},
                                         {QStringLiteral("executable"), executableIdentity()}});
    case Request::Op::open: {
        connection.pendingBytes += line.size();
        if (connection.pendingBytes > maxPendingBytes) {
            connection.pendingUrls.clear();
            connection.pendingBytes = 0;
            return InstanceProtocol::errorLine(QStringLiteral("the list of files is too long"));
        }
        connection.pendingUrls.append(request.urls);
        if (request.more)
            return InstanceProtocol::okLine();
        const QList<QUrl> urls = std::exchange(connection.pendingUrls, {});
        connection.pendingBytes = 0;
        const QString token = request.token;
        toOwner([urls, token](const InstanceHandlers &handlers) {
            if (handlers.open)
                handlers.open(urls, token);
        });
        return InstanceProtocol::okLine();
    }
    case Request::Op::activate: {
        const QString token = request.token;
        toOwner([token](const InstanceHandlers &handlers) {
            if (handlers.activate)
                handlers.activate(token);
        });
        return InstanceProtocol::okLine();
    }
    case Request::Op::quit:
        toOwner([](const InstanceHandlers &handlers) {
            if (handlers.quit)
                handlers.quit();
        });
        return InstanceProtocol::okLine();
    case Request::Op::files:
        if (!m_servesFiles)
            return InstanceProtocol::errorLine(QStringLiteral("unknown request: files"));
        connection.awaiting = true;
        answerFiles(socket);
        return {};
    }
    return InstanceProtocol::errorLine(QStringLiteral("unknown request"));
}

void InstanceServer::Listener::answerFiles(QLocalSocket *socket)
{
    // The list lives on the main thread: read there, answered here.
    QPointer<QLocalSocket> target(socket);
    QPointer<Listener> self(this);
    toOwner([self, target](const InstanceHandlers &handlers) {
        const QJsonObject state = handlers.testState ? handlers.testState() : QJsonObject();
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, target, state] {
                if (!self || !target)
                    return;
                if (const std::shared_ptr<Connection> connection = self->m_connections.value(target.data()))
                    connection->awaiting = false;
                target->write(InstanceProtocol::okLine(state));
                target->flush();
                // Lines that came meanwhile.
                self->readFrom(target.data());
            },
            Qt::QueuedConnection);
    });
}

InstanceServer::InstanceServer(InstanceHandlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
    m_listener = new Listener(*this, bool(m_handlers.testState));
    m_thread.setObjectName(QStringLiteral("instance socket"));
    m_listener->moveToThread(&m_thread);
    m_thread.start();
}

InstanceServer::~InstanceServer()
{
    // The connections and the server go on the thread that made them; then the thread.
    Listener *listener = m_listener;
    QMetaObject::invokeMethod(
        listener,
        [listener] {
            listener->close();
            const QObjectList connections = listener->children();
            qDeleteAll(connections);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_listener;
}

QString InstanceServer::executableIdentity()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

bool InstanceServer::listen(const QString &path, QString *error)
{
    bool listening = false;
    QString reason;
    Listener *listener = m_listener;
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(path, &reason); }, Qt::BlockingQueuedConnection);
    if (!listening && error)
        *error = reason;
    return listening;
}

void InstanceServer::close()
{
    Listener *listener = m_listener;
    QMetaObject::invokeMethod(listener, [listener] { listener->close(); }, Qt::BlockingQueuedConnection);
}
