#include "ai/LocalModelClient.h"

#include "ai/ChatCompletion.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// One request on its way: the promise it answers and what is known of its reply.
struct Call
{
    ModelPromise promise;
    ChatRequest request;
    QDeadlineTimer deadline;
    QPointer<QNetworkReply> reply;
    QPointer<QTimer> timer;
    QByteArray received;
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

} // namespace

// Lives on the client's thread; every member runs there.
class LocalModelClient::Connection : public QObject
{
public:
    Connection(const ModelSettings &settings, LocalModelClient *client) : m_settings(settings), m_client(client) {}

    void start()
    {
        m_manager = new QNetworkAccessManager(this);
        // Straight to the loopback server whatever the environment says (http_proxy).
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    void stop()
    {
        m_stopped = true;
        const std::vector<std::shared_ptr<Call>> calls = m_calls;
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
            return; // cancelled while queued
        if (m_stopped) {
            call->promise.finish(ModelOutcome::failure(ModelError::make(ModelError::Kind::cancelled)));
            return;
        }
        m_calls.push_back(call);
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
        if (call->deadline.hasExpired()) {
            fail(call, ModelError::Kind::timeout);
            return;
        }
        call->timer = new QTimer(this);
        call->timer->setSingleShot(true);
        QObject::connect(call->timer, &QTimer::timeout, this, [this, weakCall] {
            if (const std::shared_ptr<Call> call = weakCall.lock())
                fail(call, ModelError::Kind::timeout);
        });
        call->timer->start(std::chrono::milliseconds(std::max<qint64>(call->deadline.remainingTime(), 0)));

        const QString model = m_settings.model.isEmpty() ? m_model : m_settings.model;
        if (model.isEmpty())
            askForModel(call);
        else
            post(call, model);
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
            case 200: report(ModelAvailability::available); break;
            case 503: report(ModelAvailability::modelNotReady); break;
            case 404: probeModels(); break; // a server without /health, such as Ollama
            default: report(ModelAvailability::unreachable); break;
            }
        });
    }

private:
    // --- probing --------------------------------------------------------------------------

    void probeModels()
    {
        get(QStringLiteral("/v1/models"), [this](QNetworkReply *reply, const QByteArray &body) {
            const int status = httpStatus(reply);
            if (status == 200) {
                const std::optional<QString> first = ChatCompletion::firstModelID(body);
                if (first)
                    m_model = *first;
                const bool hasModel = first || !m_settings.model.isEmpty();
                report(hasModel ? ModelAvailability::available : ModelAvailability::modelNotReady);
            } else {
                report(status == 503 ? ModelAvailability::modelNotReady : ModelAvailability::unreachable);
            }
        });
    }

    // A short GET for the probe; `done` gets the reply and its (capped) body.
    void get(const QString &path, std::function<void(QNetworkReply *, const QByteArray &)> done)
    {
        QNetworkRequest request = networkRequest(endpointURL(*m_settings.endpoint, path));
        // Silence is the whole answer's time here: the answer is small and immediate.
        request.setTransferTimeout(int(m_settings.probeTimeout.count()));
        QNetworkReply *reply = m_manager->get(request);
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
            reply->deleteLater();
            const QByteArray body = reply->read(m_settings.answerLimit);
            done(reply, body);
        });
    }

    void report(ModelAvailability availability)
    {
        LocalModelClient *client = m_client;
        QMetaObject::invokeMethod(client, [client, availability] { client->publish(availability); },
                                  Qt::QueuedConnection);
    }

    // --- requests -------------------------------------------------------------------------

    void askForModel(const std::shared_ptr<Call> &call)
    {
        start(call, m_manager->get(networkRequest(endpointURL(*m_settings.endpoint, QStringLiteral("/v1/models")))),
              [this](const std::shared_ptr<Call> &call, const QByteArray &body) {
                  const std::optional<QString> first = ChatCompletion::firstModelID(body);
                  if (!first) {
                      fail(call, ModelError::Kind::modelNotReady, QStringLiteral("the server lists no model"));
                      return;
                  }
                  m_model = *first;
                  post(call, m_model);
              });
    }

    void post(const std::shared_ptr<Call> &call, const QString &model)
    {
        QNetworkRequest request = networkRequest(endpointURL(*m_settings.endpoint, QStringLiteral("/v1/chat/completions")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        start(call, m_manager->post(request, ChatCompletion::requestBody(call->request, model)),
              [this](const std::shared_ptr<Call> &call, const QByteArray &body) {
                  finish(call, ChatCompletion::readAnswer(body));
              });
    }

    // Follows one reply of the call; `succeeded` gets the body of a 2xx answer, every other
    // end becomes the call's error.
    void start(const std::shared_ptr<Call> &call, QNetworkReply *reply,
               std::function<void(const std::shared_ptr<Call> &, const QByteArray &)> succeeded)
    {
        call->reply = reply;
        call->received.clear();
        const std::weak_ptr<Call> weakCall = call;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, weakCall, reply] {
            const std::shared_ptr<Call> call = weakCall.lock();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (call && length.isValid() && length.toLongLong() > m_settings.answerLimit)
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
        call->received += reply->read(m_settings.answerLimit + 1 - call->received.size());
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
        if (status == 0 || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)) {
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

    // Forgets the call: stops its timer and aborts its reply if still running.
    void end(const std::shared_ptr<Call> &call)
    {
        std::erase(m_calls, call);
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
    }

    const ModelSettings m_settings;
    LocalModelClient *const m_client;
    QNetworkAccessManager *m_manager = nullptr;
    // The model the server listed first, when no preference names one.
    QString m_model;
    std::vector<std::shared_ptr<Call>> m_calls;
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
    Connection *connection = m_connection.get();
    QMetaObject::invokeMethod(connection, [connection] { connection->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_connection.reset();
}

ModelFuture LocalModelClient::send(ChatRequest request)
{
    auto call = std::make_shared<Call>();
    call->deadline = QDeadlineTimer(m_settings.timeout(request.timeout));
    call->request = std::move(request);
    const ModelFuture future = call->promise.future();
    if (!m_settings.endpoint) {
        call->promise.finish(ModelOutcome::failure(
            ModelError::make(ModelError::Kind::unavailable, QStringLiteral("no loopback endpoint is configured"))));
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
    const qint64 probedAt = m_probedAt;
    if (probedAt >= 0 && m_clock.elapsed() - probedAt > m_settings.probeMaxAge.count())
        probe();
    return ModelAvailability(m_availability.load());
}

void LocalModelClient::probe() const
{
    if (m_shuttingDown || m_probing.exchange(true))
        return;
    Connection *connection = m_connection.get();
    QMetaObject::invokeMethod(connection, [connection] { connection->probe(); }, Qt::QueuedConnection);
}

void LocalModelClient::publish(ModelAvailability availability)
{
    m_probedAt = m_clock.elapsed();
    m_probing = false;
    if (ModelAvailability(m_availability.exchange(int(availability))) != availability)
        emit availabilityChanged(availability);
    emit probed(availability);
}
