/*
 * Drives RenamerGeneration against a scripted HTTP server and checks both what comes back and what
 * was sent. The usual path is to give a ModelServer its canned answers, build a LocalModelClient
 * from its settings, wait until the client's probe has found the server, call generate and then
 * read the recorded chat requests. The number and bodies of those requests show whether a second
 * attempt was made and how it differed. Two tests go through LocalModelServices instead, to cover
 * delivery by callback and destruction during a request.
 */
#include "support/ScriptedModelServer.h"

#include "ai/LocalModelServices.h"
#include "ai/RenamerGeneration.h"
#include "platform/Text.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <atomic>

using namespace std::chrono_literals;

using Server = ScriptedModelServer;

namespace {

// Also the filter in chats(), so that health probes are not counted as attempts.
const QByteArray chatPath = "/v1/chat/completions";

// Two operations are present, the prefix and the sequence, which is why the tests expect the name
// "Invoices" and exactly 2 actions.
QByteArray validAnswer()
{
    return R"({"name":"Invoices","addPrefix":{"text":"INV-"},"sequence":{"placement":"suffix","separator":"","digits":4,"start":10,"step":1}})";
}
// Well formed but without a single action, so generate returns nothing and makes its second
// attempt. One call therefore yields both request bodies.
QByteArray allNullAnswer()
{
    return R"({"name":"Nothing","contentBasedName":null,"findReplace":null,"spaceReplacement":null,"addPrefix":null,"addSuffix":null,"setExtension":null,"caseChange":null,"date":null,"sequence":null,"removeCharacters":null,"insertCharacters":null})";
}

// A server with a model that answers the chat requests in turn with `answers` (the last
// one again when they run out).
struct ModelServer
{
    Server server;
    explicit ModelServer(QList<Server::Response> answers)
    {
        server.on("/health", Server::status(200));
        // Shared, because copies of the handler must advance one common counter; atomic, so that
        // overlapping requests still get different turns.
        auto turn = std::make_shared<std::atomic_int>(0);
        server.on(chatPath, [answers, turn](const Server::Request &) {
            // fetch_add returns the value before the increment: with two answers the requests get
            // index 0, 1, 1 and so on. The list must hold at least one answer, or the index would
            // be -1.
            const int index = std::min<int>(turn->fetch_add(1), int(answers.size()) - 1);
            return answers[index];
        });
    }

    // Keeps the order in which the server recorded the requests, so index 0 is the first attempt
    // and index 1 the second.
    QList<Server::Request> chats() const
    {
        QList<Server::Request> result;
        for (const Server::Request &request : server.requests()) {
            if (request.path == chatPath)
                result.append(request);
        }
        return result;
    }

    ModelSettings settings() const
    {
        ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
        settings.model = QStringLiteral("test-model");
        // Must stay below the 4000 ms delay of the slow answer in the attempts table, or that row
        // would no longer time out.
        settings.renamerTimeout = std::chrono::milliseconds(1500);
        return settings;
    }
};

// The macro keeps the event loop running while it waits, so the client's probe can finish on this
// thread.
void waitUntilAvailable(const LocalModelClient &client)
{
    QTRY_VERIFY_WITH_TIMEOUT(client.isAvailable(), 10'000);
}

nlohmann::json bodyOf(const Server::Request &request)
{
    return nlohmann::json::parse(request.body.constData(), request.body.constData() + request.body.size());
}

// The second message holds the attempt's prompt directly followed by the request text; the first
// one carries the instructions.
QString userMessage(const Server::Request &request)
{
    return QString::fromStdString(bodyOf(request)["messages"][1]["content"].get<std::string>());
}

// Trimming lets the stored file end in a newline that the sent body does not have. A missing file
// gives an empty array, so the comparison that follows fails.
QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(QV_TEST_DATA_DIR "/ai/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "no golden file" << name;
    return file.readAll().trimmed();
}

// The cancel check for calls that are meant to run to their own end.
const auto never = [] { return false; };

} // namespace

class TestRenamerGeneration : public QObject
{
    Q_OBJECT

private slots:
    void instructionsAndPromptsAreExact()
    {
        const QString instructions = RenamerAIGenerator::defaultInstructions();
        QCOMPARE(instructions.toUtf8().size(), 2054);
        QCOMPARE(instructions.split(u'\n').size(), 24);
        QVERIFY(!instructions.endsWith(u'\n'));
        QVERIFY(instructions.startsWith(QStringLiteral("You are a compiler for a Linux file-renaming app.")));
        // count() includes overlapping matches, so a run of four spaces would count twice. A total
        // of 3 together with the three phrases below means that each has exactly three spaces and
        // that no other such run exists.
        QCOMPARE(instructions.count(QStringLiteral("   ")), 3);
        for (const char *kept : {"of its   content", "by   what", "whole   name"})
            QVERIFY2(instructions.contains(QLatin1String(kept)), kept);
        QCOMPARE(RenamerGeneration::firstPrompt().size(), 21);
        QCOMPARE(RenamerGeneration::retryPrompt().size(), 137);
    }

    // Both attempts' bodies as sent: instructions with the schema, the prompt, the options.
    void requestBodiesMatchGolden()
    {
        ModelServer model({Server::chatAnswer(allNullAnswer())});
        LocalModelClient client(model.settings());
        waitUntilAvailable(client);
        QVERIFY(!RenamerGeneration::generate(client, {}, QStringLiteral("put INV- in front"), never));
        const QList<Server::Request> chats = model.chats();
        QCOMPARE(chats.size(), 2);
        QCOMPARE(chats[0].body, golden("renamer-request-first.json"));
        QCOMPARE(chats[1].body, golden("renamer-request-retry.json"));
    }

    // A blank request sends nothing. A model that is still loading is asked anyway (the
    // request finds out), once: a server that does not answer would not do better at once.
    void blankRequestsSendNothingAndAServerThatDoesNotAnswerIsAskedOnce()
    {
        ModelServer model({Server::chatAnswer(validAnswer())});
        LocalModelClient client(model.settings());
        waitUntilAvailable(client);
        // U+3000 is the ideographic space: trimming only ASCII white space would leave it over and
        // send a request. The server would answer that with a valid renamer, so both checks would
        // notice.
        QVERIFY(!RenamerGeneration::generate(client, {}, QStringLiteral(" \n\t\u3000\n "), never));
        QVERIFY(model.chats().isEmpty());

        ModelServer loading({Server::chatAnswer(validAnswer())});
        // The test relies on these handlers taking over from those the constructor set for the
        // same paths. They are in place before the client exists, so its first probe already gets
        // the 503.
        loading.server.on("/health", Server::status(503));
        loading.server.on("/v1/chat/completions", Server::status(503, R"({"error":"Loading model"})"));
        LocalModelClient loadingClient(loading.settings());
        // waitUntilAvailable cannot be used here, as this client never becomes available; the end
        // of the first probe is awaited instead.
        QSignalSpy probed(&loadingClient, &LocalModelClient::probed);
        QVERIFY(probed.wait(10'000));
        const GeneratedRenamer answer = RenamerGeneration::generate(loadingClient, {}, QStringLiteral("make it lowercase"), never);
        QVERIFY(!answer);
        QCOMPARE(answer.failure, AIFailure::notAnswering);
        QCOMPARE(loading.chats().size(), 1);
    }

    // What was last found of the server does not refuse a request: a server that started
    // since is asked, and one that stopped since is told as not answering.
    void theRequestFindsOutWhetherTheServerAnswers()
    {
        const quint16 port = Server::unusedPort();
        ModelSettings settings = ModelSettings::forEndpoint(Server::endpointOf(port));
        settings.model = QStringLiteral("test-model");
        // The check further down that the client still holds its old finding needs that no new
        // probe runs in between.
        settings.pollInterval = 0ms;
        LocalModelClient client(settings);
        QSignalSpy probed(&client, &LocalModelClient::probed);
        // Waiting for the probe makes the unavailable state a real finding and not just the state
        // before any probe.
        QVERIFY(probed.wait(10'000));
        QVERIFY(!client.isAvailable());
        const GeneratedRenamer refused = RenamerGeneration::generate(client, {}, QStringLiteral("put INV- in front"), never);
        QCOMPARE(refused.failure, AIFailure::notAnswering);

        Server server(port);
        // Another process could have taken the port since it was picked; the test stops here in
        // that case.
        QVERIFY(server.isListening());
        server.on("/v1/chat/completions", Server::chatAnswer(validAnswer()));
        QVERIFY(!client.isAvailable()); // still the old finding
        const GeneratedRenamer made = RenamerGeneration::generate(client, {}, QStringLiteral("put INV- in front"), never);
        QVERIFY(made);
        QCOMPARE(made->name, QStringLiteral("Invoices"));
    }

    // Trimmed first, then cut to 2,000 user-perceived characters: an emoji sequence joined
    // with zero-width joiners that straddles the limit in code units is kept whole, and both
    // attempts carry the same text.
    void longRequestsAreCutAtWholeCharacters()
    {
        // Four emoji of two UTF-16 units each and three joiners: 11 code units, but one
        // user-perceived character.
        const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        QCOMPARE(Text::graphemeCount(family), 1);
        // The sequence is character 1,996 and covers code units 1,996 to 2,006, so a cut at 2,000
        // units would split it. Counted in characters, 1,995 + 1 leaves room for 4 of the b's.
        const QString body = QString(1995, u'a') + family + QString(500, u'b');
        // The three leading white-space characters show the order of the steps: cutting before
        // trimming would leave only 1 b instead of 4.
        const QString request = QStringLiteral("  \n") + body;
        QVERIFY(request.size() > 2500);
        const QString expected = QString(1995, u'a') + family + QString(4, u'b');

        ModelServer model({Server::chatAnswer(allNullAnswer())});
        LocalModelClient client(model.settings());
        waitUntilAvailable(client);
        QVERIFY(!RenamerGeneration::generate(client, {}, request, never));
        const QList<Server::Request> chats = model.chats();
        QCOMPARE(chats.size(), 2);
        QCOMPARE(userMessage(chats[0]), RenamerGeneration::firstPrompt() + expected);
        QCOMPARE(userMessage(chats[1]), RenamerGeneration::retryPrompt() + expected);

        // One character later the sequence would be the 2,001st: left out entirely.
        const QString later = QString(2000, u'a') + family;
        QCOMPARE(RenamerGeneration::cutRequest(later), QString(2000, u'a'));
    }

    // Whatever goes wrong in the first attempt leads to exactly one more, with the second
    // prompt and options, unless the server went silent; a renamer comes back only with at
    // least one action.
    void attemptsUntilARenamerWithActions_data()
    {
        // The answers are served in turn, "requests" is the number of chat requests expected, and
        // "renamer" tells whether the call returns one.
        QTest::addColumn<QList<Server::Response>>("answers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("renamer");

        const Server::Response valid = Server::chatAnswer(validAnswer());
        Server::Response slow = valid;
        slow.delayMs = 4000;
        // Here the HTTP body itself is broken JSON; in the "malformed answer" row the chat reply
        // is intact and only the text inside it is cut off.
        Server::Response notJSON;
        notJSON.body = "{\"choices\": [";
        QTest::newRow("valid at once") << QList{valid} << 1 << true;
        QTest::newRow("every operation null, twice") << QList{Server::chatAnswer(allNullAnswer())} << 2 << false;
        // Both operations are set, but their texts are blank, so they count as no action and the
        // second attempt follows.
        QTest::newRow("only blank texts, then valid")
            << QList{Server::chatAnswer(R"({"name":"x","addPrefix":{"text":"   "},"findReplace":{"find":" ","replaceWith":"","isRegex":false,"caseSensitive":false,"scope":"nameOnly"}})"),
                     valid}
            << 2 << true;
        QTest::newRow("malformed answer, then valid") << QList{Server::chatAnswer("{\"name\":"), valid} << 2 << true;
        QTest::newRow("not a chat answer, then valid") << QList{notJSON, valid} << 2 << true;
        QTest::newRow("cut at the token limit, then valid")
            << QList{Server::chatAnswer("{\"name\":\"x\",\"addPr", "length"), valid} << 2 << true;
        // A 500 still counts as an answer and is followed by a second attempt, unlike the 503 of a
        // loading model or a timeout.
        QTest::newRow("server error twice") << QList{Server::status(500)} << 2 << false;
        // The second answer is valid on purpose: if the model were asked again, a renamer would
        // come back and the row would fail.
        QTest::newRow("timed out: not asked again") << QList{slow, valid} << 1 << false;
    }

    void attemptsUntilARenamerWithActions()
    {
        QFETCH(QList<Server::Response>, answers);
        QFETCH(int, requests);
        QFETCH(bool, renamer);

        ModelServer model(answers);
        LocalModelClient client(model.settings());
        waitUntilAvailable(client);
        const GeneratedRenamer result =
            RenamerGeneration::generate(client, {}, QStringLiteral("put INV- in front and a number at the end"), never);
        QCOMPARE(bool(result), renamer);
        if (result) {
            QCOMPARE(result->name, QStringLiteral("Invoices"));
            QCOMPARE(result->actions.size(), 2);
        }

        const QList<Server::Request> chats = model.chats();
        // A mismatch ends the test here, which protects the indexing of chats below.
        QCOMPARE(chats.size(), requests);
        const nlohmann::json first = bodyOf(chats[0]);
        QCOMPARE(first["temperature"].get<double>(), 0.0);
        QCOMPARE(first["top_k"].get<int>(), 1);
        QCOMPARE(first["max_tokens"].get<int>(), 1600);
        QVERIFY(userMessage(chats[0]).startsWith(RenamerGeneration::firstPrompt()));
        // The first attempt always takes the likeliest token (temperature 0, top_k 1). The second
        // one samples among 20, so it can leave the path that failed, while the fixed seed keeps
        // it repeatable.
        if (requests == 2) {
            const nlohmann::json second = bodyOf(chats[1]);
            QCOMPARE(second["temperature"].get<double>(), 0.3);
            QCOMPARE(second["top_k"].get<int>(), 20);
            QCOMPARE(second["seed"].get<int>(), 0);
            QCOMPARE(second["max_tokens"].get<int>(), 1600);
            QVERIFY(userMessage(chats[1]).startsWith(RenamerGeneration::retryPrompt()));
        }
    }

    // The services answer on the main thread, several requests at once.
    void servicesAnswerOnTheMainThread()
    {
        ModelServer model({Server::chatAnswer(validAnswer())});
        auto services = std::make_shared<LocalModelServices>(
            std::make_shared<LocalModelClient>(model.settings()));
        waitUntilAvailable(*services->client());
        QList<QThread *> threads;
        int renamers = 0;
        for (int i = 0; i < 3; ++i) {
            // The callback writes to locals by reference and without a lock. That works because it
            // runs on the main thread, while the wait below keeps this function alive and its
            // event loop turning.
            services->generateRenamer({}, QStringLiteral("put INV- in front"),
                                      [&](GeneratedRenamer renamer) {
                                          threads.append(QThread::currentThread());
                                          renamers += renamer ? 1 : 0;
                                      });
        }
        QTRY_COMPARE_WITH_TIMEOUT(threads.size(), 3, 10'000);
        QCOMPARE(renamers, 3);
        QCOMPARE(threads, QList<QThread *>(3, qApp->thread()));
    }

    // Services destroyed while the model works (the application quits): the request is
    // aborted, no second attempt follows and no answer is delivered.
    void destroyingTheServicesCancelsTheRequest()
    {
        Server::Response held = Server::chatAnswer(validAnswer());
        held.delayMs = 30'000;
        ModelServer model({held});
        auto services = std::make_shared<LocalModelServices>(
            std::make_shared<LocalModelClient>(model.settings()));
        waitUntilAvailable(*services->client());
        bool answered = false;
        services->generateRenamer({}, QStringLiteral("put INV- in front"),
                                  [&](GeneratedRenamer) { answered = true; });
        // The request must have reached the server first; otherwise the services would be
        // destroyed before there was anything to abort.
        QTRY_COMPARE_WITH_TIMEOUT(model.chats().size(), 1, 10'000);

        QElapsedTimer clock;
        clock.start();
        services.reset();
        // The answer is held for 30 seconds, so a quick return shows that the destructor does not
        // wait for it.
        QVERIFY(clock.elapsed() < 5'000);
        QTRY_COMPARE_WITH_TIMEOUT(model.server.abandonedCount(), 1, 10'000);
        // Runs the event loop a little longer, so that an unwanted second request or a late
        // callback has time to show up.
        QTest::qWait(300);
        QCOMPARE(model.chats().size(), 1);
        QVERIFY(!answered);
    }

    // A cancel that ends the first attempt is final: no second attempt.
    void cancellingDuringTheFirstAttemptEndsTheCall()
    {
        Server::Response held = Server::chatAnswer(validAnswer());
        held.delayMs = 30'000;
        ModelServer model({held});
        LocalModelClient client(model.settings());
        waitUntilAvailable(client);
        // Turns true once the server has recorded the first chat request, so the cancel falls
        // within that attempt and not before it.
        const auto cancelled = [&model] { return !model.chats().isEmpty(); };
        QVERIFY(!RenamerGeneration::generate(client, {}, QStringLiteral("put INV- in front"), cancelled));
        QTRY_COMPARE_WITH_TIMEOUT(model.server.abandonedCount(), 1, 10'000);
        QTest::qWait(300);
        QCOMPARE(model.chats().size(), 1);
    }
};

// Creates the application object that qApp refers to above and runs the slots. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestRenamerGeneration)
#include "tst_renamergeneration.moc"
