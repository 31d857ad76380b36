#include "app/updates/FeedServer.h"
#include "app/ShellTestSupport.h"
#include "app/UrlSink.h"
#include "support/ShownText.h"

#include "app/updates/Appcast.h"
#include "app/updates/UpdateChecker.h"
#include "app/updates/UpdateResultDialog.h"
#include "app/updates/Updater.h"
#include "app/updates/VersionNumber.h"
#include "platform/PreferencesStore.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QNetworkInterface>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

UpdateChecker::Options loopbackOptions()
{
    UpdateChecker::Options options;
    options.allowLoopbackHttp = true;
    options.transferTimeout = std::chrono::milliseconds(1000);
    return options;
}

UpdateCheckResult runCheck(UpdateChecker &checker, const QUrl &feed, const QString &version)
{
    QSignalSpy spy(&checker, &UpdateChecker::finished);
    checker.check(feed, version);
    if (!spy.wait(10000))
        return UpdateCheckResult::failure(version, QStringLiteral("test: no result"));
    return spy.first().first().value<UpdateCheckResult>();
}

// An address of this machine that is not a loopback one; TEST-NET-1 when there is none
// (nothing answers there, so a connection attempt would only hang).
QByteArray nonLoopbackAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString().toLatin1();
    return "192.0.2.1";
}

} // namespace

Q_DECLARE_METATYPE(UpdateCheckResult)
Q_DECLARE_METATYPE(FeedServer::Response)

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<UpdateCheckResult>(); }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "1.2.3" << "1.2.3" << 0;
        QTest::newRow("missing segment is 0") << "1.0" << "1" << 0;
        QTest::newRow("numbers, not text") << "1.10" << "1.9" << 1;
        QTest::newRow("older") << "0.9.9" << "1.0" << -1;
        QTest::newRow("leading zeros") << "1.02" << "1.2" << 0;
        QTest::newRow("longer than 64 bits") << "1.99999999999999999999999" << "1.99999999999999999999998" << 1;
        QTest::newRow("letters after the number") << "2b" << "2" << 0;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(VersionNumber::compare(a, b), order);
        QCOMPARE(VersionNumber::compare(b, a), -order);
    }

    void appcastItems_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("link");

        QTest::newRow("newest of several, any order") << appcast({"1.2", "1.10", "1.9"}) << "1.10" << "1.10"
                                                      << "https://quorvantile.example/releases/1.10";
        QTest::newRow("versions on the enclosure")
            << QByteArray("<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
                          "<link>https://q.example/2</link><enclosure url=\"https://q.example/q.tar\" "
                          "sparkle:version=\"200\" sparkle:shortVersionString=\"2.0\"/></item></channel></rss>")
            << "200" << "2.0" << "https://q.example/2";
        QTest::newRow("items without a version are skipped")
            << QByteArray("<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
                          "<item><title>news</title></item><item><sparkle:version>3</sparkle:version></item>"
                          "</channel></rss>")
            << "3" << "3" << "";
        QTest::newRow("malformed") << QByteArray("<rss><channel><item>") << "" << "" << "";
        QTest::newRow("not a feed") << QByteArray("<html><body>hello</body></html>") << "" << "" << "";
        QTest::newRow("no version at all") << QByteArray("<rss><channel><item/></channel></rss>") << "" << "" << "";
    }

    void appcastItems()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QFETCH(QString, link);
        QString error;
        const std::optional<Appcast::Item> item = Appcast::newestItem(feed, &error);
        QCOMPARE(bool(item), !version.isEmpty());
        if (!item) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(item->version, version);
        QCOMPARE(item->displayVersion(), shown);
        QCOMPARE(item->link.toString(), link);
    }

    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withTestOption");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://updates.example/feed.xml" << false << true;
        QTest::newRow("http") << "http://updates.example/feed.xml" << true << false;
        QTest::newRow("http loopback without the option") << "http://127.0.0.1:8080/feed" << false << false;
        QTest::newRow("http loopback with the option") << "http://127.0.0.1:8080/feed" << true << true;
        QTest::newRow("http ::1 with the option") << "http://[::1]:8080/feed" << true << true;
        QTest::newRow("http localhost with the option") << "http://localhost/feed" << true << true;
        QTest::newRow("a name that starts like loopback") << "http://127.0.0.1.example/feed" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("user info") << "https://user:secret@updates.example/feed" << false << false;
        QTest::newRow("no host") << "https:///feed" << false << false;
    }

    void allowedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, withTestOption);
        QFETCH(bool, allowed);
        QCOMPARE(UpdateChecker::isAllowedUrl(QUrl(url), withTestOption), allowed);
    }

    void checker_data()
    {
        QTest::addColumn<FeedServer::Response>("response");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        using Kind = UpdateCheckResult::Kind;
        QTest::newRow("newer") << FeedServer::ok(appcast({"1.0", "1.4.2"})) << int(Kind::updateAvailable)
                               << QStringLiteral("Quorvantile 1.4.2 is available (you have 1.4.1).");
        QTest::newRow("same") << FeedServer::ok(appcast({"1.4.1"})) << int(Kind::upToDate)
                              << QStringLiteral("You're up to date.");
        QTest::newRow("older") << FeedServer::ok(appcast({"1.3"})) << int(Kind::upToDate)
                               << QStringLiteral("You're up to date.");
        QTest::newRow("malformed XML") << FeedServer::ok("<rss><channel><item><sparkle:version>") << int(Kind::failed)
                                       << QStringLiteral("Couldn\u2019t check for updates: the update feed can\u2019t be read: it is not valid XML.");
        QTest::newRow("404") << FeedServer::status(404, "Not Found") << int(Kind::failed)
                             << QStringLiteral("Couldn\u2019t check for updates: the server answered with error 404 (Not Found).");
        const QByteArray big(2 * 1024 * 1024, 'x');
        QTest::newRow("2 MiB announced") << FeedServer::ok(big) << int(Kind::failed)
                                         << QStringLiteral("Couldn\u2019t check for updates: the server\u2019s answer is larger than the 1 MiB an update feed may be.");
        QTest::newRow("2 MiB unannounced") << FeedServer::Response{"HTTP/1.1 200 OK\r\nConnection: close", big}
                                           << int(Kind::failed)
                                           << QStringLiteral("Couldn\u2019t check for updates: the server\u2019s answer is larger than the 1 MiB an update feed may be.");
        QTest::newRow("headers, then silence")
            << FeedServer::Response{"HTTP/1.1 200 OK\r\nContent-Length: 500", {}, true} << int(Kind::failed)
            << QStringLiteral("Couldn\u2019t check for updates: the server did not answer within 1 second.");
    }

    void checker()
    {
        QFETCH(FeedServer::Response, response);
        QFETCH(int, kind);
        QFETCH(QString, message);

        FeedServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.responses.insert("/feed.xml", response);
        UpdateChecker checker(loopbackOptions());
        const UpdateCheckResult result = runCheck(checker, QUrl(QString::fromLatin1(server.url("/feed.xml"))),
                                                  QStringLiteral("1.4.1"));
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.message(), message);
        if (result.kind == UpdateCheckResult::Kind::updateAvailable)
            QCOMPARE(result.link, QUrl("https://quorvantile.example/releases/1.4.2"));
        QCOMPARE(server.requestedPaths, QList<QByteArray>{"/feed.xml"});
    }

    // Redirects are checked by the same rule as the first address: one that stays on the
    // loopback host is followed; one to plain http elsewhere is refused before any
    // connection is made to it.
    void redirects()
    {
        FeedServer server;
        QVERIFY(server.listen(QHostAddress::Any));
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"2.0"})));
        server.responses.insert("/moved", FeedServer::redirect("/feed.xml"));
        server.responses.insert("/away", FeedServer::redirect("http://" + nonLoopbackAddress() + ":" +
                                                              QByteArray::number(server.serverPort()) + "/feed.xml"));
        UpdateChecker checker(loopbackOptions());

        UpdateCheckResult result = runCheck(checker, QUrl(QString::fromLatin1(server.url("/moved"))), "1.0");
        QCOMPARE(result.kind, UpdateCheckResult::Kind::updateAvailable);
        QCOMPARE(server.requestedPaths, (QList<QByteArray>{"/moved", "/feed.xml"}));

        server.requestedPaths.clear();
        const int before = server.connections;
        result = runCheck(checker, QUrl(QString::fromLatin1(server.url("/away"))), "1.0");
        QCOMPARE(result.kind, UpdateCheckResult::Kind::failed);
        QVERIFY2(result.message().contains(QStringLiteral("not a secure (https) address")), qPrintable(result.message()));
        QTest::qWait(200);
        QCOMPARE(server.requestedPaths, QList<QByteArray>{"/away"});
        // The request for /away may reuse the connection of the first check (keep-alive),
        // so it opens at most one; none is opened to the address it was sent on to.
        QVERIFY(server.connections <= before + 1);
    }

    // Plain http is refused without the test option, before anything is sent.
    void plainHttpNeedsTheTestOption()
    {
        FeedServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"2.0"})));
        UpdateChecker checker;
        const UpdateCheckResult result = runCheck(checker, QUrl(QString::fromLatin1(server.url("/feed.xml"))), "1.0");
        QCOMPARE(result.kind, UpdateCheckResult::Kind::failed);
        QTest::qWait(100);
        QCOMPARE(server.connections, 0);
    }

    // HTTPS with a certificate the checker trusts works; the same server is refused when
    // its self-signed certificate is not trusted.
    void httpsWithSelfSignedCertificate()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend");
        QTemporaryDir dir;
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
                       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForStarted())
            QSKIP("openssl is not installed");
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));

        FeedServer server;
        server.certificate = QSslCertificate(certFile.readAll());
        server.key = QSslKey(keyFile.readAll(), QSsl::Rsa);
        QVERIFY(!server.certificate.isNull() && !server.key.isNull());
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"3.1"})));
        const QUrl feed(QString::fromLatin1(server.url("/feed.xml")));

        UpdateChecker untrusting;
        UpdateCheckResult result = runCheck(untrusting, feed, "3.0");
        QCOMPARE(result.kind, UpdateCheckResult::Kind::failed);
        QVERIFY(server.requestedPaths.isEmpty());
        // It says why, and that waiting will not mend it.
        QCOMPARE(result.message(), QStringLiteral("Couldn\u2019t check for updates: the update server \u201C127.0.0.1:")
                                       + QString::number(server.serverPort())
                                       + QStringLiteral("\u201D has a certificate that can\u2019t be trusted (it is "
                                                        "self-signed)."));
        QVERIFY2(!result.detail().contains(QStringLiteral("Try again later")), qPrintable(result.detail()));
        QVERIFY(result.detail().contains(QStringLiteral("could not prove that it is the update server")));
        {
            UpdateResultDialog dialog;
            dialog.showResult(result, false, true);
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            saveShot(&dialog, QStringLiteral("update-untrusted"));
        }

        UpdateChecker::Options options;
        options.extraCaCertificates = {server.certificate};
        UpdateChecker trusting(options);
        result = runCheck(trusting, feed, "3.0");
        QCOMPARE(result.kind, UpdateCheckResult::Kind::updateAvailable);
        QCOMPARE(result.message(), QStringLiteral("Quorvantile 3.1 is available (you have 3.0)."));
    }

    // Nothing listens at the feed's address: the check says the server refused the
    // connection, not that it may work later.
    void aRefusedConnectionSaysSo()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        UpdateChecker checker(loopbackOptions());
        const UpdateCheckResult result =
            runCheck(checker, QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(port)), QStringLiteral("1.0"));
        QCOMPARE(result.kind, UpdateCheckResult::Kind::failed);
        QCOMPARE(result.message(), QStringLiteral("Couldn\u2019t check for updates: the update server \u201C127.0.0.1:%1"
                                                  "\u201D refused the connection.")
                                       .arg(port));
        QCOMPARE(result.detail(), QStringLiteral("Nothing was downloaded or changed. The server may be down, or a "
                                                 "firewall may block it; check the update address."));
        UpdateResultDialog dialog;
        dialog.showResult(result, false, true);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.detailLabel()->height() >= dialog.detailLabel()->heightForWidth(dialog.detailLabel()->width()));
        saveShot(&dialog, QStringLiteral("update-refused"));
    }

    // What the feed and the server say is shown as it stands: markup in a version or in a
    // server's reason is text, not links and pictures. (The notes of a release are not
    // shown at all: the release's page tells what changed.)
    void outsideTextShowsAsItStands_data()
    {
        QTest::addColumn<FeedServer::Response>("response");
        QTest::addColumn<QString>("message");
        const QByteArray markup = "<img src=\"https://tracker.example/p.png\"><a href=\"https://evil.example\">9.0</a>";
        QByteArray escaped = markup;
        escaped.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        const QByteArray feed =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
            "<item><title>&lt;h1&gt;Big&lt;/h1&gt;</title><link>https://quorvantile.example/9.0</link>"
            "<description><![CDATA[<h1>New</h1><a href=\"https://evil.example\">get it</a>]]></description>"
            "<sparkle:version>9.0</sparkle:version><sparkle:shortVersionString>" + escaped +
            "</sparkle:shortVersionString></item></channel></rss>";
        QTest::newRow("version") << FeedServer::ok(feed)
                                 << QStringLiteral("Quorvantile ") + QString::fromUtf8(markup)
                                        + QStringLiteral(" is available (you have 1.0).");
        QTest::newRow("reason phrase") << FeedServer::status(500, "<b>Down</b> <a href=https://evil.example>see</a>")
                                       << QStringLiteral("Couldn\u2019t check for updates: the server answered with "
                                                         "error 500 (<b>Down</b> <a href=https://evil.example>see</a>).");
    }
    void outsideTextShowsAsItStands()
    {
        QFETCH(FeedServer::Response, response);
        QFETCH(QString, message);
        FeedServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.responses.insert("/feed.xml", response);
        UpdateChecker checker(loopbackOptions());
        const UpdateCheckResult result =
            runCheck(checker, QUrl(QString::fromLatin1(server.url("/feed.xml"))), QStringLiteral("1.0"));
        QCOMPARE(result.message(), message);

        UpdateResultDialog dialog;
        dialog.showResult(result, false, true);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QLabel *label : {dialog.messageLabel(), dialog.detailLabel()})
            QCOMPARE(shownText(label), label->text());
        QCOMPARE(shownText(dialog.messageLabel()), message);
        saveShot(&dialog, QStringLiteral("update-outside-text-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // The wrapper: can check before start; start once; checks in the background only with
    // consent and at most once a day; a user's check always answers.
    void updaterWrapper()
    {
        FeedServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"9.0"})));
        auto store = std::make_shared<PreferencesStore>();
        store->setValue(Updater::feedUrlKey, QString::fromLatin1(server.url("/feed.xml")));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

        QDateTime now = QDateTime(QDate(2026, 11, 19), QTime(12, 0), Qt::UTC);
        QList<UpdateCheckResult> shown;
        Updater updater(store, loopbackOptions());
        updater.setClock([&now] { return now; });
        updater.setPresenter([&shown](const UpdateCheckResult &result) { shown.append(result); });
        QSignalSpy canCheck(&updater, &Updater::canCheckForUpdatesChanged);
        QSignalSpy finished(&updater, &Updater::checkFinished);

        // No consent: start schedules nothing.
        QVERIFY(updater.canCheckForUpdates());
        updater.start();
        updater.start();
        QTest::qWait(150);
        QCOMPARE(server.connections, 0);
        QVERIFY(!store->contains(Updater::lastCheckKey));

        // A user's check: shown at once as under way, disabled while it runs, its result
        // shown when done, even without news.
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"1.0"})));
        updater.checkForUpdates();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, UpdateCheckResult::Kind::checking);
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates(); // ignored while one runs
        QVERIFY(finished.wait(5000));
        QVERIFY(updater.canCheckForUpdates());
        QCOMPARE(canCheck.size(), 2);
        QCOMPARE(canCheck.at(0).first().toBool(), false);
        QCOMPARE(canCheck.at(1).first().toBool(), true);
        QCOMPARE(server.requestedPaths.size(), 1);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().kind, UpdateCheckResult::Kind::upToDate);
        QCOMPARE(store->value(Updater::lastCheckKey).toDateTime(), now);

        // Consent given an hour later: the day since the last check has not passed.
        now = now.addSecs(3600);
        updater.setAutomaticChecks(true);
        QVERIFY(store->value(Updater::automaticChecksKey).toBool());
        QTest::qWait(150);
        QCOMPARE(server.requestedPaths.size(), 1);

        // A day later (a new launch): one check in the background, shown because it finds
        // a newer version.
        now = now.addDays(1);
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"9.0"})));
        Updater nextLaunch(store, loopbackOptions());
        nextLaunch.setClock([&now] { return now; });
        QList<UpdateCheckResult> shownNext;
        nextLaunch.setPresenter([&shownNext](const UpdateCheckResult &result) { shownNext.append(result); });
        QSignalSpy nextFinished(&nextLaunch, &Updater::checkFinished);
        nextLaunch.start();
        QVERIFY(nextFinished.wait(5000));
        QCOMPARE(server.requestedPaths.size(), 2);
        QCOMPARE(shownNext.size(), 1);
        QCOMPARE(shownNext.first().kind, UpdateCheckResult::Kind::updateAvailable);

        // A background check that finds nothing new says nothing.
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"1.0"})));
        now = now.addDays(2);
        Updater quiet(store, loopbackOptions());
        quiet.setClock([&now] { return now; });
        QList<UpdateCheckResult> shownQuiet;
        quiet.setPresenter([&shownQuiet](const UpdateCheckResult &result) { shownQuiet.append(result); });
        QSignalSpy quietFinished(&quiet, &Updater::checkFinished);
        quiet.start();
        QVERIFY(quietFinished.wait(5000));
        QVERIFY(shownQuiet.isEmpty());
    }

    // Without a feed address the answer is that the package manager brings updates, and
    // nothing touches the network, even with consent.
    void noFeedMeansPackageManager()
    {
        auto store = std::make_shared<PreferencesStore>();
        store->setValue(Updater::feedUrlKey, QString());
        store->setValue(Updater::automaticChecksKey, true);
        Updater updater(store, loopbackOptions());
        QList<UpdateCheckResult> shown;
        updater.setPresenter([&shown](const UpdateCheckResult &result) { shown.append(result); });
        QSignalSpy canCheck(&updater, &Updater::canCheckForUpdatesChanged);
        updater.start();
        QTest::qWait(50);
        QVERIFY(shown.isEmpty());
        updater.checkForUpdates();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, UpdateCheckResult::Kind::notConfigured);
        QCOMPARE(shown.first().message(), QStringLiteral("Updates for Quorvantile come from your package manager."));
        QVERIFY(canCheck.isEmpty());
        QVERIFY(!store->contains(Updater::lastCheckKey));
    }

    // "Check for Updates…" shows from the first moment that it works: the window opens
    // at once with a moving bar and Cancel, and turns into the result when the server
    // answers. Cancel gives the check up: nothing of it is shown later.
    void aCheckShowsAtOnceThatItIsUnderWay()
    {
        FeedServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        server.responses.insert("/slow", FeedServer::Response{"HTTP/1.1 200 OK\r\nContent-Length: 500", {}, true});
        server.responses.insert("/feed.xml", FeedServer::ok(appcast({"1.0"})));
        auto store = std::make_shared<PreferencesStore>();
        store->setValue(Updater::feedUrlKey, QString::fromLatin1(server.url("/slow")));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        UpdateChecker::Options options = loopbackOptions();
        options.transferTimeout = std::chrono::milliseconds(1500);
        Updater updater(store, options);
        QSignalSpy finished(&updater, &Updater::checkFinished);

        updater.checkForUpdates();
        auto *dialog = qobject_cast<UpdateResultDialog *>(updater.resultDialog());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("Checking for updates\u2026"));
        QVERIFY(dialog->progressBar()->isVisible());
        QCOMPARE(dialog->closeButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(!dialog->openPageButton()->isVisible());
        saveShot(dialog, QStringLiteral("update-checking"));

        dialog->closeButton()->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(updater.canCheckForUpdates());
        QTest::qWait(2000); // past the transfer's time limit
        QVERIFY(finished.isEmpty());
        QVERIFY(!dialog->isVisible());

        store->setValue(Updater::feedUrlKey, QString::fromLatin1(server.url("/feed.xml")));
        updater.checkForUpdates();
        QVERIFY(dialog->isVisible());
        QVERIFY(finished.wait(5000));
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("You're up to date."));
        QVERIFY(!dialog->progressBar()->isVisible());
        QCOMPARE(dialog->closeButton()->text(), QStringLiteral("OK"));
    }

    // The result window in its states: the page button only for a newer version with an
    // https page, which it hands to the desktop; the checkbox stores the consent.
    void resultDialog()
    {
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
        auto store = std::make_shared<PreferencesStore>();
        store->setValue(Updater::feedUrlKey, QStringLiteral("https://updates.quorvantile.example/appcast.xml"));
        Updater updater(store);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

        struct Case
        {
            QString shot;
            UpdateCheckResult result;
            bool offersPage;
        };
        const QList<Case> cases = {
            {"update-up-to-date", UpdateCheckResult::upToDate("1.0", "1.0"), false},
            {"update-available", UpdateCheckResult::updateAvailable("1.0", "1.1", QUrl("https://quorvantile.example/1.1")), true},
            {"update-failed", UpdateCheckResult::failure("1.0", "the server answered with error 404 (Not Found)"), false},
            {"update-package-manager", UpdateCheckResult::notConfigured("1.0"), false},
        };
        UpdateResultDialog dialog;
        QObject::connect(&dialog, &UpdateResultDialog::automaticChecksToggled, &updater, &Updater::setAutomaticChecks);
        for (const Case &c : cases) {
            dialog.showResult(c.result, updater.automaticChecks(), c.result.kind != UpdateCheckResult::Kind::notConfigured);
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(dialog.messageLabel()->text(), c.result.message());
            QCOMPARE(dialog.openPageButton()->isVisible(), c.offersPage);
            QCOMPARE(dialog.automaticChecksBox()->isVisible(), c.result.kind != UpdateCheckResult::Kind::notConfigured);
            QVERIFY(dialog.messageLabel()->height() >= dialog.messageLabel()->heightForWidth(dialog.messageLabel()->width()));
            QVERIFY(dialog.detailLabel()->height() >= dialog.detailLabel()->heightForWidth(dialog.detailLabel()->width()));
            saveShot(&dialog, c.shot);
        }

        // The page of a newer version goes to the browser.
        dialog.showResult(cases[1].result, false, true);
        dialog.openPageButton()->click();
        QCOMPARE(sink.urls, QList<QUrl>{QUrl("https://quorvantile.example/1.1")});
        QVERIFY(!dialog.isVisible());

        // A plain http page is not offered.
        const UpdateCheckResult insecure = UpdateCheckResult::updateAvailable("1.0", "1.1", QUrl("http://quorvantile.example/1.1"));
        QVERIFY(insecure.link.isEmpty());
        dialog.showResult(insecure, false, true);
        QVERIFY(!dialog.openPageButton()->isVisible());

        dialog.automaticChecksBox()->click();
        QVERIFY(updater.automaticChecks());
        dialog.automaticChecksBox()->click();
        QVERIFY(!updater.automaticChecks());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
