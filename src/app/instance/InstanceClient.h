#pragma once

#include "InstanceProtocol.h"
#include "platform/UnixSocketClient.h"

#include <chrono>
#include <optional>

// A launch's end of the instance socket: sends request lines and waits for each answer,
// with a time limit, in plain system calls (no application object needed).
class InstanceClient
{
public:
    explicit InstanceClient(std::chrono::milliseconds replyTimeout = std::chrono::seconds(5));

    // Connects; a server that runs as another user counts as failed and is left at once.
    UnixSocketClient::Connection connectTo(const QByteArray &path);
    void close() { m_socket.close(); }

    // Sends one line and reads its answer; none when the instance did not answer in time,
    // closed the connection or answered something unreadable (see lastError()).
    std::optional<InstanceProtocol::Reply> request(const QByteArray &line);
    // Sends several lines, each answered; the first refusal or failure ends it.
    std::optional<InstanceProtocol::Reply> requestAll(const QList<QByteArray> &lines);

    QString lastError() const { return m_error; }

private:
    UnixSocketClient m_socket;
    std::chrono::milliseconds m_replyTimeout;
    QString m_error;
};
