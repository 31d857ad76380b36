/*
 * Drives LocalModelClient against a scripted HTTP server on this machine and checks what it sends,
 * how it sorts failures, and when it probes, waits or gives up. A typical test sets the server's
 * routes, builds the client with shortened limits, waits for the first probe where its finding
 * matters, sends, and then compares the outcome with the server's own record. That record also
 * shows what did not happen, such as a retry or a connection. The stream reader is tested by
 * itself, fed with bytes and no network.
 */
#include "support/ScriptedModelServer.h"

#include "ai/ChatCompletion.h"
#include "ai/GenerationSchema.h"
#include "ai/LocalModelClient.h"
#include "platform/PreferencesStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using Kind = ModelError::Kind;
using Server = ScriptedModelServer;

// Lets these types be columns of the test tables. ModelAvailability is also read back from the
// arguments that the signal spies record.
Q_DECLARE_METATYPE(ModelAvailability)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::optional<int>)

using Routes = QList<QPair<QByteArray, ScriptedModelServer::Response>>;

namespace {

// A small request like a naming request: greedy, short answer.
ChatRequest namingRequest(const QString &prompt = QStringLiteral("Current file name: scan 12.pdf"))
{
    ChatRequest request;
    request.instructions = QStringLiteral("You name files.\nAnswer briefly.");
    request.schemaName = QStringLiteral("GeneratedName");
    // The long dash in the description and the line break in the instructions put non-ASCII text
    // and an escape into the body, so the golden comparison covers both.
    request.schema = GenerationSchema::record({{"name", GenerationSchema::text("A short name — no extension.")}});
    request.prompt = prompt;
    request.options = ChatOptions::greedy(200);
    return request;
}

// Like the second attempt at a renamer: sampled among the top 20 with a seed.
ChatRequest sampledRequest()
{
    // Keeps the instructions and the schema of namingRequest, so a change there alters both golden
    // bodies.
    ChatRequest request = namingRequest(QStringLiteral("Compile this request again:\nput INV- in front"));
    request.schemaName = QStringLiteral("RenamerSpec");
    request.options = ChatOptions::random(20, 0, 0.3, 1600);
    request.timeout = ModelTimeout::renamer;
    return request;
}

// A missing file gives a warning and an empty array, so the comparison that uses it fails.
// Trimming lets the golden files end in a line break.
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
    // With a model named here the client need not ask the server's list for one, and the name is
    // the one in the golden files.
    settings.model = QStringLiteral("test-model");
    return settings;
}

// For a server not started yet on the port: probed every `pollInterval` (none for 0), and
// never because a finding is old.
ModelSettings settingsBeforeTheServer(quint16 port, std::chrono::milliseconds pollInterval)
{
    ModelSettings settings = ModelSettings::forEndpoint(Server::endpointOf(port));
    settings.pollInterval = pollInterval;
    settings.probeMaxAge = std::chrono::hours(1);
    return settings;
}

// Waits for the first probe's answer.
ModelAvailability probedState(LocalModelClient &client)
{
    // Waits for a signal still to come while running the event loop, so this belongs right after
    // the client is built. If the probe's answer has already been delivered and no other follows,
    // it waits the full 10 s, warns and returns the state as it stands.
    QSignalSpy probed(&client, &LocalModelClient::probed);
    if (!probed.wait(10'000))
        qWarning() << "the probe did not answer";
    return client.availability();
}

} // namespace

// There is no shared fixture: a test creates the servers and clients it needs, so counts of
// requests and connections start from zero.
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
        // Compared byte for byte, so the order of the keys and the way numbers are written count
        // as well.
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
        // The server records probes too, so the chat requests are picked out by path before they
        // are counted.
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
        // Zero in this column means that the failure was not an HTTP error status but was found in
        // the answer's body or in its absence.
        QTest::addColumn<int>("status");

        Server::Response malformed;
        malformed.body = "{\"choices\": [";
        QTest::newRow("malformed JSON") << malformed << Kind::decoding << 0;
        Server::Response noContent;
        noContent.body = R"({"choices":[{"message":{"role":"assistant"},"finish_reason":"stop"}]})";
        QTest::newRow("no content") << noContent << Kind::decoding << 0;
        // The content is broken JSON as well, but the finish reason "length" decides: the failure
        // is reported as truncated, not as decoding.
        QTest::newRow("cut at the token limit") << Server::chatAnswer(R"({"na)", "length") << Kind::truncated << 0;
        QTest::newRow("loading") << Server::status(503, R"({"error":{"message":"Loading model"}})")
                                 << Kind::modelNotReady << 503;
        QTest::newRow("server error") << Server::status(500, R"({"error":"boom"})") << Kind::http << 500;
        QTest::newRow("no such path") << Server::status(404) << Kind::http << 404;

        // If the client followed the redirect, the outcome would come from the other address.
        // Status 307 in the result shows that it stopped at the first answer.
        Server::Response redirect = Server::status(307);
        redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:9/v1/chat/completions")));
        QTest::newRow("redirect refused") << redirect << Kind::http << 307;

        // The content is 1,048,586 characters long, ten more than 1 MiB.
        Server::Response oversized = Server::chatAnswer(QByteArray(1024 * 1024 + 10, 'a'));
        QTest::newRow("oversized, announced") << oversized << Kind::tooLarge << 0;
        // The row above already holds its own copy, so this changes only the next one. Without an
        // announced length the client can notice the size only while the bytes arrive.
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
        // Far below the 20 s delay of the "slow" row, so that row ends by this limit and not by an
        // answer.
        settings.namingTimeout = 1500ms;
        LocalModelClient client(settings);
        const ModelOutcome outcome = client.send(namingRequest()).result();
        QVERIFY(!outcome.succeeded());
        QCOMPARE(outcome.error->kind, kind);
        QCOMPARE(outcome.error->httpStatus, status);
        // Counted at the server, where a retry would show as a second request even if the caller
        // saw only one outcome.
        QCOMPARE(server.paths().count("/v1/chat/completions"), 1);
    }

    void refusedConnectionIsUnavailable()
    {
        // Nothing listens on the port, so the connection is refused. That must be told apart from
        // a server that accepts and stays silent, which gives a timeout.
        LocalModelClient client(ModelSettings::forEndpoint(Server::endpointOf(Server::unusedPort())));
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
        // Two models are listed, so that taking the first can be told from taking just any of
        // them.
        server.on("/v1/models", Server::status(200, R"({"object":"list","data":[{"id":"qwen2.5-3b-instruct"},{"id":"other"}]})"));
        server.on("/v1/chat/completions", Server::chatAnswer("{}"));
        ModelSettings settings = settingsFor(server);
        settings.model = preference;
        LocalModelClient client(settings);
        QVERIFY(client.send(namingRequest()).result().succeeded());
        // The loop checks something only because the send above succeeded, so at least one chat
        // request is in the record.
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
        // The paths in the order they are asked, compared as a whole: an extra, missing or
        // repeated question fails the row.
        QTest::addColumn<QList<QByteArray>>("asked");

        // What an available server says of itself is asked before it counts as available.
        QTest::newRow("ready") << Routes{{"/health", Server::status(200, R"({"status":"ok"})")}}
                               << ModelAvailability::available << QList<QByteArray>{"/health", "/props"};
        QTest::newRow("loading") << Routes{{"/health", Server::status(503, R"({"error":"Loading model"})")}}
                                 << ModelAvailability::modelNotReady << QList<QByteArray>{"/health"};
        // Without /health the client falls back to the model list. The capabilities at /api/show
        // are asked only on this way; a server that answers /health, as in the first row, is asked
        // for /props alone.
        QTest::newRow("no /health, models listed")
            << Routes{{"/v1/models", Server::status(200, R"({"data":[{"id":"llama3.2"}]})")}}
            << ModelAvailability::available << QList<QByteArray>{"/health", "/v1/models", "/props", "/api/show"};
        // The server is reachable but has no model to answer with, so it is not ready, and the
        // questions about its traits are left out.
        QTest::newRow("no /health, no model")
            << Routes{{"/v1/models", Server::status(200, R"({"data":[]})")}} << ModelAvailability::modelNotReady
            << QList<QByteArray>{"/health", "/v1/models"};
        // An error from /health settles the matter. Unlike a missing /health, it does not lead to
        // the model list.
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
        // Since the list is exact, reading availability() before the answer came must not have
        // started a second probe.
        QCOMPARE(server.paths(), asked);
    }

    void nothingListeningIsUnreachable()
    {
        LocalModelClient client(ModelSettings::forEndpoint(Server::endpointOf(Server::unusedPort())));
        QCOMPARE(probedState(client), ModelAvailability::unreachable);
    }

    // 0.0.0.0 would reach this machine's server, but it is not a loopback address.
    void nonLoopbackEndpointSendsNothing()
    {
        Server server;
        server.on("/health", Server::status(200));
        // The address carries the port of a server that really listens, so a count of zero
        // connections means that the client refused, not that connecting failed.
        const QString endpoint = QStringLiteral("http://0.0.0.0:%1").arg(server.port());
        // Must stand before the client is built, as that may already write the warning. Qt Test
        // also fails the test if the announced message never comes.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
            "Quorvantile: the language-model endpoint \"%1\" is not a loopback address; nothing is sent to it.")
                                                          .arg(endpoint)));
        LocalModelClient client(ModelSettings::forEndpoint(endpoint));
        QCOMPARE(probedState(client), ModelAvailability::notConfigured);
        const ModelFuture future = client.send(namingRequest());
        // Checked without waiting: the refusal is decided within send().
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().error->kind, Kind::notLocal);
        // Gives a stray connection time to show up before the count is read.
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
        // Has no routes; it is there to count the connections that would reach a proxy.
        Server proxy;
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", Server::chatAnswer("{}"));
        const QByteArray proxyAddress = proxy.endpoint().toUtf8();
        qputenv("http_proxy", proxyAddress);
        qputenv("HTTP_PROXY", proxyAddress);
        // Makes Qt take its proxies from the system's settings, which on some platforms are the
        // variables set above.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        // Has to follow setUseSystemConfiguration: Qt keeps either a proxy factory or one
        // application proxy, and the later call replaces the earlier.
        if (applicationProxy)
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()));
        // These settings belong to the whole process. The guard resets them even when a failed
        // check returns early; otherwise the tests that follow would run with a proxy.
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
        // The first check gets 503 and the later ones 200, so the state can change only if the
        // client really probes a second time.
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
        // The first probe stopped at the 503 from /health and so made one request. Still one after
        // the pause means that the reads above started nothing.
        QCOMPARE(server.requests().size(), 1);

        // Set up before the read that starts the new probe, so its signal can't be missed.
        QSignalSpy changed(&client, &LocalModelClient::availabilityChanged);
        // Longer than the maximum age of 1000 ms, so the finding is old by the next read.
        QTest::qWait(1100);
        QCOMPARE(client.availability(), ModelAvailability::modelNotReady); // starts the probe, never waits
        QVERIFY(changed.wait(10'000));
        QCOMPARE(changed.takeFirst().at(0).value<ModelAvailability>(), ModelAvailability::available);
        QVERIFY(client.isAvailable());
    }

    void transportFailureProbesAgain()
    {
        // Held by pointer so that the server can go away while the client lives on.
        auto server = std::make_unique<Server>();
        server->on("/health", Server::status(200));
        LocalModelClient client(settingsFor(*server));
        QCOMPARE(probedState(client), ModelAvailability::available);

        server.reset(); // the server quits
        QSignalSpy changed(&client, &LocalModelClient::availabilityChanged);
        // This error comes from the request itself. The client's own state changes only when the
        // probe that the failure sets off has answered, which is awaited below.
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
        // Cancelling before the request has arrived would leave the server no connection to see
        // closed.
        QTRY_COMPARE_WITH_TIMEOUT(server.paths().count("/v1/chat/completions"), 1, 10'000);

        future.cancel();
        // Cancelling settles the future at once, while the server notices the closed connection
        // some time later, so the count below is polled.
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().error->kind, Kind::cancelled);
        QTRY_COMPARE_WITH_TIMEOUT(server.abandonedCount(), 1, 10'000);
    }

    // Streamed answers as llama-server writes them, cut anywhere between reads.
    void streamReader_data()
    {
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("kind"); // -1: success
        QTest::addColumn<QString>("content");
        // A progress report has an empty delta: it shows that the server is working and adds
        // nothing to the content.
        const QByteArray progress = "data: {\"choices\":[{\"index\":0,\"delta\":{}}],\"prompt_progress\":{\"processed\":10}}\n\n";
        // This chunk and the next each carry half of the content, {"name":"Acme and then
        // Invoice"}. The expected text appears only when the pieces are joined in order.
        const QByteArray hello = "data: {\"choices\":[{\"delta\":{\"content\":\"{\\\"name\\\":\\\"Acme\"}}]}\n\n";
        const QByteArray end = "data: {\"choices\":[{\"delta\":{\"content\":\" Invoice\\\"}\"},\"finish_reason\":\"stop\"}]}\n\n";
        const QByteArray done = "data: [DONE]\n\n";
        const QByteArray whole = progress + hello + end + done;
        QTest::newRow("whole") << QByteArrayList{whole} << false << -1 << R"({"name":"Acme Invoice"})";
        // One read for each byte, so every possible cut is tried, including those inside escapes
        // and between the two line breaks that end an event.
        QByteArrayList bytes;
        for (const char c : whole)
            bytes.append(QByteArray(1, c));
        QTest::newRow("byte by byte") << bytes << false << -1 << R"({"name":"Acme Invoice"})";
        QByteArray crlf = whole;
        crlf.replace("\n", "\r\n");
        // A comment line and an event name come first and must leave no trace in the content. The
        // cut at 50 bytes falls inside the first data line.
        QTest::newRow("CR LF, comments and event names")
            << QByteArrayList{": ping\r\n\r\nevent: message\r\n" + crlf.left(50), crlf.mid(50)} << false << -1
            << R"({"name":"Acme Invoice"})";
        // "é" split between two reads stays whole.
        const QByteArray accent = "data: {\"choices\":[{\"delta\":{\"content\":\"Caf\xC3\xA9\"},\"finish_reason\":\"stop\"}]}\n\ndata: [DONE]\n\n";
        // The cut lies just behind C3, the first of the two bytes of the character. Converting
        // each read to text by itself would spoil both halves.
        const qsizetype cut = accent.indexOf('\xC3') + 1;
        QTest::newRow("a character across two reads") << QByteArrayList{accent.left(cut), accent.mid(cut)} << false << -1
                                                        << QStringLiteral("Caf\u00E9");
        // A finish reason has already arrived, so the missing end mark does no harm. The next row
        // closes without one and counts as interrupted, although part of the content was there.
        QTest::newRow("finished, closed without DONE") << QByteArrayList{progress + hello + end} << true << -1
                                                        << R"({"name":"Acme Invoice"})";
        QTest::newRow("closed early") << QByteArrayList{progress + hello} << true << int(Kind::interrupted) << "";
        QTest::newRow("cut at the token limit")
            << QByteArrayList{hello + "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"length\"}]}\n\n" + done}
            << false << int(Kind::truncated) << "";
        // The error comes on a line of its own kind instead of in a data line, and it wins over
        // the content received before it.
        QTest::newRow("error event") << QByteArrayList{hello + "error: {\"code\":500,\"message\":\"boom\"}\n\n"} << false
                                     << int(Kind::http) << "";
        QTest::newRow("error chunk") << QByteArrayList{"data: {\"error\":{\"code\":400,\"message\":\"bad\"}}\n\n"} << false
                                     << int(Kind::http) << "";
        // Unreadable data gives the same result as an answer that was closed early, not a decoding
        // error.
        QTest::newRow("garbage") << QByteArrayList{"data: not json\n\n<html>\n"} << true << int(Kind::interrupted) << "";
    }
    void streamReader()
    {
        QFETCH(QByteArrayList, reads);
        QFETCH(bool, closed);
        QFETCH(int, kind);
        QFETCH(QString, content);
        ChatCompletion::StreamReader reader;
        for (const QByteArray &read : reads)
            reader.feed(read);
        // Rows that don't close must have their outcome from the bytes alone, as a server may keep
        // the connection open after its last event.
        if (closed)
            reader.close();
        // Guards the lines below, which dereference the outcome.
        QVERIFY(reader.outcome());
        if (kind < 0) {
            QVERIFY2(reader.outcome()->succeeded(), qPrintable(reader.outcome()->errorDescription()));
            QCOMPARE(reader.outcome()->content, content);
        } else {
            QVERIFY(!reader.outcome()->succeeded());
            QCOMPARE(int(reader.outcome()->error->kind), kind);
        }
    }

    // A request is given up when the server goes silent, not after a total time: a slow
    // model that keeps writing, or keeps reading the prompt, is waited for.
    void silenceNotTotalTimeEndsARequest_data()
    {
        QTest::addColumn<Server::Response>("response");
        QTest::addColumn<bool>("answered");
        // Every piece within the limit of 600 ms, the whole answer in 3 s.
        QTest::newRow("writes slowly") << Server::streamedChat(R"({"name":"Slow"})", 200, 2800, 14) << true;
        // The 2400 ms of reading are split by 12 progress reports, one every 200 ms. The first
        // word comes after four times the limit, yet the server is never silent for 600 ms.
        QTest::newRow("reads a long prompt, then writes")
            << Server::streamedChat(R"({"name":"Slow"})", 2400, 400, 4, 12) << true;
        Server::Response stalls = Server::streamedChat(R"({"name":"Stalls"})", 100, 200, 2);
        // Puts a pause of 3000 ms, five times the limit, behind the first piece. The comment line
        // that would end the silence comes too late.
        stalls.pieces.insert(1, qMakePair(3000, QByteArray(": still here?\n\n")));
        QTest::newRow("goes silent midway") << stalls << false;
        Server::Response never = Server::chatAnswer(R"({"name":"Late"})");
        never.delayMs = 3000;
        QTest::newRow("says nothing") << never << false;
    }
    void silenceNotTotalTimeEndsARequest()
    {
        QFETCH(Server::Response, response);
        QFETCH(bool, answered);
        Server server;
        server.on("/health", Server::status(200));
        server.on(Server::chatPath, response);
        ModelSettings settings = settingsFor(server);
        settings.namingTimeout = 600ms;
        LocalModelClient client(settings);
        const ModelOutcome outcome = client.send(namingRequest()).result();
        if (answered) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorDescription()));
            QCOMPARE(outcome.content, QStringLiteral(R"({"name":"Slow"})"));
            // No request was given up, so the client may still send as many at once as at the
            // start.
            QCOMPARE(client.sendLimit(), settings.defaultConcurrency);
        } else {
            QCOMPARE(outcome.error->kind, Kind::timeout);
            // Its connection is closed, so that the server stops working on it, and from
            // now on one request at a time is sent.
            QTRY_COMPARE_WITH_TIMEOUT(server.abandonedCount(), 1, 10'000);
            QCOMPARE(client.sendLimit(), 1);
        }
    }

    // Requests that wait behind others on a one-slot server are not given up while the
    // server works on those others: the limit is one of the server's silence.
    void waitingBehindAWorkingServerIsNotSilence()
    {
        Server server;
        server.on("/health", Server::status(200));
        server.on(Server::chatPath, [](const Server::Request &request) {
            // An answer takes 150 + 750 = 900 ms, with its six pieces about 125 ms apart, well
            // within the limit below. Requests served one after another start at about 0, 900,
            // 1800 and 2700 ms.
            Server::Response answer = Server::streamedChat(R"({"name":"Named"})", 150, 750, 6);
            // Refusing a request that doesn't ask for a stream keeps the test honest: without a
            // stream there would be no pieces to show that the server is at work.
            return Server::wantsStream(request) ? answer : Server::status(400);
        });
        ModelSettings settings = settingsFor(server);
        // Shorter than the wait of even the second request, so a limit counted for each request
        // from its sending would fail this test.
        settings.namingTimeout = 500ms;
        LocalModelClient client(settings);
        QCOMPARE(probedState(client), ModelAvailability::available);
        QList<ModelFuture> futures;
        for (int i = 0; i < 4; ++i)
            futures.append(client.send(namingRequest(QStringLiteral("file %1").arg(i))));
        for (const ModelFuture &future : futures) {
            const ModelOutcome outcome = future.result();
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorDescription()));
        }
        // The third and fourth waited for more than 1.5 s.
        QCOMPARE(server.mostOpen(), 4);
        // A request given up and sent again would leave a closed connection behind, even if all
        // the outcomes looked right.
        QCOMPARE(server.abandonedCount(), 0);
    }

    // A server that is stopped or hung (it accepts connections and answers nothing, not
    // even /health) fails every request at once, open and waiting, well within their limit
    // of silence; it is found unreachable, and a request sent just after fails at once,
    // without a connection. Once it answers a probe again, requests go to it again.
    void aFrozenServerFailsEveryRequestAtOnce()
    {
        Server server;
        server.setSlots(2);
        server.on("/health", Server::status(200));
        server.on("/props", Server::status(200, R"({"total_slots":2})"));
        // Would run for 60 s with a progress report about every 100 ms. The requests are thus open
        // and lively until the server is frozen, and none can finish by itself.
        server.on(Server::chatPath, Server::streamedChat(R"({"name":"x"})", 60'000, 100, 2, 600));
        ModelSettings settings = settingsFor(server);
        // Turns the regular probes off, so that finding the server again later depends on the
        // explicit probe() below.
        settings.pollInterval = 0ms;
        settings.aliveCheckAfter = 300ms;
        // With the 300 ms above, a frozen server is found out after a little over 5 s, which
        // leaves ample room within the 20 s allowed below.
        settings.aliveCheckTimeout = 5000ms;
        LocalModelClient client(settings);
        QCOMPARE(probedState(client), ModelAvailability::available);
        QList<ModelFuture> futures;
        for (int i = 0; i < 5; ++i)
            futures.append(client.send(namingRequest()));
        // Two requests are at the server, as many as it has slots. The other three wait in the
        // client, and the freeze has to end them too.
        QTRY_COMPARE_WITH_TIMEOUT(server.chats().size(), 2, 10'000);
        // Longer than the 300 ms after which the client asks whether the server is alive. The
        // requests go on, because progress keeps arriving.
        QTest::qWait(500);
        QVERIFY(!futures.first().isFinished());

        QSignalSpy changed(&client, &LocalModelClient::availabilityChanged);
        server.setFrozen(true);
        QElapsedTimer sinceTheFreeze;
        sinceTheFreeze.start();
        for (const ModelFuture &future : std::as_const(futures)) {
            // Bounded, so that a request that never ends fails the test instead of hanging it.
            QVERIFY(future.waitFor(20s));
            QCOMPARE(future.result().error->kind, Kind::timeout);
        }
        QVERIFY2(sinceTheFreeze.elapsed() < 20'000, qPrintable(QString::number(sinceTheFreeze.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(client.availability(), ModelAvailability::unreachable, 10'000);
        QVERIFY(client.isKnownUnavailable());
        // Taken before the late request, so that a new connection made for it would show.
        const int connections = server.connectionCount();
        const ModelFuture late = client.send(namingRequest());
        // One second is less than the 5 s that an alive check may take, so the failure must come
        // from what the client already knows.
        QVERIFY(late.waitFor(1s));
        QCOMPARE(late.result().error->kind, Kind::timeout);
        QCOMPARE(server.connectionCount(), connections);

        server.setFrozen(false);
        client.probe();
        QTRY_VERIFY_WITH_TIMEOUT(client.isAvailable(), 10'000);
        // The old route would keep a request for a minute, so it is replaced before the next one
        // is sent.
        server.on(Server::chatPath, Server::streamedChat(R"({"name":"x"})", 10, 20, 2));
        const ModelOutcome outcome = client.send(namingRequest()).result();
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorDescription()));
    }

    // A server that is busy and quiet, but answers when asked whether it runs (llama-server
    // with /health; Ollama, which answers 404 there), is waited for as before: its
    // requests end in their answers.
    void aBusyQuietServerIsWaitedFor_data()
    {
        QTest::addColumn<Routes>("routes");
        QTest::newRow("llama-server") << Routes{{"/health", Server::status(200)}};
        // This server has no route for /health, so the client has to find it alive by its model
        // list.
        QTest::newRow("no /health (Ollama)")
            << Routes{{"/v1/models", Server::status(200, R"({"data":[{"id":"llama3.2"}]})")}};
    }
    void aBusyQuietServerIsWaitedFor()
    {
        QFETCH(Routes, routes);
        Server server;
        for (const auto &[path, response] : routes)
            server.on(path, response);
        // The answer comes whole after 1.5 s without a byte before it. Unlike a stream, it gives
        // no sign of life on the way.
        Server::Response quiet = Server::chatAnswer(R"({"name":"Late"})");
        quiet.delayMs = 1500;
        server.on(Server::chatPath, quiet);
        ModelSettings settings = settingsFor(server);
        settings.pollInterval = 0ms;
        // The silence of 1500 ms passes this mark several times over, so one request alone gives
        // reason for more than one check.
        settings.aliveCheckAfter = 200ms;
        settings.aliveCheckTimeout = 5000ms;
        LocalModelClient client(settings);
        QCOMPARE(probedState(client), ModelAvailability::available);
        // The first probe has asked /health too. Its requests are subtracted, so that only the
        // checks made during the silence count.
        const qsizetype healthBefore = server.paths().count("/health");
        const ModelFuture first = client.send(namingRequest());
        const ModelFuture second = client.send(namingRequest());
        for (const ModelFuture &future : {first, second}) {
            const ModelOutcome outcome = future.result();
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorDescription()));
        }
        // Asked whether it runs during the 3 s of quiet, and found running each time.
        QVERIFY2(server.paths().count("/health") - healthBefore >= 2, server.paths().join(' '));
        // Long silence by itself must not change the client's finding about the server.
        QVERIFY(client.isAvailable());
        QCOMPARE(server.abandonedCount(), 0);
    }

    // No more requests are open at the server than it serves: its slots when /props says,
    // else a few, and one at a time after a request was given up.
    void sendsNoMoreThanTheServerServes_data()
    {
        QTest::addColumn<int>("serverSlots");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("mostOpen");
        QTest::newRow("one slot, reported") << 1 << true << 1;
        QTest::newRow("two slots, reported") << 2 << true << 2;
        // The server works on one request at a time but doesn't say so. The client then uses its
        // own default and has four open.
        QTest::newRow("not reported") << 1 << false << 4;
    }
    void sendsNoMoreThanTheServerServes()
    {
        QFETCH(int, serverSlots);
        QFETCH(bool, reported);
        QFETCH(int, mostOpen);
        Server server;
        server.setSlots(serverSlots);
        server.on("/health", Server::status(200));
        if (reported)
            server.on("/props", Server::status(200, QStringLiteral(R"({"total_slots":%1})").arg(serverSlots).toUtf8()));
        // Each answer takes long enough for requests to overlap, so the peak at the server shows
        // how many the client lets out together.
        server.on(Server::chatPath, Server::streamedChat(R"({"name":"x"})", 50, 100, 2));
        LocalModelClient client(settingsFor(server));
        QCOMPARE(probedState(client), ModelAvailability::available);
        QCOMPARE(client.serverSlots(), reported ? std::optional<int>(serverSlots) : std::nullopt);
        // The limit is known as soon as the probe has answered, before anything is sent.
        QCOMPARE(client.sendLimit(), mostOpen);
        QList<ModelFuture> futures;
        // Twice the highest limit in the table, so that in every row some requests have to wait in
        // the client.
        for (int i = 0; i < 8; ++i)
            futures.append(client.send(namingRequest()));
        for (const ModelFuture &future : futures)
            QVERIFY2(future.result().succeeded(), qPrintable(future.result().errorDescription()));
        // Compared for equality: sending too many fails the test, and so does leaving slots
        // unused.
        QCOMPARE(server.mostOpen(), mostOpen);
        // The requests that had to wait are sent later and none is lost.
        QCOMPARE(server.answeredCount(), 8);
    }

    // After a request was given up, the next ones go one at a time, until the server is
    // found unavailable and then available again.
    void afterGivingUpOneAtATime()
    {
        // Atomic because the handler may run on another thread than the test, and shared so that
        // the handler keeps it alive for itself.
        auto silent = std::make_shared<std::atomic_bool>(true);
        Server server;
        // The server could take four at once, so a peak of one further down comes from the client
        // holding back.
        server.setSlots(4);
        server.on("/health", Server::status(200));
        server.on(Server::chatPath, [silent](const Server::Request &) {
            Server::Response never = Server::chatAnswer("{}");
            never.delayMs = 5000;
            return *silent ? never : Server::streamedChat(R"({"name":"x"})", 50, 100, 2);
        });
        ModelSettings settings = settingsFor(server);
        settings.namingTimeout = 400ms;
        LocalModelClient client(settings);
        QCOMPARE(probedState(client), ModelAvailability::available);
        const ModelFuture first = client.send(namingRequest());
        const ModelFuture second = client.send(namingRequest());
        QCOMPARE(first.result().error->kind, Kind::timeout);
        QCOMPARE(second.result().error->kind, Kind::timeout);
        // Both connections must be gone before the peak is reset below; one still open would count
        // beside the new requests.
        QTRY_COMPARE_WITH_TIMEOUT(server.abandonedCount(), 2, 10'000);
        QCOMPARE(client.sendLimit(), 1);

        *silent = false;
        // The peak of two from the first part would otherwise hide what happens now.
        server.resetMostOpen();
        QList<ModelFuture> futures;
        for (int i = 0; i < 4; ++i)
            futures.append(client.send(namingRequest()));
        for (const ModelFuture &future : futures)
            QVERIFY(future.result().succeeded());
        // The limit stays at one even though these requests succeed: the answers alone don't raise
        // it again.
        QCOMPARE(server.mostOpen(), 1);
    }

    // While nothing runs the server is probed every poll interval: one started later is
    // noticed without anyone asking.
    void idleClientNoticesAServerThatStarts()
    {
        // The port is chosen first so that the client can be pointed at it while nothing listens
        // there yet.
        const quint16 port = Server::unusedPort();
        LocalModelClient client(settingsBeforeTheServer(port, 200ms));
        QCOMPARE(probedState(client), ModelAvailability::unreachable);
        // Set up before the server starts, since a poll may find it soon after.
        QSignalSpy changed(&client, &LocalModelClient::availabilityChanged);
        Server server(port);
        // Another process could have taken the port in the meantime; then the test ends here and
        // not in a long wait.
        QVERIFY(server.isListening());
        server.on("/health", Server::status(200));
        // Between the server's start and this wait nothing asks the client anything, so the change
        // can come only from its polling every 200 ms.
        QVERIFY(changed.wait(10'000));
        QCOMPARE(changed.takeFirst().at(0).value<ModelAvailability>(), ModelAvailability::available);
        QVERIFY(server.paths().count("/health") >= 1);
    }

    // A background thread can ask for a fresh finding and wait for it.
    void probeAndWaitFindsTheServerAgain()
    {
        const quint16 port = Server::unusedPort();
        // Without polling, the new state has to come from the call on the other thread.
        LocalModelClient client(settingsBeforeTheServer(port, 0ms));
        QCOMPARE(probedState(client), ModelAvailability::unreachable);
        Server server(port);
        server.on("/health", Server::status(200));
        // Minus one means that no answer has come yet; the values of ModelAvailability are stored
        // as integers beside it.
        std::atomic<int> found{-1};
        // The call blocks until the probe has answered, so it gets a thread of its own while the
        // test's thread keeps running its event loop below.
        std::thread asking([&] { found = int(client.probeAndWait()); });
        QTRY_VERIFY_WITH_TIMEOUT(found >= 0, 10'000);
        asking.join();
        QCOMPARE(ModelAvailability(found.load()), ModelAvailability::available);
    }

    // What the server says of itself: llama-server's slots and vision in /props, Ollama's
    // capabilities in /api/show for the model it lists.
    void serverTraits_data()
    {
        QTest::addColumn<Routes>("routes");
        QTest::addColumn<std::optional<int>>("serverSlots");
        QTest::addColumn<bool>("acceptsImages");
        // Used by both Ollama rows. Its id is the model name that the test then expects in the
        // body sent to /api/show.
        const Server::Response models = Server::status(200, R"({"data":[{"id":"llava:7b"}]})");
        QTest::newRow("llama-server, one slot, vision")
            << Routes{{"/health", Server::status(200)},
                      {"/props", Server::status(200, R"({"total_slots":1,"modalities":{"vision":true,"audio":false}})")}}
            << std::optional<int>(1) << true;
        QTest::newRow("llama-server, four slots, text only")
            << Routes{{"/health", Server::status(200)},
                      {"/props", Server::status(200, R"({"total_slots":4,"modalities":{"vision":false}})")}}
            << std::optional<int>(4) << false;
        // The number of slots is a string here. A value of the wrong type counts as not given and
        // must not make the probe fail.
        QTest::newRow("llama-server of old, props without them")
            << Routes{{"/health", Server::status(200)}, {"/props", Server::status(200, R"({"total_slots":"many"})")}}
            << std::optional<int>() << false;
        QTest::newRow("Ollama, vision model")
            << Routes{{"/v1/models", models},
                      {"/api/show", Server::status(200, R"({"capabilities":["completion","vision"]})")}}
            << std::optional<int>() << true;
        QTest::newRow("Ollama, text model")
            << Routes{{"/v1/models", models}, {"/api/show", Server::status(200, R"({"capabilities":["completion"]})")}}
            << std::optional<int>() << false;
        // Without any word about them, the slots stay unknown and pictures are taken as not
        // accepted.
        QTest::newRow("says nothing") << Routes{{"/health", Server::status(200)}} << std::optional<int>() << false;
    }
    void serverTraits()
    {
        QFETCH(Routes, routes);
        QFETCH(std::optional<int>, serverSlots);
        QFETCH(bool, acceptsImages);
        Server server;
        for (const auto &[path, response] : routes)
            server.on(path, response);
        LocalModelClient client(ModelSettings::forEndpoint(server.endpoint()));
        QCOMPARE(probedState(client), ModelAvailability::available);
        QCOMPARE(client.serverSlots(), serverSlots);
        QCOMPARE(client.acceptsImages(), acceptsImages);
        // Only the rows without /health reach /api/show. No model is set in this test, so the name
        // in the body can come only from the list.
        for (const Server::Request &request : server.requests()) {
            if (request.path == "/api/show")
                QCOMPARE(request.body, QByteArray(R"({"model":"llava:7b"})"));
        }
    }

    void requestsFromSeveralThreadsAtOnce()
    {
        Server server;
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", [](const Server::Request &request) {
            // Answers with the prompt's last word, so each caller can tell its own answer.
            const QByteArray body = request.body;
            // The prompt is the last text in the messages, so this finds its closing quote. For
            // "file 2" the last space before it is the one after "file", and the slice between is
            // "2".
            const qsizetype end = body.lastIndexOf("\"}],");
            const qsizetype start = body.lastIndexOf(' ', end) + 1;
            Server::Response response = Server::chatAnswer(body.mid(start, end - start));
            // Holds the answers back so that the three requests overlap; otherwise each could be
            // done before the next begins.
            response.delayMs = 100;
            return response;
        });
        LocalModelClient client(settingsFor(server));
        // Has its full size from the start, and each thread writes only the element of its own
        // index, so no lock is needed.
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
        // Ordered by caller, not by time of arrival. An answer handed to the wrong caller would
        // appear here as a swapped number.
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
        // The request must be running at the server, so that the client is ended in the middle of
        // its work and not before it.
        QTRY_COMPARE_WITH_TIMEOUT(server.paths().count("/v1/chat/completions"), 1, 10'000);
        client.reset();
        // The client must settle its requests before its destructor returns, and the future has to
        // stay readable without it. Otherwise a caller still waiting would never hear of the end.
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().error->kind, Kind::cancelled);
    }
};

QTEST_MAIN(TestLocalModelClient)
#include "tst_localmodelclient.moc"
