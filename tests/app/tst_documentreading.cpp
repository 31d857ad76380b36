#include "ProgramLaunch.h"

#include "model/AINaming.h"
#include "model/RenameAction.h"
#include "model/RenamerStorage.h"
#include "platform/PreferencesStore.h"
#include "support/ReaderProcesses.h"
#include "support/ScriptedModelServer.h"
#include "support/TestPdf.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <nlohmann/json.hpp>

namespace {

// The program's preferences in the home: one renamer, which names files by content.
void storeNamingRenamer(const Home &home)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = {FormatToken::metadata(AINaming::tokenName())};
    PreferencesStore store(home.dir.filePath(QStringLiteral("config/Quorvantile/preferences.plist")));
    LegacyStore::saveRenamers({{QStringLiteral("By Content"), QStringLiteral("by-content"), {action}}}, store);
    store.flush();
}

// The user message of every chat request the server received.
QStringList prompts(const ScriptedModelServer &server)
{
    QStringList result;
    for (const ScriptedModelServer::Request &request : server.chats()) {
        const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (body.is_object() && body["messages"].is_array() && body["messages"].size() > 1 &&
            body["messages"][1]["content"].is_string())
            result.append(QString::fromStdString(body["messages"][1]["content"].get<std::string>()));
    }
    return result;
}

} // namespace

// The program reading documents for naming by content, as a user runs it: a PDF that
// would keep a reader busy for minutes does not keep the program from ending, and an
// installed copy recognises text in pictures with the helper it installed.
class TestDocumentReading : public QObject
{
    Q_OBJECT

private slots:
    // SIGTERM (as at logout; Ctrl+Q and closing the window quit the same way) ends the
    // program within a few seconds while it reads such a PDF, and no reader is left.
    void terminatingWhileAPdfIsReadEndsSoon()
    {
        Home home;
        storeNamingRenamer(home);
        const QString pdf = home.files + QStringLiteral("/heavy.pdf");
        writeHeavyPdf(pdf, 1'000'000);
        ScriptedModelServer server;
        server.on("/health", ScriptedModelServer::status(200));
        server.on("/v1/models", ScriptedModelServer::status(200, R"({"data":[{"id":"test-model"}]})"));
        Launch launch(home, {pdf}, {QStringLiteral("QUORVANTILE_MODEL_ENDPOINT=") + server.endpoint()});
        QVERIFY(launch.process.waitForStarted());
        const qint64 pid = launch.process.processId();
        // Once the document is being read: by its helper, or (read in the program itself)
        // when the helper has not come after a while.
        QDeadlineTimer reading(30'000);
        while (!reading.hasExpired() && runningReaders(pid) == 0 && launch.process.state() == QProcess::Running)
            QTest::qWait(50);
        QTest::qWait(500);
        QCOMPARE(launch.process.state(), QProcess::Running);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(pid), SIGTERM);
        const int status = launch.finish(15'000);
        QVERIFY2(status == 0, qPrintable(QStringLiteral("status %1 after %2 ms").arg(status).arg(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(runningReaders(pid), 0, 5'000);
    }

    // `cmake --install` puts the reading helper in the prefix's libexec folder; the
    // installed program finds it from its own place, with the build tree out of its
    // reach (hidden under an empty file system in a mount namespace of its own), and the
    // text of a scanned picture reaches the model.
    void anInstalledCopyRecognisesText()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(QV_CMAKE_COMMAND), {"--install", QStringLiteral(QV_BUILD_DIR), "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(300'000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QString helper = prefix.filePath(QStringLiteral("libexec/quorvantile/quorvantile-reader"));
        QVERIFY(QFileInfo(helper).isExecutable());

        Home home;
        storeNamingRenamer(home);
        QImage scan(1200, 400, QImage::Format_RGB32);
        scan.fill(Qt::white);
        {
            QPainter painter(&scan);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(90);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(scan.rect(), Qt::AlignCenter, QStringLiteral("INVOICE 4471"));
        }
        const QString picture = home.files + QStringLiteral("/scan.png");
        QVERIFY(scan.save(picture));

        ScriptedModelServer server;
        server.on("/health", ScriptedModelServer::status(200));
        server.on("/v1/models", ScriptedModelServer::status(200, R"({"data":[{"id":"test-model"}]})"));
        server.on(ScriptedModelServer::chatPath, ScriptedModelServer::chatAnswer(R"({"name":"Acme Invoice 4471"})"));
        // Hides the build tree from the program: a mount namespace of its own, in which an
        // empty file system covers it.
        const QString script = QStringLiteral("mount -t tmpfs none \"$1\" && shift && exec \"$@\"");
        Launch launch(home,
                      {"--mount", "--propagation", "private", "--", "sh", "-c", script, "sh", QStringLiteral(QV_BUILD_DIR),
                       prefix.filePath(QStringLiteral("bin/quorvantile")), picture},
                      {QStringLiteral("QUORVANTILE_MODEL_ENDPOINT=") + server.endpoint()}, QStringLiteral("unshare"));
        QDeadlineTimer deadline(180'000);
        while (!deadline.hasExpired() && launch.process.state() != QProcess::NotRunning && server.chats().isEmpty())
            QTest::qWait(100);
        if (launch.process.state() == QProcess::NotRunning && server.chats().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no mount namespace here: ") + QString::fromLocal8Bit(launch.error())));
        const QStringList asked = prompts(server);
        QByteArray seen;
        for (const QByteArray &path : server.paths())
            seen += path + ' ';
        QVERIFY2(!asked.isEmpty(), (seen + launch.error()).constData());
        QVERIFY2(asked.first().contains(QStringLiteral("Content snippet:\nINVOICE 4471")), qPrintable(asked.first()));
        QCOMPARE(launch.terminate(), 0);
    }
};

QTEST_MAIN(TestDocumentReading)
#include "tst_documentreading.moc"
