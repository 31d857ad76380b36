#pragma once

#include "app/instance/InstanceClient.h"
#include "app/instance/InstanceServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Runs `work` on a thread of its own while this thread's event loop runs on (a server of
// this process must be able to answer a client that waits for it), and answers its result.
template <class Work>
auto offThread(Work work, int milliseconds = 30000)
{
    std::future<decltype(work())> result = std::async(std::launch::async, std::move(work));
    QDeadlineTimer deadline(milliseconds);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result.get();
}

// How long a test's launch waits for each answer where the test is not about time limits:
// long enough for a request of many thousand files on a sanitizer build of a busy machine,
// and never waited for when the answer comes.
inline constexpr std::chrono::milliseconds patientReply{60000};

// Sends lines on one connection and answers the replies, or "no answer".
inline QStringList exchange(const QByteArray &socketPath, const QList<QByteArray> &lines)
{
    return offThread([socketPath, lines] {
        QStringList answers;
        InstanceClient client(patientReply);
        if (client.connectTo(socketPath) != UnixSocketClient::Connection::connected)
            return QStringList{QStringLiteral("no connection: ") + client.lastError()};
        for (const QByteArray &line : lines) {
            const std::optional<InstanceProtocol::Reply> reply = client.request(line);
            answers.append(!reply ? QStringLiteral("no answer") : reply->ok ? QStringLiteral("ok") : reply->error);
        }
        return answers;
    });
}

// A socket file that nobody listens on, as an instance that died leaves it.
inline bool makeStaleSocket(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}
