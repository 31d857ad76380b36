#pragma once

#include "UpdateCheckResult.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

// Fetches the update feed and compares its newest version with ours. It only reads the
// feed: nothing is downloaded or run.
//
// The feed is outside input, fetched over the network, so:
//   - only https addresses are fetched (plain http only to a loopback host, and only when
//     the options allow it, which only tests do); every redirect is checked by the same
//     rule before it is followed;
//   - the answer is limited to 1 MiB, by its announced length and while it is read;
//   - a transfer that stays silent for 30 seconds is given up.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Allows plain http to 127.0.0.0/8, ::1 or "localhost". For tests only.
        bool allowLoopbackHttp = false;
        std::chrono::milliseconds transferTimeout{30000};
        qint64 maxBodySize = 1024 * 1024;
        // Certificates trusted beside the system's. For tests only.
        QList<QSslCertificate> extraCaCertificates;
    };

    explicit UpdateChecker(QObject *parent = nullptr);
    explicit UpdateChecker(Options options, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // Whether the address may be fetched under the rule above.
    static bool isAllowedUrl(const QUrl &url, bool allowLoopbackHttp);

    // Starts a check of the feed; finished() follows once, also for a refused address.
    // A check already running is cancelled first (it reports nothing).
    void check(const QUrl &feed, const QString &currentVersion);
    bool isRunning() const { return m_reply != nullptr; }
    // Stops the check that runs; it reports nothing.
    void cancel();

signals:
    void finished(const UpdateCheckResult &result);

private:
    void onRedirected(const QUrl &url);
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void stop(const QString &reason);
    // The result of a transfer that ended in a network error.
    UpdateCheckResult connectionFailure(QNetworkReply *reply) const;
    void report(const UpdateCheckResult &result);

    Options m_options;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_currentVersion;
    QByteArray m_body;
    QString m_stopReason; // set when this checker aborted the transfer itself
    QList<QSslError> m_sslErrors; // why the server's certificate was refused
    quint64 m_generation = 0; // counts checks and cancels: a late report of an older one is dropped
};
