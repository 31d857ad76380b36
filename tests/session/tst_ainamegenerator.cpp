/*
 * Follows a name from content signals to result: the prompt is built, the model is asked once, its
 * JSON answer is read and the name in it is cleaned. ScriptedModel takes the model's place,
 * returning a set answer and keeping each request for comparison. The prompt and the cleaning are
 * tested on their own with tables, and generateName is then tested as a whole, with good answers,
 * unusable ones and a cancelled token. A call that yields no name returns nullopt, not an empty
 * string.
 */
#include "session/AINameGenerator.h"

#include <QJsonArray>
#include <QTest>

namespace {

// A model that answers from a script and keeps the requests it was given.
class ScriptedModel final : public ModelCall
{
public:
    ModelAnswer answer;
    QList<ModelRequest> requests;
    // Runs parallel to requests: entry i is the token's state when request i came in.
    QList<bool> cancelledOnEntry;

    // Only records the token's state and answers all the same; dropping an answer after a cancel
    // is left to the caller.
    ModelAnswer respond(const ModelRequest &request, const CancelToken &cancel) override
    {
        requests.append(request);
        cancelledOnEntry.append(cancel.isCancelled());
        return answer;
    }
};

ContentSignals signalsOf(const QString &fileName, const QString &snippet = {}, const QStringList &tags = {})
{
    ContentSignals content;
    content.fileName = fileName;
    // The part after the last dot, in lower case: "a.PNG" gives "png", and a name without a dot
    // gives the whole name, since section() then finds a single part.
    content.ext = fileName.section(u'.', -1).toLower();
    content.textSnippet = snippet;
    content.imageTags = tags;
    return content;
}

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
        // Measured in UTF-8, where each dash or arrow outside ASCII takes three bytes, so the
        // sizes below are not character counts.
        const QByteArray files = AINameGenerator::defaultInstructions().toUtf8();
        const QByteArray folders = AINameGenerator::defaultFolderInstructions().toUtf8();
        QCOMPARE(files.size(), 596);
        QCOMPARE(folders.size(), 716);
        QCOMPARE(files.count('\n'), 5);
        QCOMPARE(folders.count('\n'), 6);
        QVERIFY(!files.endsWith('\n') && !folders.endsWith('\n'));
        QVERIFY(files.startsWith("You name files for a Linux batch-renaming app."));
        QVERIFY(folders.startsWith("You name folders for a Linux batch-renaming app."));
        QVERIFY(files.contains("what the file IS \xE2\x80\x94 the name only"));
        QVERIFY(files.endsWith("Jane Doe's CV \xE2\x86\x92 \"Jane Doe Resume\"."));
        QVERIFY(folders.endsWith("source files \xE2\x86\x92 \"Source Code\"."));
    }

    // Labels and snippet are left out when they have nothing to show. The snippet is trimmed
    // before it is cut: in the row of 3,000 characters the two leading spaces do not count, so
    // 1,499 accented letters and one x fill the limit of 1,500.
    void prompt_data()
    {
        QTest::addColumn<ContentSignals>("content");
        QTest::addColumn<QString>("prompt");

        QTest::newRow("name only, blank snippet")
            << signalsOf("scan.pdf", " \n\t  ") << QStringLiteral("Current file name: scan.pdf");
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
        // Three emoji joined by two zero-width joiners: five scalars and eight UTF-16 units.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // A cut at 1,500 UTF-16 units would fall inside the 188th emoji, as 187 of them take 1,496
        // units.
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
        // The dot is part of what must match; otherwise a word that merely ends in the same
        // letters would be cut.
        QTest::newRow("extension without its dot stays") << "Acme Invoicepdf" << "pdf" << "Acme Invoicepdf";
        // The first trim exposes ".pdf" at the end, stripping it leaves a space after "Lease", and
        // the second trim takes that.
        QTest::newRow("trimmed, then stripped, then trimmed") << "  Lease .pdf \n" << "pdf" << "Lease";
        QTest::newRow("line feed inside") << "Jane Doe\nResume" << "" << "Jane Doe Resume";
        QTest::newRow("carriage return and line feed") << "Jane Doe\r\nResume" << "" << "Jane Doe Resume";
        QTest::newRow("only spaces") << "   " << "pdf" << "<none>";
        QTest::newRow("only the extension") << ".pdf" << "pdf" << "<none>";
        // The slash and the colon survive, so a cleaned name is not yet a single path component.
        QTest::newRow("punctuation stays") << "Q3: \"Plan\"/Draft." << "" << "Q3: \"Plan\"/Draft.";
        // QStringLiteral keeps the text behind the NUL, where a plain char literal would be read
        // as ending.
        QTest::newRow("NUL") << QStringLiteral("Acme\u0000 Invoice") << "" << "Acme Invoice";
        QTest::newRow("only controls") << QStringLiteral("\u0000\u0007\u001b") << "" << "<none>";
        // U+0085 is a line break in Unicode, but here it is dropped like the other controls
        // instead of becoming a space.
        QTest::newRow("DEL and C1") << QStringLiteral("A\u007fB\u0085C\u009f") << "" << "ABC";
        QTest::newRow("tab") << QStringLiteral("Acme\tInvoice") << "" << "AcmeInvoice";
        // The override would show "Invoice fdp.exe" as "Invoice exe.pdf".
        QTest::newRow("right-to-left override")
            << QStringLiteral("Invoice \u202Eexe.pdf") << "pdf" << "Invoice exe";
        QTest::newRow("embeddings and isolates")
            << QStringLiteral("\u202AA\u202B\u202C\u202DB\u2066C\u2067\u2068\u2069") << "" << "ABC";
        // Removing every invisible character would be too much: without its joiners the family
        // falls apart into three emoji.
        QTest::newRow("ZWJ emoji, ZWNJ and soft hyphen stay")
            << QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 Trip\u200C\u00ADNotes") << ""
            << QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 Trip\u200C\u00ADNotes");
        // Controls must go before the extension is looked for, or the NUL would hide ".pdf" from
        // the match.
        QTest::newRow("extension after a control character")
            << QStringLiteral("Report.pdf\u0000") << "pdf" << "Report";
        // Case is ignored beyond ASCII too: É matches é.
        QTest::newRow("accented extension") << QStringLiteral("Résumé.CAFÉ") << QStringLiteral("café")
                                            << QStringLiteral("Résumé");
    }

    void cleaning()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, cleaned);
        QCOMPARE(AINameGenerator::cleanedGeneratedName(name, ext).value_or(QStringLiteral("<none>")), cleaned);
    }

    // One request per call: the instructions by kind, the prompt, the schema of the answer
    // and greedy sampling of at most 200 tokens.
    void request()
    {
        ScriptedModel model;
        // The name repeats the extension of scan.pdf, so the result shows that generateName cleans
        // the answer.
        model.answer.text = QStringLiteral(R"({"name":"Acme Invoice 4471.pdf"})");
        const AINameGenerator generator;
        QCOMPARE(generator.generateName(signalsOf("scan.pdf", "ACME"), model, CancelToken()),
                 std::optional(QStringLiteral("Acme Invoice 4471")));
        ContentSignals folder = signalsOf("Photos.2024", "Folder containing 0 items.");
        folder.isDirectory = true;
        model.answer.text = QStringLiteral(R"({"name":"Summer Photos"})");
        QCOMPARE(generator.generateName(folder, model, CancelToken()), std::optional(QStringLiteral("Summer Photos")));

        // One request for each call, so neither answer was asked for twice.
        QCOMPARE(model.requests.size(), 2);
        const ModelRequest &file = model.requests[0];
        QCOMPARE(file.instructions, AINameGenerator::defaultInstructions());
        QCOMPARE(model.requests[1].instructions, AINameGenerator::defaultFolderInstructions());
        QCOMPARE(file.prompt, QStringLiteral("Current file name: scan.pdf\nContent snippet:\nACME"));
        QCOMPARE(file.schemaName, QStringLiteral("AIGeneratedName"));
        QVERIFY(file.includeSchemaInPrompt);
        QCOMPARE(file.options.sampling, GenerationOptions::Sampling::greedy);
        QCOMPARE(file.options.temperature, std::nullopt);
        QCOMPARE(file.options.maximumResponseTokens, std::optional(200));
        // A missing key gives an empty object here, so a changed schema fails the comparisons
        // below and does not crash.
        const QJsonObject name = file.schema.value("properties").toObject().value("name").toObject();
        QCOMPARE(name.value("type").toString(), QStringLiteral("string"));
        QCOMPARE(name.value("description").toString(),
                 QStringLiteral("A short descriptive file name with no extension, 2\u20136 words, Title Case."));
        QCOMPARE(file.schema.value("required").toArray(), QJsonArray{"name"});
        QVERIFY(!file.schema.contains("description"));
    }

    // Whatever is not an object with a text "name" that survives cleaning gives no name.
    void failedAnswers_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("model error") << std::optional<QString>() << false;
        QTest::newRow("not JSON") << std::optional<QString>("Acme Invoice") << false;
        QTest::newRow("an array") << std::optional<QString>(R"(["Acme"])") << false;
        QTest::newRow("no name") << std::optional<QString>(R"({"title":"Acme"})") << false;
        QTest::newRow("a number") << std::optional<QString>(R"({"name":4471})") << false;
        QTest::newRow("blank once cleaned") << std::optional<QString>(R"({"name":" \u0000 "})") << false;
        QTest::newRow("answer after a cancel") << std::optional<QString>(R"({"name":"Acme"})") << true;
    }

    void failedAnswers()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, cancel);
        ScriptedModel model;
        model.answer.text = text;
        model.answer.error = QStringLiteral("scripted");
        CancelToken token;
        if (cancel)
            token.cancel();
        QCOMPARE(AINameGenerator().generateName(signalsOf("a.pdf"), model, token), std::nullopt);
        // One entry means one call without a retry, and its value shows that a cancelled token
        // still reaches the model.
        QCOMPARE(model.cancelledOnEntry, QList<bool>{cancel});
    }
};

Q_DECLARE_METATYPE(ContentSignals)

QTEST_GUILESS_MAIN(TestAINameGenerator)
#include "tst_ainamegenerator.moc"
