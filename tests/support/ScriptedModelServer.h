#pragma once

#include <QByteArray>
#include <QElapsedTimer>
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
#include <set>
#include <utility>
#include <vector>

// A local model server for tests: an HTTP/1.1 server on 127.0.0.1 (a free port, or the one
// asked for), on a thread of its own, that answers each path with a scripted response and
// records every request. Like llama-server it works on chat requests in slots, one slot
// unless told otherwise: a chat request waits for a free slot, in order of arrival, while
// every other path (/health, /props, ...) is answered at once. Every answer closes its
// connection. An answer may be streamed: its pieces go out over time, and a client that
// closes the connection frees the slot at the next piece, as llama-server notices a
// client that left when it writes the next token. An answer in one piece holds the slot
// for its whole delay even when the client left, when `keepsWorkingWhenAbandoned` is set
// (llama-server does not notice a client of an unstreamed answer that left). A frozen
// server is one that was stopped (SIGSTOP) or hangs: connections are still accepted, but
// nothing is read or answered, /health included, until it thaws and carries on.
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
        // Answered this long after the request's turn came (for a stream: its first piece).
        int delayMs = 0;
        // Without Content-Length, the body ends when the connection closes.
        bool sendLength = true;
        // A stream of server-sent events: these pieces after the body, each this many ms
        // after the one before.
        bool streamed = false;
        QList<QPair<int, QByteArray>> pieces;

        // The stream broken off before its end.
        Response withoutLastPiece() const
        {
            Response cut = *this;
            if (!cut.pieces.isEmpty())
                cut.pieces.removeLast();
            return cut;
        }
    };
    using Handler = std::function<Response(const Request &)>;

    static inline const QByteArray chatPath = "/v1/chat/completions";

    explicit ScriptedModelServer(quint16 port = 0)
    {
        m_thread.setObjectName(QStringLiteral("Scripted model server"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(&m_context, [this, port] { listen(port); }, Qt::BlockingQueuedConnection);
    }

    ~ScriptedModelServer()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                // A socket deleted while connected says it disconnected, which would drop it
                // from the map being walked: take the map first, and stop listening to them.
                const std::map<QTcpSocket *, SocketState> sockets = std::exchange(m_sockets, {});
                for (const auto &[socket, state] : sockets) {
                    QObject::disconnect(socket, nullptr, &m_context, nullptr);
                    delete socket;
                }
                delete m_server;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString endpoint() const { return endpointOf(m_port); }
    static QString endpointOf(quint16 port) { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    // A port on which nothing listens: a client is refused there until a server is started
    // on it (as a model server the user starts later).
    static quint16 unusedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    void on(const QByteArray &path, Handler handler)
    {
        QMutexLocker lock(&m_mutex);
        m_handlers.insert(path, std::move(handler));
    }
    void on(const QByteArray &path, const Response &response)
    {
        on(path, [response](const Request &) { return response; });
    }
    // Chat requests worked on at once.
    void setSlots(int count)
    {
        QMutexLocker lock(&m_mutex);
        m_slots = std::max(1, count);
    }
    void setKeepsWorkingWhenAbandoned(bool keeps)
    {
        QMutexLocker lock(&m_mutex);
        m_keepsWorking = keeps;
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
    QList<Request> chats() const
    {
        QList<Request> result;
        for (const Request &request : requests()) {
            if (request.path == chatPath)
                result.append(request);
        }
        return result;
    }
    int connectionCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connections;
    }
    // Requests whose client closed the connection before they were answered whole.
    int abandonedCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_abandoned;
    }
    // Chat requests answered whole.
    int answeredCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_answered;
    }

    // The most chat requests that were open at once: received whole and neither answered
    // nor abandoned yet (those being answered and those waiting for a slot).
    int mostOpen() const
    {
        QMutexLocker lock(&m_mutex);
        return m_mostOpen;
    }

    // Counts mostOpen from the chat requests open now.
    void resetMostOpen()
    {
        QMutexLocker lock(&m_mutex);
        m_mostOpen = m_open;
    }

    // Freezes the server, or lets it carry on where it stopped.
    void setFrozen(bool frozen)
    {
        QMetaObject::invokeMethod(&m_context, [this, frozen] { freeze(frozen); }, Qt::BlockingQueuedConnection);
    }

    // Stops listening: new connections are refused.
    void stopListening()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_server->close(); }, Qt::BlockingQueuedConnection);
    }

    // A chat answer in one piece whose message content is `content`.
    static Response chatAnswer(const QByteArray &content, const QByteArray &finishReason = "stop")
    {
        Response response;
        response.body = R"({"id":"x","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":)" +
                        jsonString(content) + R"(},"finish_reason":")" + finishReason + R"("}]})";
        return response;
    }
    // A streamed chat answer as llama-server writes it: `progress` prompt-progress events
    // over the first `readingMs`, then the content in `tokens` pieces over `writingMs`, a
    // last piece with the finish reason and "[DONE]".
    static Response streamedChat(const QByteArray &content, int readingMs, int writingMs, int tokens = 8,
                                 int progress = 0, const QByteArray &finishReason = "stop")
    {
        Response response;
        response.streamed = true;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/event-stream")));
        response.sendLength = false;
        const int readingPieces = std::max(progress, 0);
        for (int i = 0; i < readingPieces; ++i) {
            response.pieces.append(qMakePair(readingMs / (readingPieces + 1),
                                             "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":null}],"
                                             "\"prompt_progress\":{\"total\":100,\"processed\":" +
                                                 QByteArray::number((i + 1) * 100 / (readingPieces + 1)) + "}}\n\n"));
        }
        const int firstDelay = readingMs - (readingMs / (readingPieces + 1)) * readingPieces;
        const int count = std::max(1, std::min<int>(tokens, int(content.size())));
        const qsizetype step = (content.size() + count - 1) / count;
        for (int i = 0; i < count; ++i) {
            const QByteArray piece = content.mid(i * step, step);
            const int gap = i == 0 ? firstDelay : writingMs / count;
            response.pieces.append(qMakePair(gap, "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" +
                                                      jsonString(piece) + "},\"finish_reason\":null}]}\n\n"));
        }
        response.pieces.append(qMakePair(0, "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"" +
                                                finishReason + "\"}]}\n\ndata: [DONE]\n\n"));
        return response;
    }
    static Response status(int code, const QByteArray &body = {})
    {
        Response response;
        response.status = code;
        response.body = body;
        return response;
    }
    static QByteArray jsonString(const QByteArray &text)
    {
        QByteArray escaped = text;
        escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
        return '"' + escaped + '"';
    }
    // Whether a request asked for a streamed answer.
    static bool wantsStream(const Request &request) { return request.body.contains("\"stream\":true"); }

private:
    struct SocketState
    {
        QByteArray buffer;
        bool queued = false;
    };
    struct Pending
    {
        QTcpSocket *socket;
        Request request;
    };

    void listen(quint16 port)
    {
        m_server = new QTcpServer(&m_context);
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return;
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

    void freeze(bool frozen)
    {
        m_frozen = frozen;
        if (frozen)
            return;
        // What came or fell due meanwhile is worked on now, in order.
        std::vector<std::function<void()>> due;
        due.swap(m_deferred);
        for (const std::function<void()> &work : due)
            work();
        std::vector<QTcpSocket *> sockets;
        for (const auto &[socket, state] : m_sockets)
            sockets.push_back(socket);
        for (QTcpSocket *socket : sockets)
            read(socket);
    }

    // Runs `work` after `ms`, or once the server thaws when it is frozen by then.
    void later(int ms, std::function<void()> work)
    {
        QTimer::singleShot(ms, &m_context, [this, work = std::move(work)] {
            if (m_frozen)
                m_deferred.push_back(work);
            else
                work();
        });
    }

    void read(QTcpSocket *socket)
    {
        auto it = m_sockets.find(socket);
        if (it == m_sockets.end() || it->second.queued || m_frozen)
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
        const bool chat = request.path.split('?').first() == chatPath;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            if (chat)
                m_mostOpen = std::max(m_mostOpen, ++m_open);
        }
        if (!chat) {
            serve(socket, request, 0);
            return;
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
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(), [socket](const Pending &p) { return p.socket == socket; });
        const auto served = m_served.find(socket);
        const bool chat = queued != m_queue.end() || served != m_served.end();
        if (waiting && chat) {
            QMutexLocker lock(&m_mutex);
            ++m_abandoned;
            --m_open;
        }
        if (queued != m_queue.end())
            m_queue.erase(queued);
        if (served != m_served.end()) {
            const quint64 id = served->second;
            m_served.erase(served);
            bool keeps = false;
            {
                QMutexLocker lock(&m_mutex);
                keeps = m_keepsWorking;
            }
            // An unstreamed answer goes on being worked on until it would have been sent:
            // its slot is freed then. A streamed one is noticed at its next piece.
            if (!(keeps && m_unstreamed.count(id)))
                release(id);
        }
    }

    int slotCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_slots;
    }

    void next()
    {
        while (int(m_inSlot.size()) < slotCount() && !m_queue.empty()) {
            Pending pending = m_queue.front();
            m_queue.pop_front();
            const quint64 id = ++m_lastID;
            m_inSlot.insert(id);
            m_served[pending.socket] = id;
            serve(pending.socket, pending.request, id);
        }
    }

    // Answers a request; `id` names its slot, 0 for a path answered at once.
    void serve(QTcpSocket *socket, const Request &request, quint64 id)
    {
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            handler = m_handlers.value(request.path.split('?').first());
        }
        const Response response = handler ? handler(request) : status(404, R"({"error":"not found"})");
        if (id && !response.streamed)
            m_unstreamed.insert(id);
        QPointer<QTcpSocket> guarded(socket);
        later(response.delayMs, [this, socket, guarded, response, id] {
            if (!guarded || !m_sockets.count(socket)) {
                // The client went away; an answer worked on to its end frees its slot now.
                release(id);
                return;
            }
            if (response.streamed) {
                startStream(guarded.data(), response, id);
                return;
            }
            answer(guarded.data(), response, id);
            release(id);
        });
    }

    void release(quint64 id)
    {
        if (!id)
            return;
        m_unstreamed.erase(id);
        if (m_inSlot.erase(id))
            next();
    }

    QByteArray head(const Response &response) const
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        bool typed = false;
        for (const auto &[name, value] : response.headers)
            typed |= name.toLower() == "content-type";
        if (!typed)
            head += "Content-Type: application/json\r\n";
        head += "Connection: close\r\n";
        if (response.sendLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        return head + "\r\n";
    }

    void answer(QTcpSocket *socket, const Response &response, quint64 id)
    {
        finished(socket, id);
        socket->write(head(response) + response.body);
        closeAfterWriting(socket);
    }

    // The answer is whole: its socket is no longer followed.
    void finished(QTcpSocket *socket, quint64 id)
    {
        m_sockets.erase(socket);
        m_served.erase(socket);
        if (id) {
            QMutexLocker lock(&m_mutex);
            --m_open;
            ++m_answered;
        }
        socket->disconnect(&m_context);
    }

    void closeAfterWriting(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    void startStream(QTcpSocket *socket, const Response &response, quint64 id)
    {
        socket->write(head(response) + response.body);
        sendPiece(socket, response, 0, id);
    }

    void sendPiece(QTcpSocket *socket, const Response &response, qsizetype index, quint64 id)
    {
        if (index == response.pieces.size()) {
            // Whole: the connection closes, the slot is free.
            finished(socket, id);
            closeAfterWriting(socket);
            release(id);
            return;
        }
        QPointer<QTcpSocket> guarded(socket);
        later(response.pieces[index].first, [this, socket, guarded, response, index, id] {
            if (!guarded || !m_sockets.count(socket)) {
                // The client left: noticed now, at the next piece.
                release(id);
                return;
            }
            guarded->write(response.pieces[index].second);
            sendPiece(guarded.data(), response, index + 1, id);
        });
    }

    QThread m_thread;
    QObject m_context;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    std::map<QTcpSocket *, SocketState> m_sockets;
    std::deque<Pending> m_queue;
    // The slots taken (by answer id), the answer of each connection being served, and
    // which answers go out in one piece.
    std::set<quint64> m_inSlot;
    std::map<QTcpSocket *, quint64> m_served;
    std::set<quint64> m_unstreamed;
    quint64 m_lastID = 0;
    bool m_frozen = false;
    // Answers and pieces that fell due while frozen.
    std::vector<std::function<void()>> m_deferred;

    mutable QMutex m_mutex;
    QHash<QByteArray, Handler> m_handlers;
    QList<Request> m_requests;
    int m_slots = 1;
    bool m_keepsWorking = false;
    int m_connections = 0;
    int m_abandoned = 0;
    int m_answered = 0;
    int m_open = 0;
    int m_mostOpen = 0;
};
