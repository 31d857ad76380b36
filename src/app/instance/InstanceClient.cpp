/*
 * Exchanges one request line for one reply line at a time over a single socket. connectTo must
 * succeed before request or requestAll is used, and failures leave a sentence in m_error. A
 * refusal by the instance is not a failure at this level: it comes back as a reply with ok false,
 * and its text is in the reply.
 */
#include "InstanceClient.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

InstanceClient::InstanceClient(std::chrono::milliseconds replyTimeout) : m_replyTimeout(replyTimeout) {}

// Absent and refused come back without an error text, since they mean that nobody is listening.
UnixSocketClient::Connection InstanceClient::connectTo(const QByteArray &path)
{
    m_error.clear();
    const UnixSocketClient::Connection result = m_socket.connectTo(path, QDeadlineTimer(m_replyTimeout));
    if (result == UnixSocketClient::Connection::failed) {
        // A full queue: the instance has stopped taking connections.
        m_error = m_socket.error() == EAGAIN
                      ? QStringLiteral("the running instance does not answer")
                      : QStringLiteral("cannot reach the running instance: ") +
                            QString::fromLocal8Bit(std::strerror(m_socket.error()));
        return result;
    }
    if (result != UnixSocketClient::Connection::connected)
        return result;
    // Checked before a request is written, so no file name or token is sent to another user's
    // process. An owner that cannot be determined counts as another user.
    const std::optional<uid_t> peer = m_socket.peerUid();
    if (!peer || *peer != ::getuid()) {
        m_socket.close();
        m_error = QStringLiteral("the instance socket belongs to another user");
        return UnixSocketClient::Connection::failed;
    }
    return result;
}

std::optional<InstanceProtocol::Reply> InstanceClient::request(const QByteArray &line)
{
    // One deadline covers both sending and reading: of 5 seconds, a send that takes 2 leaves 3 for
    // the answer.
    const QDeadlineTimer deadline(m_replyTimeout);
    if (!m_socket.send(line, deadline)) {
        m_error = QStringLiteral("cannot write to the running instance: ") +
                  QString::fromLocal8Bit(std::strerror(m_socket.error()));
        return std::nullopt;
    }
    QByteArray answer;
    // A reply may be up to four times as long as the limit for a request line.
    switch (m_socket.readLine(answer, InstanceProtocol::maxLineBytes * 4, deadline)) {
    case UnixSocketClient::Read::line:
        break;
    case UnixSocketClient::Read::timedOut:
        m_error = QStringLiteral("the running instance does not answer");
        return std::nullopt;
    case UnixSocketClient::Read::closed:
        m_error = QStringLiteral("the running instance closed the connection");
        return std::nullopt;
    case UnixSocketClient::Read::tooLong:
    case UnixSocketClient::Read::failed:
        m_error = QStringLiteral("cannot read the running instance's answer");
        return std::nullopt;
    }
    std::optional<InstanceProtocol::Reply> reply = InstanceProtocol::parseReply(answer);
    if (!reply)
        m_error = QStringLiteral("the running instance answered something unreadable");
    return reply;
}

// Each line gets a fresh time limit, so ten lines may take up to ten times m_replyTimeout. An
// empty list returns no reply and leaves m_error as it was.
std::optional<InstanceProtocol::Reply> InstanceClient::requestAll(const QList<QByteArray> &lines)
{
    std::optional<InstanceProtocol::Reply> reply;
    for (const QByteArray &line : lines) {
        reply = request(line);
        if (!reply || !reply->ok)
            break;
    }
    return reply;
}
