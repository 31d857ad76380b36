#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

// A local model server for tests: an HTTP/1.1 server on 127.0.0.1 and a free port, on a
// thread of its own, that answers each path with a scripted response and records every
// request. Like a server with one slot it answers one request at a time, in order of
// arrival; every answer closes its connection.
class ScriptedModelServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Answered this long after the request's turn came.
        int delayMs = 0;
        // Without Content-Length, the body ends when the connection closes.
        bool sendLength = true;
    };
    using Handler = std::function<Response(const Request &)>;

    ScriptedModelServer()
    {
        m_thread.setObjectName(QStringLiteral("Scripted model server"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(&m_context, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }

    ~ScriptedModelServer()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                for (auto &[socket, state] : m_sockets)
                    delete socket;
                m_sockets.clear();
                delete m_server;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void on(const QByteArray &path, Handler handler)
    {
        QMutexLocker lock(&m_mutex);
        m_handlers.insert(path, std::move(handler));
    }
    void on(const QByteArray &path, const Response &response)
    {
        on(path, [response](const Request &) { return response; });
    }

    QList<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    QList<QByteArray> paths() const
    {
        QList<QByteArray> result;
        for (const Request &request : requests())
            result.append(request.path);
        return result;
    }
    int connectionCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connections;
    }
    // Requests whose client closed the connection before they were answered.
    int abandonedCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_abandoned;
    }

    // The most requests that were open at once: received whole and neither answered nor
    // abandoned yet (the one being answered and those waiting for their turn).
    int mostOpen() const
    {
        QMutexLocker lock(&m_mutex);
        return m_mostOpen;
    }

    // Stops listening: new connections are refused.
    void stopListening()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_server->close(); }, Qt::BlockingQueuedConnection);
    }

    // A chat answer whose message content is `content`.
    static Response chatAnswer(const QByteArray &content, const QByteArray &finishReason = "stop")
    {
        QByteArray escaped = content;
        escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
        Response response;
        response.body = R"({"id":"x","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":")" +
                        escaped + R"("},"finish_reason":")" + finishReason + R"("}]})";
        return response;
    }
    static Response status(int code, const QByteArray &body = {})
    {
        Response response;
        response.status = code;
        response.body = body;
        return response;
    }

private:
    struct SocketState
    {
        QByteArray buffer;
        bool queued = false;
    };

    void listen()
    {
        m_server = new QTcpServer(&m_context);
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, &m_context, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_mutex);
                    ++m_connections;
                }
                m_sockets.emplace(socket, SocketState{});
                QObject::connect(socket, &QTcpSocket::readyRead, &m_context, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, &m_context, [this, socket] { dropped(socket); });
            }
        });
    }

    void read(QTcpSocket *socket)
    {
        auto it = m_sockets.find(socket);
        if (it == m_sockets.end() || it->second.queued)
            return;
        SocketState &state = it->second;
        state.buffer += socket->readAll();
        const qsizetype headerEnd = state.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = state.buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (state.buffer.size() < headerEnd + 4 + length)
            return;
        request.body = state.buffer.mid(headerEnd + 4, length);
        state.queued = true;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            m_mostOpen = std::max(m_mostOpen, ++m_open);
        }
        m_queue.push_back({socket, request});
        next();
    }

    void dropped(QTcpSocket *socket)
    {
        auto it = m_sockets.find(socket);
        if (it == m_sockets.end())
            return;
        const bool waiting = it->second.queued;
        m_sockets.erase(it);
        socket->deleteLater();
        if (waiting) {
            QMutexLocker lock(&m_mutex);
            ++m_abandoned;
            --m_open;
        }
        for (auto entry = m_queue.begin(); entry != m_queue.end(); ++entry) {
            if (entry->first == socket) {
                m_queue.erase(entry);
                break;
            }
        }
        if (m_busy == socket) {
            m_busy = nullptr;
            next();
        }
    }

    void next()
    {
        if (m_busy || m_queue.empty())
            return;
        auto [socket, request] = m_queue.front();
        m_queue.pop_front();
        m_busy = socket;
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            handler = m_handlers.value(request.path.split('?').first());
        }
        const Response response = handler ? handler(request) : status(404, R"({"error":"not found"})");
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(response.delayMs, &m_context, [this, guarded, response] {
            if (!guarded || m_busy != guarded.data())
                return; // the client went away; dropped() freed the slot
            answer(guarded.data(), response);
            m_busy = nullptr;
            next();
        });
    }

    void answer(QTcpSocket *socket, const Response &response)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        head += "Content-Type: application/json\r\nConnection: close\r\n";
        if (response.sendLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        m_sockets.erase(socket);
        {
            QMutexLocker lock(&m_mutex);
            --m_open;
        }
        socket->disconnect(&m_context);
        socket->write(head + response.body);
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QThread m_thread;
    QObject m_context;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    std::map<QTcpSocket *, SocketState> m_sockets;
    std::deque<std::pair<QTcpSocket *, Request>> m_queue;
    QTcpSocket *m_busy = nullptr;

    mutable QMutex m_mutex;
    QHash<QByteArray, Handler> m_handlers;
    QList<Request> m_requests;
    int m_connections = 0;
    int m_abandoned = 0;
    int m_open = 0;
    int m_mostOpen = 0;
};
