#include "support/ScriptedModelServer.h"

#include "ai/ChatCompletion.h"
#include "ai/GenerationSchema.h"
#include "ai/LocalModelClient.h"
#include "platform/PreferencesStore.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace std::chrono_literals;
using Kind = ModelError::Kind;
using Server = ScriptedModelServer;

Q_DECLARE_METATYPE(ModelAvailability)
Q_DECLARE_METATYPE(Kind)

using Routes = QList<QPair<QByteArray, ScriptedModelServer::Response>>;

namespace {

// A small request like a naming request: greedy, short answer.
ChatRequest namingRequest(const QString &prompt = QStringLiteral("Current file name: scan 12.pdf"))
{
    ChatRequest request;
    request.instructions = QStringLiteral("You name files.\nAnswer briefly.");
    request.schemaName = QStringLiteral("GeneratedName");
    request.schema = GenerationSchema::record({{"name", GenerationSchema::text("A short name — no extension.")}});
    request.prompt = prompt;
    request.options = ChatOptions::greedy(200);
    return request;
}

// Like the second attempt at a renamer: sampled among the top 20 with a seed.
ChatRequest sampledRequest()
{
    ChatRequest request = namingRequest(QStringLiteral("Compile this request again:\nput INV- in front"));
    request.schemaName = QStringLiteral("RenamerSpec");
    request.options = ChatOptions::random(20, 0, 0.3, 1600);
    request.timeout = ModelTimeout::renamer;
    return request;
}

QByteArray golden(const QString &name)
{
    QFile file(QStringLiteral(QV_TEST_DATA_DIR "/ai/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "no golden file" << name;
    return file.readAll().trimmed();
}

ModelSettings settingsFor(const Server &server)
{
    ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
    settings.model = QStringLiteral("test-model");
    return settings;
}

// The port of a server that was closed: connections to it are refused.
quint16 refusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Waits for the first probe's answer.
ModelAvailability probedState(LocalModelClient &client)
{
    QSignalSpy probed(&client, &LocalModelClient::probed);
    if (!probed.wait(10'000))
        qWarning() << "the probe did not answer";
    return client.availability();
}

} // namespace

class TestLocalModelClient : public QObject
{
    Q_OBJECT

private slots:
    void requestBodiesMatchGolden_data()
    {
        QTest::addColumn<ChatRequest>("request");
        QTest::addColumn<QString>("file");
        QTest::newRow("greedy") << namingRequest() << "request-greedy.json";
        QTest::newRow("sampled") << sampledRequest() << "request-sampled.json";
    }
    void requestBodiesMatchGolden()
    {
        QFETCH(ChatRequest, request);
        QFETCH(QString, file);
        QCOMPARE(ChatCompletion::requestBody(request, QStringLiteral("test-model")), golden(file));
    }

    // One POST with the body above, sent once, its message content returned.
    void sendsOneChatRequest()
    {
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", Server::chatAnswer(R"({"name":"Acme Invoice"})"));
        LocalModelClient client(settingsFor(server));
        const ModelOutcome outcome = client.send(namingRequest()).result();
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.content, QStringLiteral(R"({"name":"Acme Invoice"})"));

        QList<Server::Request> chats;
        for (const Server::Request &request : server.requests()) {
            if (request.path == "/v1/chat/completions")
                chats.append(request);
        }
        QCOMPARE(chats.size(), 1);
        QCOMPARE(chats[0].method, QByteArray("POST"));
        QCOMPARE(chats[0].headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(chats[0].body, golden("request-greedy.json"));
    }

    void failuresAreTypedAndNotRetried_data()
    {
        QTest::addColumn<Server::Response>("response");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("status");

        Server::Response malformed;
        malformed.body = "{\"choices\": [";
        QTest::newRow("malformed JSON") << malformed << Kind::decoding << 0;
        Server::Response noContent;
        noContent.body = R"({"choices":[{"message":{"role":"assistant"},"finish_reason":"stop"}]})";
        QTest::newRow("no content") << noContent << Kind::decoding << 0;
        QTest::newRow("cut at the token limit") << Server::chatAnswer(R"({"na)", "length") << Kind::truncated << 0;
        QTest::newRow("loading") << Server::status(503, R"({"error":{"message":"Loading model"}})")
                                 << Kind::modelNotReady << 503;
        QTest::newRow("server error") << Server::status(500, R"({"error":"boom"})") << Kind::http << 500;
        QTest::newRow("no such path") << Server::status(404) << Kind::http << 404;

        Server::Response redirect = Server::status(307);
        redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:9/v1/chat/completions")));
        QTest::newRow("redirect refused") << redirect << Kind::http << 307;

        Server::Response oversized = Server::chatAnswer(QByteArray(1024 * 1024 + 10, 'a'));
        QTest::newRow("oversized, announced") << oversized << Kind::tooLarge << 0;
        oversized.sendLength = false;
        QTest::newRow("oversized, streamed") << oversized << Kind::tooLarge << 0;

        Server::Response slow = Server::chatAnswer(R"({"name":"Late"})");
        slow.delayMs = 20'000;
        QTest::newRow("slow") << slow << Kind::timeout << 0;
    }
    void failuresAreTypedAndNotRetried()
    {
        QFETCH(Server::Response, response);
        QFETCH(Kind, kind);
        QFETCH(int, status);
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", response);
        ModelSettings settings = settingsFor(server);
        settings.namingTimeout = 1500ms;
        LocalModelClient client(settings);
        const ModelOutcome outcome = client.send(namingRequest()).result();
        QVERIFY(!outcome.succeeded());
        QCOMPARE(outcome.error->kind, kind);
        QCOMPARE(outcome.error->httpStatus, status);
        QCOMPARE(server.paths().count("/v1/chat/completions"), 1);
    }

    void refusedConnectionIsUnavailable()
    {
        LocalModelClient client(ModelSettings::forEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(refusedPort())));
        const ModelOutcome outcome = client.send(namingRequest()).result();
        QVERIFY(!outcome.succeeded());
        QCOMPARE(outcome.error->kind, Kind::unavailable);
    }

    // Without a model preference the server's first listed model is asked for.
    void modelComesFromPreferenceOrServerList_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("listAsked");
        QTest::newRow("preference") << "llama3.2:3b" << QByteArray("llama3.2:3b") << false;
        QTest::newRow("server list") << "" << QByteArray("qwen2.5-3b-instruct") << true;
    }
    void modelComesFromPreferenceOrServerList()
    {
        QFETCH(QString, preference);
        QFETCH(QByteArray, sent);
        QFETCH(bool, listAsked);
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/models", Server::status(200, R"({"object":"list","data":[{"id":"qwen2.5-3b-instruct"},{"id":"other"}]})"));
        server.on("/v1/chat/completions", Server::chatAnswer("{}"));
        ModelSettings settings = settingsFor(server);
        settings.model = preference;
        LocalModelClient client(settings);
        QVERIFY(client.send(namingRequest()).result().succeeded());
        for (const Server::Request &request : server.requests()) {
            if (request.path == "/v1/chat/completions")
                QVERIFY2(request.body.contains("\"model\":\"" + sent + '"'), request.body.left(100));
        }
        QCOMPARE(server.paths().contains("/v1/models"), listAsked);
    }

    void availability_data()
    {
        QTest::addColumn<Routes>("routes");
        QTest::addColumn<ModelAvailability>("expected");
        QTest::addColumn<QList<QByteArray>>("asked");

        QTest::newRow("ready") << Routes{{"/health", Server::status(200, R"({"status":"ok"})")}}
                               << ModelAvailability::available << QList<QByteArray>{"/health"};
        QTest::newRow("loading") << Routes{{"/health", Server::status(503, R"({"error":"Loading model"})")}}
                                 << ModelAvailability::modelNotReady << QList<QByteArray>{"/health"};
        QTest::newRow("no /health, models listed")
            << Routes{{"/v1/models", Server::status(200, R"({"data":[{"id":"llama3.2"}]})")}}
            << ModelAvailability::available << QList<QByteArray>{"/health", "/v1/models"};
        QTest::newRow("no /health, no model")
            << Routes{{"/v1/models", Server::status(200, R"({"data":[]})")}} << ModelAvailability::modelNotReady
            << QList<QByteArray>{"/health", "/v1/models"};
        QTest::newRow("failing server") << Routes{{"/health", Server::status(500)}} << ModelAvailability::unreachable
                                        << QList<QByteArray>{"/health"};
    }
    void availability()
    {
        QFETCH(Routes, routes);
        QFETCH(ModelAvailability, expected);
        QFETCH(QList<QByteArray>, asked);
        Server server;
        for (const auto &[path, response] : routes)
            server.on(path, response);
        LocalModelClient client(ModelSettings::forEndpoint(server.endpoint()));
        QCOMPARE(client.availability(), ModelAvailability::unreachable); // nothing known yet
        QCOMPARE(probedState(client), expected);
        QCOMPARE(client.isAvailable(), expected == ModelAvailability::available);
        QCOMPARE(server.paths(), asked);
    }

    void nothingListeningIsUnreachable()
    {
        LocalModelClient client(ModelSettings::forEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(refusedPort())));
        QCOMPARE(probedState(client), ModelAvailability::unreachable);
    }

    // 0.0.0.0 would reach this machine's server, but it is not a loopback address.
    void nonLoopbackEndpointSendsNothing()
    {
        Server server;
        server.on("/health", Server::status(200));
        const QString endpoint = QStringLiteral("http://0.0.0.0:%1").arg(server.port());
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
            "Quorvantile: the language-model endpoint \"%1\" is not a loopback address; nothing is sent to it.")
                                                          .arg(endpoint)));
        LocalModelClient client(ModelSettings::forEndpoint(endpoint));
        QCOMPARE(probedState(client), ModelAvailability::notConfigured);
        const ModelFuture future = client.send(namingRequest());
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().error->kind, Kind::unavailable);
        QTest::qWait(100);
        QCOMPARE(server.connectionCount(), 0);
    }

    // Neither the environment's nor the application's proxy applies: the connection goes
    // straight to the server.
    void proxiesAreBypassed_data()
    {
        QTest::addColumn<bool>("applicationProxy");
        QTest::newRow("http_proxy") << false;
        QTest::newRow("application proxy") << true;
    }
    void proxiesAreBypassed()
    {
        QFETCH(bool, applicationProxy);
        Server proxy;
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", Server::chatAnswer("{}"));
        const QByteArray proxyAddress = proxy.endpoint().toUtf8();
        qputenv("http_proxy", proxyAddress);
        qputenv("HTTP_PROXY", proxyAddress);
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        if (applicationProxy)
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()));
        const auto restore = qScopeGuard([] {
            qunsetenv("http_proxy");
            qunsetenv("HTTP_PROXY");
            QNetworkProxyFactory::setUseSystemConfiguration(false);
            QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
        });
        LocalModelClient client(settingsFor(server));
        QCOMPARE(probedState(client), ModelAvailability::available);
        QVERIFY(client.send(namingRequest()).result().succeeded());
        QCOMPARE(proxy.connectionCount(), 0);
    }

    void staleStateIsProbedAgainWhenRead()
    {
        Server server;
        int healthChecks = 0;
        server.on("/health", [&healthChecks](const Server::Request &) {
            ++healthChecks;
            return Server::status(healthChecks == 1 ? 503 : 200);
        });
        ModelSettings settings = settingsFor(server);
        settings.probeMaxAge = 1000ms;
        LocalModelClient client(settings);
        QCOMPARE(probedState(client), ModelAvailability::modelNotReady);
        // Fresh: reading does not probe.
        QCOMPARE(client.availability(), ModelAvailability::modelNotReady);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 1);

        QSignalSpy changed(&client, &LocalModelClient::availabilityChanged);
        QTest::qWait(1100);
        QCOMPARE(client.availability(), ModelAvailability::modelNotReady); // starts the probe, never waits
        QVERIFY(changed.wait(10'000));
        QCOMPARE(changed.takeFirst().at(0).value<ModelAvailability>(), ModelAvailability::available);
        QVERIFY(client.isAvailable());
    }

    void transportFailureProbesAgain()
    {
        auto server = std::make_unique<Server>();
        server->on("/health", Server::status(200));
        LocalModelClient client(settingsFor(*server));
        QCOMPARE(probedState(client), ModelAvailability::available);

        server.reset(); // the server quits
        QSignalSpy changed(&client, &LocalModelClient::availabilityChanged);
        QCOMPARE(client.send(namingRequest()).result().error->kind, Kind::unavailable);
        QVERIFY(changed.wait(10'000));
        QCOMPARE(changed.takeFirst().at(0).value<ModelAvailability>(), ModelAvailability::unreachable);
    }

    void cancelClosesTheConnection()
    {
        Server server;
        server.on("/health", Server::status(200));
        Server::Response slow = Server::chatAnswer("{}");
        slow.delayMs = 20'000;
        server.on("/v1/chat/completions", slow);
        LocalModelClient client(settingsFor(server));
        const ModelFuture future = client.send(namingRequest());
        QTRY_COMPARE_WITH_TIMEOUT(server.paths().count("/v1/chat/completions"), 1, 10'000);

        future.cancel();
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().error->kind, Kind::cancelled);
        QTRY_COMPARE_WITH_TIMEOUT(server.abandonedCount(), 1, 10'000);
    }

    // A one-slot server answers in turn: time spent waiting behind another request counts.
    void timeoutCountsTimeInTheQueue()
    {
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", [](const Server::Request &request) {
            Server::Response response = Server::chatAnswer("{}");
            response.delayMs = request.body.contains("first") ? 1500 : 0;
            return response;
        });
        ModelSettings settings = settingsFor(server);
        settings.namingTimeout = 1000ms;
        settings.renamerTimeout = 20'000ms;
        LocalModelClient client(settings);
        ChatRequest first = namingRequest(QStringLiteral("first"));
        first.timeout = ModelTimeout::renamer;
        const ModelFuture long_ = client.send(first);
        QTRY_COMPARE_WITH_TIMEOUT(server.paths().count("/v1/chat/completions"), 1, 10'000);
        const ModelFuture queued = client.send(namingRequest(QStringLiteral("second")));
        // Its turn comes only after 1.5 s, and it would be answered at once then.
        QCOMPARE(queued.result().error->kind, Kind::timeout);
        QVERIFY(long_.result().succeeded());
    }

    void requestsFromSeveralThreadsAtOnce()
    {
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", [](const Server::Request &request) {
            // Answers with the prompt's last word, so each caller can tell its own answer.
            const QByteArray body = request.body;
            const qsizetype end = body.lastIndexOf("\"}],");
            const qsizetype start = body.lastIndexOf(' ', end) + 1;
            Server::Response response = Server::chatAnswer(body.mid(start, end - start));
            response.delayMs = 100;
            return response;
        });
        LocalModelClient client(settingsFor(server));
        QStringList answers(3);
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&client, &answers, i] {
                const ModelOutcome outcome = client.send(namingRequest(QStringLiteral("file %1").arg(i))).result();
                answers[i] = outcome.succeeded() ? outcome.content : outcome.error->description();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(answers, QStringList({"0", "1", "2"}));
        QCOMPARE(server.paths().count("/v1/chat/completions"), 3);
    }

    // Ending the client ends what it still runs.
    void destroyingTheClientCancelsRequests()
    {
        Server server;
        Server::Response slow = Server::chatAnswer("{}");
        slow.delayMs = 20'000;
        server.on("/v1/chat/completions", slow);
        auto client = std::make_unique<LocalModelClient>(settingsFor(server));
        const ModelFuture future = client->send(namingRequest());
        QTRY_COMPARE_WITH_TIMEOUT(server.paths().count("/v1/chat/completions"), 1, 10'000);
        client.reset();
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().error->kind, Kind::cancelled);
    }
};

QTEST_MAIN(TestLocalModelClient)
#include "tst_localmodelclient.moc"
