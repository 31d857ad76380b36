#include "ai/LocalModelClient.h"

#include "ai/ChatCompletion.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace {

// A streamed answer carries far more bytes than its content (each piece is a JSON chunk
// of its own): the content is held to the answer limit, the stream to this many times it.
constexpr qint64 streamOverhead = 16;

// One request on its way: the promise it answers and what is known of its reply.
struct Call
{
    ModelPromise promise;
    ChatRequest request;
    // How long the server may stay silent before the request is given up.
    std::chrono::milliseconds silence{0};
    // When it was sent, in ms of the connection's clock; -1 while it waits to be sent.
    qint64 sentAt = -1;
    QPointer<QNetworkReply> reply;
    QPointer<QTimer> timer;
    // An answer in one piece, as it arrives.
    QByteArray received;
    // A streamed answer, once the reply says it is one.
    std::optional<ChatCompletion::StreamReader> stream;
    qint64 streamedBytes = 0;
};

QUrl endpointURL(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QNetworkRequest networkRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect would lead away from the loopback address that was checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isEventStream(QNetworkReply *reply)
{
    return reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().startsWith(
        QLatin1String("text/event-stream"), Qt::CaseInsensitive);
}

} // namespace

// Lives on the client's thread; every member runs there.
class LocalModelClient::Connection : public QObject
{
public:
    Connection(const ModelSettings &settings, LocalModelClient *client) : m_settings(settings), m_client(client)
    {
        m_clock.start();
    }

    void start()
    {
        m_manager = new QNetworkAccessManager(this);
        // Straight to the loopback server whatever the environment says (http_proxy).
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        updateLimit();
        m_quietWatch = new QTimer(this);
        m_quietWatch->setSingleShot(true);
        QObject::connect(m_quietWatch, &QTimer::timeout, this, [this] { watchQuiet(); });
        if (m_settings.endpoint && m_settings.pollInterval.count() > 0) {
            m_poll = new QTimer(this);
            QObject::connect(m_poll, &QTimer::timeout, this, [this] {
                // A request under way says soon enough whether the server is there; a probe
                // would only wait behind it.
                if (m_calls.empty() && m_waiting.empty())
                    m_client->probe();
            });
            m_poll->start(m_settings.pollInterval);
        }
    }

    void stop()
    {
        m_stopped = true;
        if (m_poll)
            m_poll->stop();
        if (m_quietWatch)
            m_quietWatch->stop();
        endAliveCheck();
        std::vector<std::shared_ptr<Call>> calls = m_calls;
        calls.insert(calls.end(), m_waiting.begin(), m_waiting.end());
        for (const std::shared_ptr<Call> &call : calls) {
            call->promise.finish(ModelOutcome::failure(
                ModelError::make(ModelError::Kind::cancelled, QStringLiteral("the client shut down"))));
            end(call);
        }
        delete m_manager;
        m_manager = nullptr;
    }

    void send(const std::shared_ptr<Call> &call, const std::weak_ptr<Connection> &self)
    {
        if (call->promise.isFinished())
            return; // cancelled while on its way here
        if (m_stopped) {
            call->promise.finish(ModelOutcome::failure(ModelError::make(ModelError::Kind::cancelled)));
            return;
        }
        if (m_stoppedAnsweringAt >= 0 && now() - m_stoppedAnsweringAt < m_settings.unansweredTrust.count()) {
            // It would only wait on a server that was just found stopped.
            call->promise.finish(ModelOutcome::failure(ModelError::make(
                ModelError::Kind::timeout,
                QStringLiteral("the server stopped responding %1 s ago")
                    .arg(double(now() - m_stoppedAnsweringAt) / 1000.0, 0, 'f', 1))));
            return;
        }
        const std::weak_ptr<Call> weakCall = call;
        call->promise.setCancelHandler([self, weakCall] {
            // Runs on the cancelling thread; the abort itself happens here.
            if (const std::shared_ptr<Connection> connection = self.lock()) {
                Connection *raw = connection.get();
                QMetaObject::invokeMethod(
                    raw,
                    [raw, weakCall] {
                        if (const std::shared_ptr<Call> call = weakCall.lock())
                            raw->end(call);
                    },
                    Qt::QueuedConnection);
            }
        });
        m_waiting.push_back(call);
        pump();
    }

    void probe()
    {
        if (m_stopped)
            return;
        if (!m_settings.endpoint) {
            report(ModelAvailability::notConfigured);
            return;
        }
        get(QStringLiteral("/health"), [this](QNetworkReply *reply, const QByteArray &) {
            switch (httpStatus(reply)) {
            case 200: answering(); break;
            case 503: report(ModelAvailability::modelNotReady); break;
            case 404: probeModels(); break; // a server without /health, such as Ollama
            default: report(ModelAvailability::unreachable); break;
            }
        });
    }

private:
    qint64 now() const { return m_clock.elapsed(); }

    // --- probing --------------------------------------------------------------------------

    void probeModels()
    {
        get(QStringLiteral("/v1/models"), [this](QNetworkReply *reply, const QByteArray &body) {
            const int status = httpStatus(reply);
            if (status == 200) {
                const std::optional<QString> first = ChatCompletion::firstModelID(body);
                if (first)
                    m_model = *first;
                if (first || !m_settings.model.isEmpty())
                    answering();
                else
                    report(ModelAvailability::modelNotReady);
            } else {
                report(status == 503 ? ModelAvailability::modelNotReady : ModelAvailability::unreachable);
            }
        });
    }

    // The server answers with a model. What it says of itself is asked once each time it
    // becomes available, before it counts as available, so that the first requests
    // already keep to its slots.
    void answering()
    {
        if (m_traits) {
            report(ModelAvailability::available);
            return;
        }
        get(QStringLiteral("/props"), [this](QNetworkReply *reply, const QByteArray &body) {
            if (httpStatus(reply) == 200) {
                if (const std::optional<ChatCompletion::ServerTraits> traits = ChatCompletion::traitsFromProps(body)) {
                    learned(*traits);
                    return;
                }
            }
            const QString model = m_settings.model.isEmpty() ? m_model : m_settings.model;
            if (model.isEmpty()) {
                learned({});
                return;
            }
            post(QStringLiteral("/api/show"), ChatCompletion::modelInfoRequest(model),
                 [this](QNetworkReply *reply, const QByteArray &body) {
                     std::optional<ChatCompletion::ServerTraits> traits;
                     if (httpStatus(reply) == 200)
                         traits = ChatCompletion::traitsFromModelInfo(body);
                     learned(traits.value_or(ChatCompletion::ServerTraits{}));
                 });
        });
    }

    void learned(const ChatCompletion::ServerTraits &traits)
    {
        m_traits = traits;
        m_client->m_acceptsImages = traits.acceptsImages;
        m_client->m_slots = traits.slotCount.value_or(0);
        updateLimit();
        report(ModelAvailability::available);
        pump();
    }

    // A short GET for the probe; `done` gets the reply and its (capped) body.
    void get(const QString &path, std::function<void(QNetworkReply *, const QByteArray &)> done)
    {
        QNetworkRequest request = networkRequest(endpointURL(*m_settings.endpoint, path));
        // Silence is the whole answer's time here: the answer is small and immediate.
        request.setTransferTimeout(int(m_settings.probeTimeout.count()));
        followShort(m_manager->get(request), std::move(done));
    }

    void post(const QString &path, const QByteArray &body, std::function<void(QNetworkReply *, const QByteArray &)> done)
    {
        QNetworkRequest request = networkRequest(endpointURL(*m_settings.endpoint, path));
        request.setTransferTimeout(int(m_settings.probeTimeout.count()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        followShort(m_manager->post(request, body), std::move(done));
    }

    void followShort(QNetworkReply *reply, std::function<void(QNetworkReply *, const QByteArray &)> done)
    {
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
            reply->deleteLater();
            if (m_stopped)
                return;
            const QByteArray body = reply->read(m_settings.answerLimit);
            done(reply, body);
        });
    }

    void report(ModelAvailability availability)
    {
        if (availability == ModelAvailability::available)
            m_stoppedAnsweringAt = -1;
        if (availability != ModelAvailability::available && (m_traits || m_oneAtATime)) {
            // Whatever answers next may be another server, or the same one restarted.
            m_traits.reset();
            m_oneAtATime = false;
            m_client->m_acceptsImages = false;
            m_client->m_slots = 0;
            updateLimit();
        }
        LocalModelClient *client = m_client;
        QMetaObject::invokeMethod(client, [client, availability] { client->publish(availability); },
                                  Qt::QueuedConnection);
    }

    // --- sending --------------------------------------------------------------------------

    int limit() const
    {
        if (m_oneAtATime)
            return 1;
        if (m_traits && m_traits->slotCount)
            return *m_traits->slotCount;
        return std::max(1, m_settings.defaultConcurrency);
    }

    void updateLimit() { m_client->m_sendLimit = limit(); }

    // Sends what waits, as far as the limit allows.
    void pump()
    {
        while (!m_stopped && !m_waiting.empty() && qsizetype(m_calls.size()) < limit()) {
            const std::shared_ptr<Call> call = m_waiting.front();
            m_waiting.pop_front();
            if (!call->promise.isFinished())
                begin(call);
        }
    }

    void begin(const std::shared_ptr<Call> &call)
    {
        if (m_calls.empty())
            m_busySince = now();
        m_calls.push_back(call);
        call->sentAt = now();
        watchQuietSoon();
        const std::weak_ptr<Call> weakCall = call;
        call->timer = new QTimer(this);
        call->timer->setSingleShot(true);
        QObject::connect(call->timer, &QTimer::timeout, this, [this, weakCall] {
            if (const std::shared_ptr<Call> call = weakCall.lock())
                checkSilence(call);
        });
        call->timer->start(call->silence);

        const QString model = m_settings.model.isEmpty() ? m_model : m_settings.model;
        if (model.isEmpty())
            askForModel(call);
        else
            postChat(call, model);
    }

    // Gives the call up when the server has said nothing for its time limit, on it or on
    // any other request; else waits for the rest of that time.
    void checkSilence(const std::shared_ptr<Call> &call)
    {
        const qint64 quietSince = std::max(call->sentAt, m_lastProgress);
        const qint64 remaining = quietSince + call->silence.count() - now();
        if (remaining > 0) {
            call->timer->start(std::chrono::milliseconds(remaining));
            return;
        }
        // The server may have stopped for good, or serve fewer at once than were sent.
        m_oneAtATime = true;
        updateLimit();
        fail(call, ModelError::Kind::timeout,
             QStringLiteral("nothing came for %1 s").arg(double(call->silence.count()) / 1000.0));
    }

    // --- whether a quiet server still runs ------------------------------------------------

    // Since when the server has given no sign of life while requests are open.
    qint64 quietSince() const { return std::max({m_busySince, m_lastProgress, m_lastAlive}); }

    void watchQuietSoon()
    {
        if (m_stopped || !m_quietWatch || m_calls.empty() || m_aliveCheck || m_quietWatch->isActive())
            return;
        m_quietWatch->start(std::chrono::milliseconds(
            std::max<qint64>(0, quietSince() + m_settings.aliveCheckAfter.count() - now())));
    }

    void watchQuiet()
    {
        if (m_stopped || m_calls.empty() || m_aliveCheck)
            return;
        const qint64 remaining = quietSince() + m_settings.aliveCheckAfter.count() - now();
        if (remaining > 0) {
            m_quietWatch->start(std::chrono::milliseconds(remaining));
            return;
        }
        checkAlive();
    }

    enum class Liveness { alive, silent, refused };

    // Asks for /health on a connection of its own, never queued behind the requests that
    // wait on the server. Any byte back, or the server closing the connection, shows a
    // running server, whatever its status says (Ollama has no /health and answers 404 at
    // once); a stopped or hung one accepts the connection and says nothing.
    void checkAlive()
    {
        const QUrl url = endpointURL(*m_settings.endpoint, QStringLiteral("/health"));
        auto *socket = new QTcpSocket(this);
        socket->setProxy(QNetworkProxy::NoProxy);
        m_aliveCheck = socket;
        const QByteArray request = "GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: "
                                   + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1()
                                   + "\r\nConnection: close\r\n\r\n";
        QObject::connect(socket, &QTcpSocket::connected, this, [socket, request] { socket->write(request); });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { aliveCheckEnded(socket, Liveness::alive); });
        QObject::connect(socket, &QTcpSocket::disconnected, this,
                         [this, socket] { aliveCheckEnded(socket, Liveness::alive); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            aliveCheckEnded(socket, error == QAbstractSocket::RemoteHostClosedError ? Liveness::alive
                                    : error == QAbstractSocket::ConnectionRefusedError ? Liveness::refused
                                                                                       : Liveness::silent);
        });
        QTimer::singleShot(m_settings.aliveCheckTimeout, socket,
                           [this, socket] { aliveCheckEnded(socket, Liveness::silent); });
        socket->connectToHost(QHostAddress(url.host()), quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)));
    }

    void endAliveCheck()
    {
        if (QTcpSocket *socket = m_aliveCheck) {
            m_aliveCheck = nullptr;
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }

    void aliveCheckEnded(QTcpSocket *socket, Liveness liveness)
    {
        if (m_aliveCheck != socket)
            return;
        endAliveCheck();
        if (m_stopped)
            return;
        switch (liveness) {
        case Liveness::alive:
            // Busy, not stopped: its requests go on waiting, each up to its own limit.
            m_lastAlive = now();
            watchQuietSoon();
            break;
        case Liveness::silent:
            stoppedAnswering(ModelError::Kind::timeout,
                             QStringLiteral("nothing came for %1 s, and the server did not answer its health check within %2 s")
                                 .arg(double(now() - quietSince()) / 1000.0, 0, 'f', 1)
                                 .arg(double(m_settings.aliveCheckTimeout.count()) / 1000.0));
            break;
        case Liveness::refused:
            m_model.clear();
            stoppedAnswering(ModelError::Kind::unavailable, QStringLiteral("the server no longer takes connections"));
            break;
        }
    }

    // Fails every request, open or waiting, at once: none would get an answer. The state is
    // published first, so that whoever gets a failure already reads the server as gone.
    void stoppedAnswering(ModelError::Kind kind, const QString &detail)
    {
        m_stoppedAnsweringAt = now();
        report(ModelAvailability::unreachable);
        std::vector<std::shared_ptr<Call>> calls(m_waiting.begin(), m_waiting.end());
        m_waiting.clear();
        calls.insert(calls.end(), m_calls.begin(), m_calls.end());
        for (const std::shared_ptr<Call> &call : calls)
            fail(call, kind, detail);
    }

    void askForModel(const std::shared_ptr<Call> &call)
    {
        follow(call, m_manager->get(networkRequest(endpointURL(*m_settings.endpoint, QStringLiteral("/v1/models")))),
               [this](const std::shared_ptr<Call> &call, const QByteArray &body) {
                   const std::optional<QString> first = ChatCompletion::firstModelID(body);
                   if (!first) {
                       fail(call, ModelError::Kind::modelNotReady, QStringLiteral("the server lists no model"));
                       return;
                   }
                   m_model = *first;
                   postChat(call, m_model);
               });
    }

    void postChat(const std::shared_ptr<Call> &call, const QString &model)
    {
        QNetworkRequest request = networkRequest(endpointURL(*m_settings.endpoint, QStringLiteral("/v1/chat/completions")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Accept", "text/event-stream, application/json");
        follow(call, m_manager->post(request, ChatCompletion::requestBody(call->request, model)),
               [this](const std::shared_ptr<Call> &call, const QByteArray &body) {
                   finish(call, ChatCompletion::readAnswer(body));
               },
               true);
    }

    // Follows one reply of the call; `succeeded` gets the body of a 2xx answer in one
    // piece, every other end becomes the call's error. A streamed answer (when `chat`)
    // is read as it comes and ends the call itself.
    void follow(const std::shared_ptr<Call> &call, QNetworkReply *reply,
                std::function<void(const std::shared_ptr<Call> &, const QByteArray &)> succeeded, bool chat = false)
    {
        call->reply = reply;
        call->received.clear();
        call->stream.reset();
        const std::weak_ptr<Call> weakCall = call;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, weakCall, reply, chat] {
            const std::shared_ptr<Call> call = weakCall.lock();
            if (!call)
                return;
            m_lastProgress = now();
            const int status = httpStatus(reply);
            if (chat && status >= 200 && status <= 299 && isEventStream(reply) && !call->stream)
                call->stream.emplace();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (!call->stream && length.isValid() && length.toLongLong() > m_settings.answerLimit)
                fail(call, ModelError::Kind::tooLarge);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, this, [this, weakCall, reply] {
            if (const std::shared_ptr<Call> call = weakCall.lock())
                receive(call, reply);
        });
        QObject::connect(reply, &QNetworkReply::finished, this,
                         [this, weakCall, reply, succeeded = std::move(succeeded)] {
                             const std::shared_ptr<Call> call = weakCall.lock();
                             if (!call || call->reply != reply)
                                 return;
                             receive(call, reply);
                             if (call->promise.isFinished()) {
                                 end(call);
                                 return;
                             }
                             replyFinished(call, reply, succeeded);
                         });
    }

    void receive(const std::shared_ptr<Call> &call, QNetworkReply *reply)
    {
        if (call->promise.isFinished())
            return;
        if (call->stream) {
            const QByteArray bytes = reply->readAll();
            if (bytes.isEmpty())
                return;
            m_lastProgress = now();
            call->streamedBytes += bytes.size();
            call->stream->feed(bytes);
            if (call->stream->contentSize() > m_settings.answerLimit
                || call->streamedBytes > streamOverhead * m_settings.answerLimit) {
                fail(call, ModelError::Kind::tooLarge);
            } else if (call->stream->outcome()) {
                finish(call, *call->stream->outcome());
            }
            return;
        }
        const QByteArray bytes = reply->read(m_settings.answerLimit + 1 - call->received.size());
        if (bytes.isEmpty())
            return;
        m_lastProgress = now();
        call->received += bytes;
        if (call->received.size() > m_settings.answerLimit)
            fail(call, ModelError::Kind::tooLarge);
    }

    void replyFinished(const std::shared_ptr<Call> &call, QNetworkReply *reply,
                       const std::function<void(const std::shared_ptr<Call> &, const QByteArray &)> &succeeded)
    {
        const int status = httpStatus(reply);
        // Errors below 200 are the transport's (refused, reset, closed early); above, they
        // restate the HTTP status.
        const QNetworkReply::NetworkError error = reply->error();
        const bool transportFailed = status == 0 || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied);
        if (transportFailed && call->stream && call->streamedBytes > 0) {
            // The server began to answer and then went away.
            fail(call, ModelError::Kind::interrupted, reply->errorString());
            m_client->probe();
            return;
        }
        if (transportFailed) {
            // The server may be gone.
            m_model.clear();
            fail(call, ModelError::Kind::unavailable, reply->errorString());
            m_client->probe();
            return;
        }
        if (status == 503) {
            fail(call, ModelError::Kind::modelNotReady, QString::fromUtf8(call->received.left(200)), status);
            m_client->probe();
            return;
        }
        if (status < 200 || status > 299) {
            fail(call, ModelError::Kind::http, QString::fromUtf8(call->received.left(200)), status);
            return;
        }
        if (call->stream) {
            call->stream->close();
            finish(call, *call->stream->outcome());
            return;
        }
        const QByteArray body = call->received;
        call->reply = nullptr;
        reply->deleteLater();
        succeeded(call, body);
    }

    void finish(const std::shared_ptr<Call> &call, ModelOutcome outcome)
    {
        call->promise.finish(std::move(outcome));
        end(call);
    }

    void fail(const std::shared_ptr<Call> &call, ModelError::Kind kind, const QString &detail = {}, int status = 0)
    {
        finish(call, ModelOutcome::failure(ModelError::make(kind, detail, status)));
    }

    // Forgets the call: stops its timer, closes its connection if still open (so that the
    // server stops working on it), and sends the next one that waits.
    void end(const std::shared_ptr<Call> &call)
    {
        std::erase(m_calls, call);
        std::erase(m_waiting, call);
        if (call->timer) {
            call->timer->stop();
            delete call->timer;
        }
        if (QNetworkReply *reply = call->reply) {
            call->reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        pump();
        if (m_calls.empty() && m_quietWatch)
            m_quietWatch->stop();
    }

    const ModelSettings m_settings;
    LocalModelClient *const m_client;
    QNetworkAccessManager *m_manager = nullptr;
    QTimer *m_poll = nullptr;
    QElapsedTimer m_clock;
    // When the server last sent anything for a request, in ms of m_clock.
    qint64 m_lastProgress = -1;
    // Whether a quiet server still runs: the watch, the check under way, when requests
    // were last sent to an idle server, and when it last showed it runs.
    QTimer *m_quietWatch = nullptr;
    QPointer<QTcpSocket> m_aliveCheck;
    qint64 m_busySince = -1;
    qint64 m_lastAlive = -1;
    // When the server was found stopped or hung; -1 once it answers again.
    qint64 m_stoppedAnsweringAt = -1;
    // The model the server listed first, when no preference names one.
    QString m_model;
    // Sent and not ended; waiting to be sent.
    std::vector<std::shared_ptr<Call>> m_calls;
    std::deque<std::shared_ptr<Call>> m_waiting;
    // What the server said of itself since it last became available.
    std::optional<ChatCompletion::ServerTraits> m_traits;
    // A request was given up since then.
    bool m_oneAtATime = false;
    bool m_stopped = false;
};

LocalModelClient::LocalModelClient(ModelSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    m_clock.start();
    if (!m_settings.endpoint) {
        qWarning("Quorvantile: the language-model endpoint \"%s\" is not a loopback address; nothing is sent to it.",
                 qUtf8Printable(m_settings.refusedEndpoint));
    }
    m_thread.setObjectName(QStringLiteral("Language model"));
    m_connection = std::make_shared<Connection>(m_settings, this);
    m_connection->moveToThread(&m_thread);
    m_thread.start();
    Connection *connection = m_connection.get();
    QMetaObject::invokeMethod(connection, [connection] { connection->start(); }, Qt::QueuedConnection);
    probe();
}

LocalModelClient::~LocalModelClient()
{
    m_shuttingDown = true;
    {
        QMutexLocker lock(&m_probeMutex);
        m_probeAnswered.wakeAll();
    }
    Connection *connection = m_connection.get();
    QMetaObject::invokeMethod(connection, [connection] { connection->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_connection.reset();
}

ModelFuture LocalModelClient::send(ChatRequest request)
{
    auto call = std::make_shared<Call>();
    call->silence = m_settings.timeout(request.timeout);
    call->request = std::move(request);
    const ModelFuture future = call->promise.future();
    if (!m_settings.endpoint) {
        call->promise.finish(ModelOutcome::failure(ModelError::make(
            ModelError::Kind::notLocal, QStringLiteral("%1 is not a loopback address").arg(m_settings.refusedEndpoint))));
        return future;
    }
    if (m_shuttingDown) {
        call->promise.finish(ModelOutcome::failure(ModelError::make(ModelError::Kind::cancelled)));
        return future;
    }
    Connection *connection = m_connection.get();
    const std::weak_ptr<Connection> weakConnection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection, call, weakConnection] { connection->send(call, weakConnection); },
        Qt::QueuedConnection);
    return future;
}

ModelAvailability LocalModelClient::availability() const
{
    const ModelAvailability state = ModelAvailability(m_availability.load());
    // A server found missing may have come since: that finding is asked again sooner.
    const std::chrono::milliseconds maxAge =
        state == ModelAvailability::available ? m_settings.probeMaxAge : m_settings.unansweredTrust;
    const qint64 probedAt = m_probedAt;
    if (probedAt >= 0 && m_clock.elapsed() - probedAt > maxAge.count())
        probe();
    return state;
}

bool LocalModelClient::isKnownUnavailable() const
{
    switch (ModelAvailability(m_availability.load())) {
    case ModelAvailability::available: return false;
    case ModelAvailability::notConfigured: return true;
    case ModelAvailability::unreachable:
    case ModelAvailability::modelNotReady: break;
    }
    const qint64 probedAt = m_probedAt;
    return probedAt >= 0 && m_clock.elapsed() - probedAt <= m_settings.unansweredTrust.count();
}

void LocalModelClient::probe() const
{
    if (m_shuttingDown || m_probing.exchange(true))
        return;
    Connection *connection = m_connection.get();
    QMetaObject::invokeMethod(connection, [connection] { connection->probe(); }, Qt::QueuedConnection);
}

ModelAvailability LocalModelClient::probeAndWait(const std::function<bool()> &cancelled) const
{
    Q_ASSERT(QThread::currentThread() != thread());
    quint64 before = 0;
    {
        QMutexLocker lock(&m_probeMutex);
        before = m_probeCount;
    }
    probe();
    // Up to four short requests: /health, /v1/models, /props and /api/show.
    const QDeadlineTimer deadline(4 * m_settings.probeTimeout + std::chrono::seconds(1));
    QMutexLocker lock(&m_probeMutex);
    while (m_probeCount == before && !m_shuttingDown && !deadline.hasExpired() && !(cancelled && cancelled()))
        m_probeAnswered.wait(&m_probeMutex, QDeadlineTimer(std::min<qint64>(50, deadline.remainingTime())));
    return ModelAvailability(m_availability.load());
}

std::optional<int> LocalModelClient::serverSlots() const
{
    const int count = m_slots;
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

void LocalModelClient::publish(ModelAvailability availability)
{
    m_probedAt = m_clock.elapsed();
    m_probing = false;
    const bool changed = ModelAvailability(m_availability.exchange(int(availability))) != availability;
    {
        QMutexLocker lock(&m_probeMutex);
        ++m_probeCount;
        m_probeAnswered.wakeAll();
    }
    if (changed)
        emit availabilityChanged(availability);
    emit probed(availability);
}
