#include "ai/FreezingServerScript.h"
#include "support/NamingController.h"
#include "support/ScriptedModelServer.h"

#include "ai/LocalModelServices.h"
#include "model/AINaming.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "session/TimerScheduler.h"
#include "window/files/NoticeTexts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <signal.h>

using Server = ScriptedModelServer;

Q_DECLARE_METATYPE(AIFailure)

namespace {

// The file's number in a naming request's prompt ("Current file name: f07.txt" gives 7),
// -1 when there is none.
int fileNumber(const Server::Request &request)
{
    const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
        return -1;
    const QString prompt = QString::fromStdString(body["messages"][1]["content"].get<std::string>());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Current file name: f(\\d+)\\.txt\\n")).match(prompt);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList newNamesOf(const RenamePreviewViewModel &model)
{
    QStringList names;
    for (const RenameRow &row : model.rows())
        names.append(row.newName);
    names.sort();
    return names;
}

// Invoices f01.txt ... in a folder of their own, and the cache of generated names beside
// them (the application's folder for it is under here).
struct InvoiceFiles
{
    QTemporaryDir dir;

    explicit InvoiceFiles(int count)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        QDir().mkpath(folder());
        for (int i = 1; i <= count; ++i) {
            QFile file(filePath(i));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write a test file");
            file.write(QStringLiteral("INVOICE %1\nAcme Corporation\nTotal due: %1.00 EUR\n").arg(4400 + i).toUtf8());
        }
    }
    QString folder() const { return dir.filePath("invoices"); }
    QString filePath(int i) const { return folder() + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')); }
    QUrl url() const { return QUrl::fromLocalFile(folder()); }
};

// The services of a model server not started yet on the port (or not answering there),
// once their first probe has found so.
std::shared_ptr<LocalModelServices> servicesBeforeTheServer(quint16 port,
                                                            const std::function<void(ModelSettings &)> &adjust)
{
    ModelSettings settings = ModelSettings::forEndpoint(Server::endpointOf(port));
    settings.model = QStringLiteral("test-model");
    adjust(settings);
    auto ai = LocalModelServices::makeShared(settings);
    QSignalSpy probed(ai->client().get(), &LocalModelClient::probed);
    if (!probed.wait(10'000))
        qWarning() << "the probe did not answer";
    return ai;
}

// Ten invoices in a folder, a one-slot model server that names them and a controller that
// names them by content on its own threads, through the application's services.
struct Invoices
{
    InvoiceFiles files;
    Server server;
    std::shared_ptr<LocalModelServices> ai;
    std::unique_ptr<RenamePreviewViewModel> model;

    int count = 10;

    explicit Invoices(Server::Handler chat, int count = 10, const std::function<void(ModelSettings &)> &adjust = {},
                      const std::function<void(Server &)> &prepare = {})
        : files(count), count(count)
    {
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", std::move(chat));
        if (prepare)
            prepare(server);
        ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
        settings.model = QStringLiteral("test-model");
        if (adjust)
            adjust(settings);
        ai = LocalModelServices::makeShared(settings);
        QSignalSpy probed(ai->client().get(), &LocalModelClient::probed);
        if (!probed.wait(10'000))
            qWarning() << "the probe did not answer";
        makeController();
    }

    void makeController() { model = namingController(ai); }

    QString filePath(int i) const { return files.filePath(i); }
    void addFiles() { model->addFiles({files.url()}); }

    bool allNamed() const
    {
        const QList<FileItem> &items = model->session().items;
        return items.size() == count && !model->isAINamingActive()
               && std::all_of(items.cbegin(), items.cend(), [](const FileItem &item) { return item.aiName.has_value(); });
    }
    QStringList newNames() const { return newNamesOf(*model); }
    QList<Server::Request> chats() const
    {
        QList<Server::Request> chats;
        for (const Server::Request &request : server.requests()) {
            if (request.path == "/v1/chat/completions")
                chats.append(request);
        }
        return chats;
    }
    QJsonObject storedNames() const
    {
        QFile file(files.dir.filePath("data/Quorvantile/ai-names.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

// What the notice under the list says of files that keep their names, and its button.
QPair<QString, QString> failureNotice(const RenamePreviewViewModel &model)
{
    for (const NoticeText &notice : noticeTexts(NoticeInputs::of(model))) {
        if (notice.kind == NoticeText::Kind::aiFailed)
            return {notice.message, notice.control};
    }
    return {};
}

// The model server of scriptFreezingServer, which can be frozen and thawed: either hung
// within this process (it accepts connections and answers nothing), or a process of its
// own that is stopped with SIGSTOP and continued with SIGCONT.
class FreezingServer
{
public:
    enum class Kind { hangs, stopped };

    explicit FreezingServer(Kind kind)
    {
        if (kind == Kind::stopped) {
            m_process.setProgram(QStringLiteral(QV_MODEL_SERVER_PROCESS));
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start();
            if (m_process.waitForStarted(10'000) && m_process.waitForReadyRead(10'000))
                m_port = quint16(m_process.readLine().trimmed().toUInt());
            return;
        }
        m_server = std::make_unique<Server>();
        m_port = m_server->port();
        scriptFreezingServer(*m_server);
    }

    ~FreezingServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(10'000);
        }
    }

    QString endpoint() const { return Server::endpointOf(m_port); }
    bool isListening() const { return m_port != 0; }

    // Chat requests the server has taken so far.
    int chats()
    {
        if (m_server)
            return int(m_server->chats().size());
        while (m_process.canReadLine()) {
            if (m_process.readLine().trimmed() == "chat")
                ++m_chats;
        }
        return m_chats;
    }

    bool setFrozen(bool frozen)
    {
        if (m_server) {
            m_server->setFrozen(frozen);
            return true;
        }
        return ::kill(pid_t(m_process.processId()), frozen ? SIGSTOP : SIGCONT) == 0;
    }

private:
    std::unique_ptr<Server> m_server;
    QProcess m_process;
    quint16 m_port = 0;
    int m_chats = 0;
};

} // namespace

Q_DECLARE_METATYPE(FreezingServer::Kind)

class TestNamingByContent : public QObject
{
    Q_OBJECT

private slots:
    // Ten text files named through the model server: three requests open at once, each
    // with the file's own text; a file the server fails keeps its name and is not cached;
    // the next run takes the others from the cache file and asks for that one only.
    void tenFiles()
    {
        auto failures = std::make_shared<std::atomic_int>(0);
        Invoices n([failures](const Server::Request &request) {
            const int number = fileNumber(request);
            if (number == 7 && failures->fetch_add(1) == 0)
                return Server::status(500, R"({"error":"the model crashed"})");
            Server::Response answer =
                Server::chatAnswer(QStringLiteral(R"({"name":"Acme Invoice %1.txt"})").arg(4400 + number).toUtf8());
            // Slow enough that the requests queue up at the server.
            answer.delayMs = 150;
            return answer;
        });
        n.addFiles();
        QTRY_VERIFY_WITH_TIMEOUT(n.allNamed(), 30'000);

        QCOMPARE(n.chats().size(), 10);
        QCOMPARE(n.server.mostOpen(), 3);
        const QString prompt = QString::fromStdString(
            nlohmann::json::parse(n.chats().first().body.toStdString())["messages"][1]["content"].get<std::string>());
        QVERIFY2(prompt.contains(QRegularExpression(QStringLiteral(
                     "^Current file name: f\\d\\d\\.txt\\nContent snippet:\\nINVOICE 44\\d\\d\\nAcme Corporation\\nTotal due: "))),
                 qPrintable(prompt));
        QStringList expected;
        for (int i = 1; i <= 10; ++i)
            expected.append(i == 7 ? QStringLiteral("f07.txt") : QStringLiteral("Acme Invoice %1.txt").arg(4400 + i));
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(n.newNames(), expected, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(n.storedNames().size(), 9, 10'000);
        QCOMPARE(n.storedNames().value(AINameCache::cacheKey(QUrl::fromLocalFile(n.filePath(1)))).toString(),
                 QStringLiteral("Acme Invoice 4401"));
        QVERIFY(!n.storedNames().contains(AINameCache::cacheKey(QUrl::fromLocalFile(n.filePath(7)))));

        // As after a restart: another controller, whose cache is read from the file.
        n.makeController();
        n.addFiles();
        QTRY_VERIFY_WITH_TIMEOUT(n.allNamed(), 30'000);
        QCOMPARE(n.chats().size(), 11);
        QCOMPARE(fileNumber(n.chats().last()), 7);
        expected.replace(expected.indexOf(QStringLiteral("f07.txt")), QStringLiteral("Acme Invoice 4407.txt"));
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(n.newNames(), expected, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(n.storedNames().size(), 10, 10'000);
    }

    // Nine files against a server that answers one request at a time, each answer taking
    // 22 s of which 15 s reading the prompt, with the 60 s limit: scaled down a hundredfold.
    // Every file gets its name, whether or not the server says it has one slot, and no
    // request is given up (the server keeps working on a request whose answer it does not
    // stream, as llama-server does, so a request given up in error would hold it up).
    void nineFilesOnAOneAtATimeServer_data()
    {
        QTest::addColumn<bool>("slotsReported");
        QTest::newRow("one slot reported") << true;
        QTest::newRow("slots not reported") << false;
    }
    void nineFilesOnAOneAtATimeServer()
    {
        QFETCH(bool, slotsReported);
        Invoices n(
            [](const Server::Request &request) {
                const QByteArray name =
                    QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + fileNumber(request)).toUtf8();
                if (Server::wantsStream(request))
                    return Server::streamedChat(name, 150, 70, 4, 3);
                Server::Response whole = Server::chatAnswer(name);
                whole.delayMs = 220;
                return whole;
            },
            9, [](ModelSettings &settings) { settings.namingTimeout = std::chrono::milliseconds(600); },
            [slotsReported](Server &server) {
                server.setKeepsWorkingWhenAbandoned(true);
                if (slotsReported)
                    server.on("/props", Server::status(200, R"({"total_slots":1})"));
            });
        QCOMPARE(n.ai->client()->serverSlots().has_value(), slotsReported);
        n.addFiles();
        QTRY_VERIFY_WITH_TIMEOUT(n.allNamed(), 60'000);
        QStringList expected;
        for (int i = 1; i <= 9; ++i)
            expected.append(QStringLiteral("Acme Invoice %1.txt").arg(4400 + i));
        QTRY_COMPARE_WITH_TIMEOUT(n.newNames(), expected, 10'000);
        QCOMPARE(n.model->aiNamingFailure(), std::nullopt);
        QCOMPARE(n.server.abandonedCount(), 0);
        QCOMPARE(n.chats().size(), 9);
        if (slotsReported)
            QCOMPARE(n.server.mostOpen(), 1);
    }

    // A server that fails every request leaves the files their names and says so, with
    // how many; Try Again, once it answers, names them.
    void failuresAreToldAndTriedAgain_data()
    {
        QTest::addColumn<Server::Response>("failing");
        QTest::addColumn<AIFailure>("reason");
        QTest::newRow("HTTP 500") << Server::status(500, R"({"error":"boom"})") << AIFailure::serverError;
        QTest::newRow("garbage") << Server::chatAnswer("<html>not a name</html>") << AIFailure::unusableAnswer;
        Server::Response silent = Server::chatAnswer(R"({"name":"Late"})");
        silent.delayMs = 5000;
        QTest::newRow("gives up") << silent << AIFailure::gaveUp;
        QTest::newRow("truncated") << Server::streamedChat("{\"name\":\"Acme", 10, 10, 2).withoutLastPiece()
                                   << AIFailure::gaveUp;
    }
    void failuresAreToldAndTriedAgain()
    {
        QFETCH(Server::Response, failing);
        QFETCH(AIFailure, reason);
        auto fixed = std::make_shared<std::atomic_bool>(false);
        Invoices n(
            [failing, fixed](const Server::Request &request) {
                if (!*fixed)
                    return failing;
                return Server::streamedChat(
                    QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + fileNumber(request)).toUtf8(), 10, 20, 2);
            },
            3, [](ModelSettings &settings) { settings.namingTimeout = std::chrono::milliseconds(500); });
        n.addFiles();
        QTRY_VERIFY_WITH_TIMEOUT(n.allNamed(), 60'000);
        QTRY_COMPARE_WITH_TIMEOUT(n.model->aiNamingFailure(),
                                  std::optional(RenamePreviewViewModel::AINamingFailure{3, reason}), 10'000);
        QCOMPARE(n.newNames(), QStringList({"f01.txt", "f02.txt", "f03.txt"}));

        *fixed = true;
        n.model->retryAINaming();
        QTRY_COMPARE_WITH_TIMEOUT(n.newNames(),
                                  QStringList({"Acme Invoice 4401.txt", "Acme Invoice 4402.txt", "Acme Invoice 4403.txt"}),
                                  30'000);
        QCOMPARE(n.model->aiNamingFailure(), std::nullopt);
    }

    // A server that freezes while files are being named (stopped with SIGSTOP, or hung: it
    // accepts connections and answers nothing) is told under the list within seconds, not
    // after each file has waited out the limit of silence (60 s) in turn; the files keep
    // their names. Once it runs again, Try Again names them.
    void aFrozenServerIsToldWithinSeconds_data()
    {
        QTest::addColumn<FreezingServer::Kind>("kind");
        QTest::newRow("hangs") << FreezingServer::Kind::hangs;
        QTest::newRow("stopped with SIGSTOP") << FreezingServer::Kind::stopped;
    }
    void aFrozenServerIsToldWithinSeconds()
    {
        QFETCH(FreezingServer::Kind, kind);
        InvoiceFiles files(5);
        FreezingServer server(kind);
        QVERIFY(server.isListening());
        ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
        settings.model = QStringLiteral("test-model");
        settings.pollInterval = std::chrono::milliseconds(0);
        // The limit of silence stays the application's; the check of a quiet server comes
        // sooner than its own, with a generous limit for the answer.
        settings.aliveCheckAfter = std::chrono::milliseconds(500);
        settings.aliveCheckTimeout = std::chrono::milliseconds(5'000);
        QCOMPARE(settings.namingTimeout, std::chrono::milliseconds(60'000));
        auto ai = LocalModelServices::makeShared(settings);
        QTRY_VERIFY_WITH_TIMEOUT(ai->isAvailable(), 10'000);
        QCOMPARE(ai->client()->serverSlots(), std::optional<int>(1));
        const std::unique_ptr<RenamePreviewViewModel> controller = namingController(ai);
        RenamePreviewViewModel &model = *controller;
        model.addFiles({files.url()});
        QTRY_COMPARE_WITH_TIMEOUT(server.chats(), 1, 20'000);
        // Working: a sign of life comes every 100 ms, and the other files wait their turn.
        QTest::qWait(700);
        QVERIFY(model.isAINamingActive());
        QCOMPARE(failureNotice(model), (QPair<QString, QString>()));

        QVERIFY(server.setFrozen(true));
        QElapsedTimer sinceTheFreeze;
        sinceTheFreeze.start();
        QTRY_COMPARE_WITH_TIMEOUT(failureNotice(model),
                                  (QPair<QString, QString>(
                                      QStringLiteral("The AI model server stopped responding: 5 files keep their names."),
                                      QStringLiteral("Try Again"))),
                                  30'000);
        QVERIFY2(sinceTheFreeze.elapsed() < 30'000, qPrintable(QString::number(sinceTheFreeze.elapsed())));
        QVERIFY(!model.isAINamingActive());
        QVERIFY(!model.isAIAvailable());
        QCOMPARE(newNamesOf(model), QStringList({"f01.txt", "f02.txt", "f03.txt", "f04.txt", "f05.txt"}));
        // Only the file asked for was sent; those that waited were never put to the server.
        QCOMPARE(server.chats(), 1);

        QVERIFY(server.setFrozen(false));
        model.retryAINaming();
        QTRY_COMPARE_WITH_TIMEOUT(newNamesOf(model),
                                  QStringList({"Acme Invoice 4401.txt", "Acme Invoice 4402.txt", "Acme Invoice 4403.txt",
                                               "Acme Invoice 4404.txt", "Acme Invoice 4405.txt"}),
                                  30'000);
        QTRY_COMPARE_WITH_TIMEOUT(failureNotice(model), (QPair<QString, QString>()), 10'000);
    }

    // "Isn't answering" is believed for a short while only: a server that started since is
    // asked for before naming is refused, without anyone pressing Try Again.
    void anOldFindingIsAskedAgainBeforeNamingIsRefused()
    {
        const quint16 port = Server::unusedPort();
        InvoiceFiles files(3);
        QFile::rename(files.folder() + QStringLiteral("/f03.txt"), files.dir.filePath("f03.txt"));
        const auto ai = servicesBeforeTheServer(port, [](ModelSettings &settings) {
            // Nothing probes by itself: only what naming asks.
            settings.pollInterval = std::chrono::milliseconds(0);
            settings.unansweredTrust = std::chrono::milliseconds(300);
        });
        const std::unique_ptr<RenamePreviewViewModel> controller = namingController(ai);
        RenamePreviewViewModel &model = *controller;
        model.addFiles({files.url()});
        QTRY_COMPARE_WITH_TIMEOUT(failureNotice(model).first,
                                  QStringLiteral("The AI model server isn\u2019t answering: 2 files keep their names."),
                                  10'000);

        Server server(port);
        QVERIFY(server.isListening());
        server.on("/health", Server::status(200));
        server.on(Server::chatPath, [](const Server::Request &request) {
            return Server::streamedChat(
                QStringLiteral(R"({"name":"Acme Invoice %1"})").arg(4400 + fileNumber(request)).toUtf8(), 10, 20, 2);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!ai->isKnownUnavailable(), 10'000);
        // Another file comes in: its preview ends in naming, which asks for the server first.
        model.addFiles({QUrl::fromLocalFile(files.dir.filePath("f03.txt"))});
        QTRY_COMPARE_WITH_TIMEOUT(
            newNamesOf(model),
            QStringList({"Acme Invoice 4401.txt", "Acme Invoice 4402.txt", "Acme Invoice 4403.txt"}), 20'000);
        QCOMPARE(failureNotice(model), (QPair<QString, QString>()));
    }

    // An endpoint refused because it is not on this computer is told as such, naming it;
    // asking again cannot help, so no Try Again is offered.
    void aServerNotOnThisComputerIsToldSo()
    {
        InvoiceFiles files(2);
        const QString endpoint = QStringLiteral("http://192.168.1.20:8080");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
            "Quorvantile: the language-model endpoint \"%1\" is not a loopback address; nothing is sent to it.").arg(endpoint)));
        auto ai = LocalModelServices::makeShared(ModelSettings::forEndpoint(endpoint));
        QTRY_VERIFY_WITH_TIMEOUT(ai->client()->availability() == ModelAvailability::notConfigured, 10'000);
        const std::unique_ptr<RenamePreviewViewModel> controller = namingController(ai);
        RenamePreviewViewModel &model = *controller;
        model.addFiles({files.url()});
        QTRY_COMPARE_WITH_TIMEOUT(model.aiNamingFailure(),
                                  std::optional(RenamePreviewViewModel::AINamingFailure{2, AIFailure::notLocal, endpoint}),
                                  10'000);
        QCOMPARE(failureNotice(model),
                 (QPair<QString, QString>(QStringLiteral("The AI model server \u201Chttp://192.168.1.20:8080\u201D is not on "
                                                         "this computer; nothing is sent to it."),
                                          QString())));
    }

    // With no server running the files keep their names and the reason is told; once a
    // server answers (noticed by the client's own probe), they are named.
    void noServerIsToldThenNamed()
    {
        const quint16 port = Server::unusedPort();
        InvoiceFiles files(2);
        const auto ai = servicesBeforeTheServer(
            port, [](ModelSettings &settings) { settings.pollInterval = std::chrono::milliseconds(300); });
        const std::unique_ptr<RenamePreviewViewModel> controller = namingController(ai);
        RenamePreviewViewModel &model = *controller;
        model.addFiles({files.url()});
        QTRY_COMPARE_WITH_TIMEOUT(model.rows().size(), 2, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(model.aiNamingFailure(),
                                  std::optional(RenamePreviewViewModel::AINamingFailure{2, AIFailure::notAnswering}), 10'000);

        Server server(port);
        QVERIFY(server.isListening());
        server.on("/health", Server::status(200));
        server.on(Server::chatPath, Server::streamedChat(R"({"name":"Named"})", 10, 20, 2));
        QTRY_VERIFY_WITH_TIMEOUT(model.rows().size() == 2 && model.rows().first().newName.startsWith(QStringLiteral("Named")),
                                 20'000);
        QTRY_COMPARE_WITH_TIMEOUT(model.aiNamingFailure(), std::nullopt, 10'000);
    }

    // Stop and Clear List end the requests in flight: the server sees their connections
    // closed, and no further request is sent.
    void stopClosesTheConnections()
    {
        Invoices n([](const Server::Request &) {
            Server::Response answer = Server::chatAnswer(R"({"name":"Too Late"})");
            answer.delayMs = 60'000;
            return answer;
        });
        n.addFiles();
        QTRY_COMPARE_WITH_TIMEOUT(n.chats().size(), 3, 30'000);
        n.model->stopAINaming();
        QTRY_COMPARE_WITH_TIMEOUT(n.server.abandonedCount(), 3, 10'000);
        QCOMPARE(n.model->aiNamingCancelledCount(), 10);

        n.model->resumeAINaming();
        QTRY_COMPARE_WITH_TIMEOUT(n.chats().size(), 6, 30'000);
        n.model->clearFiles();
        QTRY_COMPARE_WITH_TIMEOUT(n.server.abandonedCount(), 6, 10'000);
        QTest::qWait(200);
        QCOMPARE(n.chats().size(), 6);
        QCOMPARE(n.server.mostOpen(), 3);
        QVERIFY(n.storedNames().isEmpty());
    }
};

QTEST_MAIN(TestNamingByContent)
#include "tst_namingbycontent.moc"
