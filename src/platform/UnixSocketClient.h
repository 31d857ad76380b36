#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <optional>
#include <sys/types.h>

// The client end of a local stream socket, in plain system calls: usable before any Qt
// application object exists, which lets a second launch hand its files over and exit
// without starting a GUI. Every wait has a deadline. Writing to a peer that has gone away
// fails instead of raising SIGPIPE.
class UnixSocketClient
{
public:
    enum class Connection {
        connected,
        absent,  // nothing at the path
        refused, // a socket file that nobody listens on (its server died)
        failed,  // anything else: no permission, path too long, not a socket...
    };

    enum class Read { line, closed, timedOut, tooLong, failed };

    UnixSocketClient() = default;
    ~UnixSocketClient();
    UnixSocketClient(const UnixSocketClient &) = delete;
    UnixSocketClient &operator=(const UnixSocketClient &) = delete;

    // Never waits past the deadline: a server that accepts nothing fills its queue of
    // connections, and a blocking connect to it would wait for ever. A queue that stays
    // full until the deadline counts as failed (error() is EAGAIN).
    Connection connectTo(const QByteArray &path, QDeadlineTimer deadline = QDeadlineTimer(2000));
    bool isConnected() const { return m_fd >= 0; }
    void close();
    // The errno value of the last failure.
    int error() const { return m_error; }

    // The user id of the process at the other end, as the kernel recorded it.
    std::optional<uid_t> peerUid() const;

    bool send(const QByteArray &bytes, QDeadlineTimer deadline);
    // The next line without its "\n". A line longer than maxBytes is not read whole.
    Read readLine(QByteArray &line, qsizetype maxBytes, QDeadlineTimer deadline);

private:
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_buffer;
};

// The user id of the peer of a connected local socket; none when it cannot be read.
std::optional<uid_t> socketPeerUid(int fd);
