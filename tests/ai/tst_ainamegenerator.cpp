/*
 * Checks the name generator from two sides. Data tables drive its text steps, building the prompt
 * and cleaning the answer, while generateName runs against a scripted server through a
 * LocalModelClient. Model ties server and client together: it scripts the answers first, then
 * builds the client and waits for its probe, and after that a test may ask for a name.
 * ContentSignals go in, a chat request reaches the server, and a GeneratedName with either a name
 * or a failure comes out. The tests read the recorded requests back through chatBodies, and
 * counting them shows that nothing was retried or sent after a cancel.
 */
#include "support/ScriptedModelServer.h"

#include "ai/AINameGenerator.h"
#include "ai/GenerationSchema.h"
#include "ai/LocalModelClient.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <thread>

using Server = ScriptedModelServer;

// QTest columns and QFETCH carry these types as QVariant values, which needs a metatype. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace
// below.
Q_DECLARE_METATYPE(ContentSignals)
Q_DECLARE_METATYPE(AIFailure)
Q_DECLARE_METATYPE(ScriptedModelServer::Response)

namespace {

// A one-slot model server that answers every chat request with `answer`, and a client of
// it that has seen the server answer.
struct Model
{
    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the client can still close its connections to a server that exists.
    Server server;
    std::unique_ptr<LocalModelClient> client;

    // Both paths are scripted before the client exists, so that its probe of the server finds an
    // answer waiting.
    explicit Model(const Server::Response &answer)
    {
        server.on("/health", Server::status(200));
        server.on("/v1/chat/completions", answer);
        ModelSettings settings = ModelSettings::forEndpoint(server.endpoint());
        settings.model = QStringLiteral("test-model");
        client = std::make_unique<LocalModelClient>(settings);
        // The wait runs the event loop until the signal comes or ten seconds pass. A timeout only
        // prints a warning, and the Model is built all the same.
        QSignalSpy probed(client.get(), &LocalModelClient::probed);
        if (!probed.wait(10'000))
            qWarning() << "the probe did not answer";
    }

    // Leaves out the probes of /health, so that the size of the list is the number of names asked
    // for. A body that is not JSON makes parse throw.
    QList<nlohmann::json> chatBodies() const
    {
        QList<nlohmann::json> bodies;
        for (const Server::Request &request : server.requests()) {
            if (request.path == "/v1/chat/completions")
                bodies.append(nlohmann::json::parse(request.body.toStdString()));
        }
        return bodies;
    }
};

// Throws when the value is not a JSON string, so a number or null in a request cannot pass for
// text.
QString text(const nlohmann::json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The extension is what follows the last dot, in lower case: "IMG_1.jpg" gives "jpg" and
// "Photos.2024" gives "2024". A name without a dot would come back whole as its own extension,
// because section returns the entire string when the separator is missing.
ContentSignals signalsOf(const QString &fileName, const QString &snippet = {}, const QStringList &tags = {})
{
    ContentSignals content;
    content.fileName = fileName;
    content.ext = fileName.section(u'.', -1).toLower();
    content.textSnippet = snippet;
    content.imageTags = tags;
    return content;
}

// Counts copies and not code units: 1,499 copies of "e" with a combining accent are 2,998 QChars.
QString repeated(const QString &grapheme, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += grapheme;
    return text;
}

} // namespace

class TestAINameGenerator : public QObject
{
    Q_OBJECT

private slots:
    // The texts the model is given, byte for byte: their length, lines and the characters
    // outside ASCII.
    void instructions()
    {
        // Sizes are taken from the UTF-8 bytes, where a dash or an arrow counts as three. Any edit
        // to the instructions, even of one character, has to be matched by the numbers here.
        const QByteArray files = AINameGenerator::defaultInstructions().toUtf8();
        const QByteArray folders = AINameGenerator::defaultFolderInstructions().toUtf8();
        QCOMPARE(files.size(), 596);
        QCOMPARE(folders.size(), 716);
        QCOMPARE(files.count('\n'), 5);
        QCOMPARE(folders.count('\n'), 6);
        QVERIFY(!files.endsWith('\n') && !folders.endsWith('\n'));
        QVERIFY(files.startsWith("You name files for a Linux batch-renaming app."));
        QVERIFY(folders.startsWith("You name folders for a Linux batch-renaming app."));
        // The space after the last hex escape ends it; a hex digit placed directly behind would be
        // read as part of the escape.
        QVERIFY(files.contains("what the file IS \xE2\x80\x94 the name only"));
        QVERIFY(files.endsWith("Jane Doe's CV \xE2\x86\x92 \"Jane Doe Resume\"."));
        QVERIFY(folders.endsWith("source files \xE2\x86\x92 \"Source Code\"."));
    }

    // The row of 1,500 characters also fixes the order of steps. Its two leading spaces are
    // trimmed before the cut, leaving 1,499 accented letters and one "x"; cutting first would
    // spend two of the 1,500 places on the spaces and lose the "x" and one accented letter.
    void prompt_data()
    {
        QTest::addColumn<ContentSignals>("content");
        QTest::addColumn<QString>("prompt");

        // A snippet of nothing but white space drops the whole section, its heading included,
        // instead of leaving an empty one.
        QTest::newRow("name only, blank snippet")
            << signalsOf("scan.pdf", " \n\t  ") << QStringLiteral("Current file name: scan.pdf");
        // Twelve labels go in, and the first eight come out in the order given.
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("label%1").arg(i);
        QTest::newRow("eight of twelve labels")
            << signalsOf("IMG_1.jpg", {}, twelve)
            << QStringLiteral("Current file name: IMG_1.jpg\nImage labels: label1, label2, label3, label4, label5, "
                              "label6, label7, label8");
        QTest::newRow("labels and a trimmed snippet")
            << signalsOf("a.png", "\n  Total due: 40  \n", {"receipt"})
            << QStringLiteral("Current file name: a.png\nImage labels: receipt\nContent snippet:\nTotal due: 40");
        // Characters as the reader sees them: an accent built of two scalars, a family emoji
        // of seven, each counts once.
        QTest::newRow("1,500 of 3,000 characters")
            << signalsOf("notes.txt", "  " + repeated(QStringLiteral("e\u0301"), 1499) + repeated("x", 1501))
            << "Current file name: notes.txt\nContent snippet:\n" + repeated(QStringLiteral("e\u0301"), 1499) + "x";
        // Three emoji held together by two joiners take eight UTF-16 code units, so 1,500 of them
        // are 12,000 units. A limit counted in units would cut far earlier and could split one in
        // the middle.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("emoji are one character")
            << signalsOf("f.txt", repeated(family, 1600))
            << "Current file name: f.txt\nContent snippet:\n" + repeated(family, 1500);
    }

    void prompt()
    {
        QFETCH(ContentSignals, content);
        QFETCH(QString, prompt);
        QCOMPARE(AINameGenerator::namingPrompt(content), prompt);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("cleaned"); // "<none>": no name

        QTest::newRow("repeated extension in capitals") << "Acme Invoice 4471.PDF" << "pdf" << "Acme Invoice 4471";
        QTest::newRow("no extension to strip") << "Acme Invoice 4471.PDF" << "" << "Acme Invoice 4471.PDF";
        QTest::newRow("another extension stays") << "Acme Invoice.pdf" << "txt" << "Acme Invoice.pdf";
        // The dot belongs to the match, so a name that merely ends in the same letters keeps them.
        QTest::newRow("extension without its dot stays") << "Acme Invoicepdf" << "pdf" << "Acme Invoicepdf";
        // The second trim matters: taking ".pdf" off "Lease .pdf" leaves "Lease " with a space at
        // its end.
        QTest::newRow("trimmed, then stripped, then trimmed") << "  Lease .pdf \n" << "pdf" << "Lease";
        QTest::newRow("line feed inside") << "Jane Doe\nResume" << "" << "Jane Doe Resume";
        // The pair counts as one line break and gives one space, not two.
        QTest::newRow("carriage return and line feed") << "Jane Doe\r\nResume" << "" << "Jane Doe Resume";
        QTest::newRow("only spaces") << "   " << "pdf" << "<none>";
        QTest::newRow("only the extension") << ".pdf" << "pdf" << "<none>";
        // Quotes, colons, slashes and a final dot pass through, so a cleaned name is still free
        // text and not a ready path component.
        QTest::newRow("punctuation stays") << "Q3: \"Plan\"/Draft." << "" << "Q3: \"Plan\"/Draft.";
        // QStringLiteral takes its length from the array, so the NUL stays inside the string. A
        // plain char pointer would end there and the row would test nothing.
        QTest::newRow("NUL") << QStringLiteral("Acme\u0000 Invoice") << "" << "Acme Invoice";
        QTest::newRow("only controls") << QStringLiteral("\u0000\u0007\u001b") << "" << "<none>";
        QTest::newRow("DEL and C1") << QStringLiteral("A\u007fB\u0085C\u009f") << "" << "ABC";
        // Unlike a line feed, a tab is dropped without a space in its place, as the other control
        // characters are.
        QTest::newRow("tab") << QStringLiteral("Acme\tInvoice") << "" << "AcmeInvoice";
        // The override would show "Invoice fdp.exe" as "Invoice exe.pdf".
        QTest::newRow("right-to-left override")
            << QStringLiteral("Invoice \u202Eexe.pdf") << "pdf" << "Invoice exe";
        QTest::newRow("embeddings and isolates")
            << QStringLiteral("\u202AA\u202B\u202C\u202DB\u2066C\u2067\u2068\u2069") << "" << "ABC";
        // These are format characters in Unicode, the same category as the direction controls
        // above, so cleaning cannot drop the whole category. Without its joiners the family would
        // fall apart into three emoji.
        QTest::newRow("ZWJ emoji, ZWNJ and soft hyphen stay")
            << QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 Trip\u200C\u00ADNotes") << ""
            << QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 Trip\u200C\u00ADNotes");
        // Control characters have to go before the extension is compared; otherwise the name would
        // end in NUL and ".pdf" would not match.
        QTest::newRow("extension after a control character")
            << QStringLiteral("Report.pdf\u0000") << "pdf" << "Report";
        // The comparison ignores case beyond ASCII too, since "É" has to match "é".
        QTest::newRow("accented extension") << QStringLiteral("Résumé.CAFÉ") << QStringLiteral("café")
                                            << QStringLiteral("Résumé");
    }

    void cleaning()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, cleaned);
        // The marker keeps a missing name apart from an empty one: a returned empty string would
        // compare as "" and fail the rows that expect no name.
        QCOMPARE(AINameGenerator::cleanedGeneratedName(name, ext).value_or(QStringLiteral("<none>")), cleaned);
    }

    // One request per call, through the client: the instructions by kind and the schema
    // in the system message, the prompt as the user's message, the schema as the answer's
    // constraint, greedy sampling of at most 200 tokens.
    void request()
    {
        // Both calls below get this same answer, so what differs between their results comes from
        // the signals passed in.
        Model model(Server::chatAnswer(R"({"name":"Acme Invoice 4471.pdf"})"));
        const AINameGenerator generator;
        QCOMPARE(generator.generateName(signalsOf("scan.pdf", "ACME"), *model.client, CancelToken()).name,
                 std::optional(QStringLiteral("Acme Invoice 4471")));
        // signalsOf takes "2024" for the extension here, and the ".pdf" in the answer stays. The
        // flag set next is what selects the folder instructions, checked further down on the
        // second body.
        ContentSignals folder = signalsOf("Photos.2024", "Folder containing 0 items.");
        folder.isDirectory = true;
        QCOMPARE(generator.generateName(folder, *model.client, CancelToken()).name,
                 std::optional(QStringLiteral("Acme Invoice 4471.pdf")));

        const QList<nlohmann::json> bodies = model.chatBodies();
        QCOMPARE(bodies.size(), 2);
        const nlohmann::json &file = bodies[0];
        const QString schemaText = QString::fromUtf8(GenerationSchema::compactText(AINameGenerator::schema()));
        // The expected text is put together from the generator's own instructions and schema, so
        // this checks how they are joined; their wording is fixed elsewhere.
        QCOMPARE(text(file["messages"][0]["content"]),
                 AINameGenerator::defaultInstructions()
                     + "\n\nAnswer with one JSON value that follows this JSON schema:\n" + schemaText);
        QVERIFY(text(bodies[1]["messages"][0]["content"]).startsWith(AINameGenerator::defaultFolderInstructions() + "\n\n"));
        QCOMPARE(text(file["messages"][1]["content"]), QStringLiteral("Current file name: scan.pdf\nContent snippet:\nACME"));
        QCOMPARE(file["max_tokens"].get<int>(), 200);
        QCOMPARE(file["temperature"].get<double>(), 0.0);
        QCOMPARE(file["top_k"].get<int>(), 1);
        QCOMPARE(text(file["response_format"]["json_schema"]["name"]), QStringLiteral("AIGeneratedName"));
        // The schema is compared as text, so the order of its keys counts as well as their
        // content. Neighbouring raw literals join into one string without line breaks.
        QCOMPARE(schemaText,
                 QStringLiteral(R"({"type":"object","properties":{"name":{"description":"A short descriptive file name )"
                                R"(with no extension, 2–6 words, Title Case.","type":"string"}},"required":["name"],)"
                                R"("additionalProperties":false})"));
    }

    // Whatever is not an object with a text "name" that survives cleaning gives no name,
    // with what the user is told of it, and nothing is asked twice.
    void failedAnswers_data()
    {
        // The failure column tells the kinds apart: trouble reported by the server, an answer that
        // arrived but cannot be used, and a stream that stopped early.
        QTest::addColumn<Server::Response>("answer");
        QTest::addColumn<AIFailure>("failure");
        QTest::newRow("server error") << Server::status(500, R"({"error":"boom"})") << AIFailure::serverError;
        // A 503 is reported as notAnswering, while the 500 above is a serverError.
        QTest::newRow("model still loading") << Server::status(503) << AIFailure::notAnswering;
        QTest::newRow("not JSON") << Server::chatAnswer("Acme Invoice") << AIFailure::unusableAnswer;
        QTest::newRow("an array") << Server::chatAnswer(R"(["Acme"])") << AIFailure::unusableAnswer;
        QTest::newRow("no name") << Server::chatAnswer(R"({"title":"Acme"})") << AIFailure::unusableAnswer;
        // The number is not turned into the text "4471"; the value has to be a JSON string.
        QTest::newRow("a number") << Server::chatAnswer(R"({"name":4471})") << AIFailure::unusableAnswer;
        // In the raw literal the escapes reach the JSON parser as written. It decodes them to NUL
        // and the override, and cleaning then leaves nothing.
        QTest::newRow("blank once cleaned") << Server::chatAnswer(R"({"name":" \u0000\u202e "})") << AIFailure::unusableAnswer;
        // The closing quote and brace are missing and "length" is given as the reason for
        // stopping, so no part of the name is rescued.
        QTest::newRow("cut at the token limit") << Server::chatAnswer(R"({"name":"Acme)", "length") << AIFailure::unusableAnswer;
        QTest::newRow("stream broken off") << Server::streamedChat(R"({"name":"Acme"})", 10, 10, 2).withoutLastPiece()
                                           << AIFailure::gaveUp;
    }

    void failedAnswers()
    {
        QFETCH(Server::Response, answer);
        QFETCH(AIFailure, failure);
        Model model(answer);
        const GeneratedName generated = AINameGenerator().generateName(signalsOf("a.pdf"), *model.client, CancelToken());
        QCOMPARE(generated.name, std::nullopt);
        QCOMPARE(generated.failure, failure);
        // One body and no more shows that a failed answer is not followed by a second attempt.
        QCOMPARE(model.chatBodies().size(), 1);
    }

    // A cancel ends the wait at once and closes the request's connection; a request that
    // is cancelled before it starts, or a model that is not there, sends nothing.
    void cancelAndUnavailable()
    {
        // Thirty seconds of delay keep the request open, so the cancel arrives while the client is
        // waiting for the answer.
        Server::Response slow = Server::chatAnswer(R"({"name":"Acme"})");
        slow.delayMs = 30'000;
        Model model(slow);
        CancelToken token;
        // Starts with a text, so that finding no name afterwards proves the thread stored a
        // result.
        GeneratedName name(QStringLiteral("<not yet>"));
        // The thread writes to name and uses model and token by reference; name may be read here
        // only after the join.
        std::thread asking([&] { name = AINameGenerator().generateName(signalsOf("a.pdf"), *model.client, token); });
        // The request must have reached the server before the cancel, or this would test a call
        // cancelled before it started.
        QTRY_COMPARE_WITH_TIMEOUT(model.chatBodies().size(), 1, 10'000);
        token.cancel();
        asking.join();
        QCOMPARE(name.name, std::nullopt);
        QCOMPARE(name.failure, AIFailure::none); // cancelled: nobody to tell
        // The server learns of the closed connection in its own time, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(model.server.abandonedCount(), 1, 10'000);

        // The token stays cancelled after its first use, and this call returns without a request.
        QCOMPARE(AINameGenerator().generateName(signalsOf("a.pdf"), *model.client, token).name, std::nullopt);
        // Has to come before the client is built. QTest also fails the test when an announced
        // warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a loopback address")));
        LocalModelClient nowhere(ModelSettings::forEndpoint(QStringLiteral("http://192.0.2.1:8080")));
        const GeneratedName refused = AINameGenerator().generateName(signalsOf("a.pdf"), nowhere, CancelToken());
        QCOMPARE(refused.name, std::nullopt);
        QCOMPARE(refused.failure, AIFailure::notAnswering);
        // Still the one body of the first call: the call with the used token added none.
        QCOMPARE(model.chatBodies().size(), 1);
    }
};

// Makes a QCoreApplication, which gives the probe an event loop without needing a display. The moc
// include that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAINameGenerator)
#include "tst_ainamegenerator.moc"
