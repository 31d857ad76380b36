/*
 * Downloads an update feed and turns whatever happens into one UpdateCheckResult. check() resets
 * the state of the previous run and starts the request; the reply's signals then drive the
 * redirect test, the size limits and finally onFinished(), which sorts the outcome and reports it.
 * m_reply marks the transfer in progress and is cleared before a result is emitted. stop() ends a
 * transfer with a reason that is reported, whereas cancel() ends it silently.
 */
#include "UpdateChecker.h"

#include "Appcast.h"
#include "VersionNumber.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// Text that is not a literal IP address gives a null QHostAddress, so other names fail without a
// DNS lookup.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Leaves out user info, query and fragment, which may hold a password or token, so none of them
// lands in a message on screen.
QString addressForMessage(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The server as the user may know it from the update address: its name, and the port when
// the address gives one.
QString serverForMessage(const QUrl &url)
{
    const QString host = url.host(QUrl::PrettyDecoded);
    // QUrl gives -1 when the address names no port. Host "updates" with port 8443 becomes
    // "updates:8443", without a port just "updates".
    return url.port() == -1 ? host : host + u':' + QString::number(url.port());
}

// Why the server's certificate was refused, as the end of a sentence; empty when none of
// the errors says something a user can act on.
QString certificateProblem(const QList<QSslError> &errors)
{
    // The first error with a wording decides, in the order the list has them; errors without one
    // are passed over.
    for (const QSslError &error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            return QStringLiteral("it is self-signed");
        case QSslError::CertificateExpired:
            return QStringLiteral("it has expired");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("it is not valid yet");
        case QSslError::HostNameMismatch:
            return QStringLiteral("it was issued for another name");
        case QSslError::CertificateRevoked:
            return QStringLiteral("it has been revoked");
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            return QStringLiteral("no authority this computer trusts has signed it");
        default:
            break;
        }
    }
    return {};
}

} // namespace

UpdateChecker::UpdateChecker(QObject *parent) : UpdateChecker(Options(), parent) {}

UpdateChecker::UpdateChecker(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
    // Under this policy a redirect waits until redirectAllowed() is emitted, which gives
    // onRedirected() the chance to test the target first.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

UpdateChecker::~UpdateChecker()
{
    if (m_reply) {
        // Disconnected before the abort, because abort() emits finished() at once and would call
        // into an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool UpdateChecker::isAllowedUrl(const QUrl &url, bool allowLoopbackHttp)
{
    // Addresses with a user name or password are refused even over https.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1StringView("https"))
        return true;
    return scheme == QLatin1StringView("http") && allowLoopbackHttp && isLoopbackHost(url.host());
}

void UpdateChecker::cancel()
{
    // Also invalidates a refusal that is still waiting on its timer, for which there is no reply
    // to abort.
    ++m_generation;
    if (m_reply) {
        QNetworkReply *old = m_reply;
        // Cleared before the abort, so isRunning() is already false; the local pointer keeps the
        // reply reachable for the clean-up.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
}

void UpdateChecker::check(const QUrl &feed, const QString &currentVersion)
{
    cancel();
    m_currentVersion = currentVersion;
    m_body.clear();
    // A reason left from an earlier check would make stop() return early and onFinished() report
    // the old failure.
    m_stopReason.clear();
    m_sslErrors.clear();

    if (!isAllowedUrl(feed, m_options.allowLoopbackHttp)) {
        const UpdateCheckResult refused = UpdateCheckResult::failure(
            currentVersion, QStringLiteral("the update address \u201C%1\u201D is not a secure (https) address")
                                .arg(addressForMessage(feed)));
        // Reported on a later turn, like every other outcome.
        const quint64 generation = m_generation;
        QTimer::singleShot(0, this, [this, refused, generation] {
            if (generation == m_generation)
                emit finished(refused);
        });
        return;
    }

    QNetworkRequest request(feed);
    request.setTransferTimeout(int(m_options.transferTimeout.count()));
    // Each of these redirects still has to pass onRedirected(); a longer chain ends the request
    // with an error.
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.8");
    if (!m_options.extraCaCertificates.isEmpty()) {
        // Starts from the default configuration, so the extra certificates add to the usual ones
        // instead of replacing them.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_options.extraCaCertificates);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, &UpdateChecker::onRedirected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpdateChecker::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateChecker::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateChecker::onFinished);
    // Kept to say why the connection failed; never ignored.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) { m_sslErrors = errors; });
}

void UpdateChecker::onRedirected(const QUrl &url)
{
    if (!m_reply)
        return;
    if (isAllowedUrl(url, m_options.allowLoopbackHttp)) {
        emit m_reply->redirectAllowed();
        return;
    }
    stop(QStringLiteral("the server sent it on to \u201C%1\u201D, which is not a secure (https) address")
             .arg(addressForMessage(url)));
}

void UpdateChecker::onMetaDataChanged()
{
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // An answer may come without a length, or with a wrong one, so onReadyRead() counts the bytes
    // as well.
    if (length.isValid() && length.toLongLong() > m_options.maxBodySize)
        stop(QStringLiteral("the server\u2019s answer is larger than the 1 MiB an update feed may be"));
}

void UpdateChecker::onReadyRead()
{
    if (!m_reply)
        return;
    // Asks for at most one byte beyond the limit, enough to detect an excess without storing it.
    // With a limit of 1,048,576 and 1,048,000 bytes held, up to 577 are read; an answer of exactly
    // the limit passes.
    m_body += m_reply->read(m_options.maxBodySize + 1 - m_body.size());
    if (m_body.size() > m_options.maxBodySize)
        stop(QStringLiteral("the server\u2019s answer is larger than the 1 MiB an update feed may be"));
}

void UpdateChecker::stop(const QString &reason)
{
    // The first reason is kept, and a transfer that has already ended is left alone.
    if (!m_reply || !m_stopReason.isEmpty())
        return;
    // Set before the abort, since onFinished() runs inside abort() and reads it. After stop()
    // returns, callers must expect m_reply to be null.
    m_stopReason = reason;
    m_reply->abort(); // emits finished()
}

void UpdateChecker::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Has to come while m_reply is still set, as onReadyRead() does nothing without it. It may
    // find the body too large and set m_stopReason, so that is tested afterwards.
    if (m_stopReason.isEmpty() && reply->error() == QNetworkReply::NoError)
        onReadyRead(); // what is left in the buffer
    // Cleared before any report, so a slot connected to finished() can start a new check at once.
    // The reply itself stays usable below because deleteLater() waits for the event loop.
    m_reply = nullptr;
    reply->deleteLater();

    if (!m_stopReason.isEmpty()) {
        report(UpdateCheckResult::failure(m_currentVersion, m_stopReason));
        return;
    }
    // Without an HTTP answer the attribute is empty and gives 0, which lets connection errors pass
    // on to connectionFailure().
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Nothing here aborted it: the transfer timeout did.
        const int seconds = qRound(m_options.transferTimeout.count() / 1000.0);
        report(UpdateCheckResult::failure(
            m_currentVersion, QStringLiteral("the server did not answer within %1 second%2")
                                  .arg(seconds)
                                  .arg(seconds == 1 ? QString() : QStringLiteral("s"))));
        return;
    }
    // Tested before the general network error, because Qt also sets an error for statuses such as
    // 404, and the status with its phrase says more.
    if (status >= 300) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        report(UpdateCheckResult::failure(
            m_currentVersion, phrase.isEmpty()
                                  ? QStringLiteral("the server answered with error %1").arg(status)
                                  : QStringLiteral("the server answered with error %1 (%2)").arg(status).arg(phrase)));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        report(connectionFailure(reply));
        return;
    }

    QString error;
    const std::optional<Appcast::Item> newest = Appcast::newestItem(m_body, &error);
    m_body.clear();
    if (!newest) {
        report(UpdateCheckResult::failure(m_currentVersion,
                                          QStringLiteral("the update feed can\u2019t be read: %1").arg(error)));
        return;
    }
    // The comparison uses the item's version, while the user is shown displayVersion(). An equal
    // or older feed version counts as up to date.
    if (VersionNumber::compare(newest->version, m_currentVersion) > 0)
        report(UpdateCheckResult::updateAvailable(m_currentVersion, newest->displayVersion(), newest->link));
    else
        report(UpdateCheckResult::upToDate(m_currentVersion, newest->displayVersion()));
}

UpdateCheckResult UpdateChecker::connectionFailure(QNetworkReply *reply) const
{
    using Cause = UpdateCheckResult::Cause;
    // Taken from the reply, whose address can differ from the feed's after a redirect.
    const QString server = serverForMessage(reply->url());
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return UpdateCheckResult::failure(
            m_currentVersion, QStringLiteral("the update server \u201C%1\u201D refused the connection").arg(server),
            Cause::refused);
    case QNetworkReply::SslHandshakeFailedError: {
        const QString problem = certificateProblem(m_sslErrors);
        // A handshake can fail without certificate errors, for instance when no common protocol is
        // found; it then gets the general text and is not called untrusted.
        if (m_sslErrors.isEmpty())
            break;
        return UpdateCheckResult::failure(
            m_currentVersion,
            QStringLiteral("the update server \u201C%1\u201D has a certificate that can\u2019t be trusted").arg(server)
                + (problem.isEmpty() ? QString() : QStringLiteral(" (") + problem + u')'),
            Cause::untrusted);
    }
    default:
        break;
    }
    return UpdateCheckResult::failure(m_currentVersion, reply->errorString());
}

void UpdateChecker::report(const UpdateCheckResult &result)
{
    emit finished(result);
}
