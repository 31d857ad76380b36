/*
 * Serves requests that later launches send over a local socket, one per line. accept() admits
 * peers of the same user and gives each a Connection; readFrom() cuts the incoming bytes into
 * lines, and answer() turns each into a reply. Open, activate and quit are queued on the event
 * loop, so their reply is written before the handler runs. A Connection lives as long as its
 * socket, and keeps partial lines and unfinished open lists apart from those of other peers.
 */
#include "InstanceServer.h"

#include "ApplicationVersion.h"
#include "InstanceProtocol.h"
#include "platform/UnixSocketClient.h"

#include <QFile>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

// Per connection: what was read of the current line, and an open list still coming.
struct InstanceServer::Connection
{
    bool refused = false; // a line was too long: nothing more is read
    QByteArray buffer;
    QList<QUrl> pendingUrls;
    // Counts the bytes of the request lines, not the URLs.
    qsizetype pendingBytes = 0;
};

namespace {

// An open list in several lines is bounded too (the sum of lines a launch can need).
constexpr qsizetype maxPendingBytes = 16 * InstanceProtocol::maxLineBytes;

} // namespace

InstanceServer::InstanceServer(InstanceHandlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
}

InstanceServer::~InstanceServer()
{
    close();
}

QString InstanceServer::executableIdentity()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

bool InstanceServer::listen(const QString &path, QString *error)
{
    // Comes before the check below: our own socket file from an earlier call would otherwise make
    // the path count as in use.
    close();
    // Listening puts the new socket in place of whatever is at the path (a live
    // instance's socket included), so the path must be free.
    struct stat info;
    // lstat does not follow links, so even a dangling link counts as occupying the path.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (error)
            *error = QStringLiteral("%1 is in use").arg(path);
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        // Read before the server is deleted, since the text comes from it.
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
    return true;
}

bool InstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceServer::close()
{
    if (!m_server)
        return;
    m_server->close(); // removes the socket file
    delete m_server;
    m_server = nullptr;
}

void InstanceServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Taken from the server, which would otherwise delete its accepted sockets when close()
        // deletes it.
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The user is checked before the socket gets a Connection or a read handler, so nothing a
        // foreign peer sends is parsed.
        const std::optional<uid_t> peer = socketPeerUid(int(socket->socketDescriptor()));
        if (!peer || *peer != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connections.insert(socket, std::make_shared<Connection>());
        // By now the socket is being destroyed; the pointer serves only as a key and is not
        // dereferenced.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Bytes that arrived before readyRead was connected may raise no further signal.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket *socket)
{
    // Held here: the socket may go away while its lines are answered.
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    // Data still arriving after a refusal is drained and dropped.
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
    while (alive && socket->bytesAvailable() > 0) {
        connection->buffer.append(socket->readAll());
        qsizetype end;
        // One read may bring several lines, or only part of one; the part stays in the buffer for
        // the next read.
        while (alive && (end = connection->buffer.indexOf('\n')) >= 0) {
            // The line break is not counted: a line of exactly maxLineBytes is accepted, one byte
            // more is refused.
            if (end > InstanceProtocol::maxLineBytes) {
                refuse();
                return;
            }
            const QByteArray line = connection->buffer.left(end);
            connection->buffer.remove(0, end + 1);
            // Answered before it is acted on, since acting may end the process (quit).
            socket->write(answer(*connection, line));
            socket->flush();
        }
        // Catches an overlong line before its end arrives, so a sender that never ends its line
        // cannot fill the buffer.
        if (alive && connection->buffer.size() > InstanceProtocol::maxLineBytes) {
            refuse();
            return;
        }
    }
}

QByteArray InstanceServer::answer(Connection &connection, const QByteArray &line)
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
        // Added before the check, so the last line counts too. A sum of exactly maxPendingBytes
        // still passes.
        connection.pendingBytes += line.size();
        if (connection.pendingBytes > maxPendingBytes) {
            connection.pendingUrls.clear();
            connection.pendingBytes = 0;
            return InstanceProtocol::errorLine(QStringLiteral("the list of files is too long"));
        }
        connection.pendingUrls.append(request.urls);
        // Parts are acknowledged but not acted on. Two lines with more set and a third without
        // give three ok replies and a single open call with all the URLs in order.
        if (request.more)
            return InstanceProtocol::okLine();
        // Emptied by the exchange, so the next list on this connection starts afresh. The token
        // used is that of the last line.
        const QList<QUrl> urls = std::exchange(connection.pendingUrls, {});
        connection.pendingBytes = 0;
        if (m_handlers.open) {
            const auto open = m_handlers.open;
            const QString token = request.token;
            // The handler is captured by value, and with this object as context the call is
            // dropped if the server is destroyed first.
            QTimer::singleShot(0, this, [open, urls, token] { open(urls, token); });
        }
        return InstanceProtocol::okLine();
    }
    case Request::Op::activate:
        if (m_handlers.activate) {
            const auto activate = m_handlers.activate;
            const QString token = request.token;
            QTimer::singleShot(0, this, [activate, token] { activate(token); });
        }
        return InstanceProtocol::okLine();
    case Request::Op::quit:
        if (m_handlers.quit)
            QTimer::singleShot(0, this, m_handlers.quit);
        return InstanceProtocol::okLine();
    case Request::Op::files:
        // Runs at once, unlike the other handlers, because its result is the reply.
        if (!m_handlers.files)
            return InstanceProtocol::errorLine(QStringLiteral("unknown request: files"));
        return InstanceProtocol::okLine({{QStringLiteral("urls"), InstanceProtocol::encodedUrls(m_handlers.files())}});
    }
    return InstanceProtocol::errorLine(QStringLiteral("unknown request"));
}
