/*
 * Exchanges newline-ended text over a local socket, with one deadline covering all the retries of
 * a call. The calls that send and receive do not block; when the socket is not ready they go
 * through waitFor(), which polls and reports a timeout as ETIMEDOUT. Received bytes gather in a
 * buffer that lasts between reads and is emptied when the connection is closed or replaced.
 */
#include "platform/UnixSocketClient.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits for the descriptor to be ready; false on timeout or error (errno set).
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        // A negative remainder means no deadline. Longer waits are cut into slices that fit an
        // int: with 90 seconds left, poll() runs for 60, returns 0, and the loop waits out the
        // other 30.
        const int timeout = left < 0 ? -1 : int(std::min<qint64>(left, 60000));
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return true;
        if (ready == 0) {
            if (deadline.hasExpired()) {
                errno = ETIMEDOUT;
                return false;
            }
            continue;
        }
        if (errno != EINTR)
            return false;
    }
}

} // namespace

std::optional<uid_t> socketPeerUid(int fd)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

UnixSocketClient::~UnixSocketClient()
{
    close();
}

UnixSocketClient::Connection UnixSocketClient::connectTo(const QByteArray &path, QDeadlineTimer deadline)
{
    close();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // One byte must remain for the terminating zero, which the zeroed structure supplies: with the
    // 108 bytes Linux gives sun_path, 107 is the longest path accepted.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) {
        m_error = ENAMETOOLONG;
        return Connection::failed;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Non-blocking: a local connect either completes at once or, when the server's queue
    // is full, fails with EAGAIN and is tried again until the deadline.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = errno;
        return Connection::failed;
    }
    int error = 0;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            error = 0;
            break;
        }
        error = errno;
        if (error == EINTR)
            continue;
        if (error != EAGAIN || deadline.hasExpired())
            break;
        ::usleep(20000);
    }
    if (error != 0) {
        m_error = error;
        ::close(fd);
        // Tests the saved m_error, since close() may have changed errno.
        if (m_error == ENOENT)
            return Connection::absent;
        if (m_error == ECONNREFUSED)
            return Connection::refused;
        return Connection::failed;
    }
    m_fd = fd;
    m_buffer.clear();
    return Connection::connected;
}

void UnixSocketClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

std::optional<uid_t> UnixSocketClient::peerUid() const
{
    return m_fd < 0 ? std::nullopt : socketPeerUid(m_fd);
}

bool UnixSocketClient::send(const QByteArray &bytes, QDeadlineTimer deadline)
{
    qsizetype done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        // May take only part of the bytes; `done` marks where the next round goes on.
        const ssize_t sent =
            ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLOUT, deadline))
            continue;
        m_error = errno;
        return false;
    }
    // Without a connection the loop is skipped and this gives false, leaving m_error as it was.
    return m_fd >= 0;
}

UnixSocketClient::Read UnixSocketClient::readLine(QByteArray &line, qsizetype maxBytes, QDeadlineTimer deadline)
{
    for (;;) {
        // The buffer is searched before any wait, so lines that arrived together are handed out
        // one per call, even after the deadline.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            if (end > maxBytes)
                return Read::tooLong;
            line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return Read::line;
        }
        // No newline yet: with a limit of 5, five buffered bytes may still be a whole line, but
        // six cannot.
        if (m_buffer.size() > maxBytes)
            return Read::tooLong;
        if (m_fd < 0)
            return Read::failed;
        if (!waitFor(m_fd, POLLIN, deadline)) {
            m_error = errno;
            return errno == ETIMEDOUT ? Read::timedOut : Read::failed;
        }
        char chunk[65536];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            m_buffer.append(chunk, got);
            continue;
        }
        // The peer has finished; an unended last line stays in the buffer and is not returned.
        if (got == 0)
            return Read::closed;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        m_error = errno;
        return Read::failed;
    }
}
