/*
 * Checks how a JSON answer becomes a RenamerSpec and how that becomes a renamer with its list of
 * actions. Table rows pair an answer with expected text. The answer goes through
 * fromGeneratedContent and makeRenamer, and describe() turns the result into lines that are
 * compared whole, so a changed value, order or extra action shows up as a text difference.
 * Separate tests cover the schema text, writing a value back to JSON, fresh identities, length
 * limits and the stripping of control characters.
 */
#include "ai/GeneratedText.h"
#include "ai/RenamerSpec.h"

#include <QFile>
#include <QTest>
#include <QUuid>

namespace {

// Metadata tokens appear in braces and literal text in quotes, with nothing between tokens. An
// empty separator therefore still shows as "" and can be told from a separator that is missing.
QString tokens(const Format &format)
{
    QString text;
    for (const FormatToken &token : format)
        text += token.isMetadata() ? u'{' + token.text + u'}' : u'"' + token.text + u'"';
    return text;
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// One line per action with the fields the conversion sets for its kind.
QString describe(const RenameAction &a)
{
    // An absent number prints as -1, so a field the conversion forgot to set does not pass for 0.
    const auto n = [](const std::optional<qint64> &value) { return QString::number(value.value_or(-1)); };
    // Absent text prints as none without quotes, while empty text prints as "". The rows for an
    // empty replacement and an empty extension depend on that difference.
    const auto t = [](const std::optional<QString> &value) { return value ? u'"' + *value + u'"' : QStringLiteral("none"); };
    switch (a.type) {
    case RenameActionType::customFormat: return QStringLiteral("format ") + tokens(a.format);
    case RenameActionType::replace:
        // All values go into one arg() call, which fills the places in a single pass. With chained
        // calls, a %1 inside the text to find would be taken for a place to fill. The expected
        // rows use scope 0 for nameOnly, 1 for wholeName and 2 for extensionOnly.
        return QStringLiteral("replace %1 by %2 regex=%3 case=%4 scope=%5")
            .arg(t(a.find), t(a.replace), flag(a.isRegEx), flag(a.caseSensitive), QString::number(a.applyToSelection));
    case RenameActionType::removeCharacters:
        // Removal has no fields of its own here: the count travels in sequenceIncrementStep and
        // the position in sequenceStartFrom, which the sequence action uses for its step and
        // start.
        return QStringLiteral("remove count=%1 at=%2 fromEnd=%3")
            .arg(n(a.sequenceIncrementStep), n(a.sequenceStartFrom), flag(a.removeFromEnd));
    case RenameActionType::insertCharacters:
        return QStringLiteral("insert %1 at=%2 fromEnd=%3").arg(t(a.replace), n(a.sequenceStartFrom), flag(a.removeFromEnd));
    case RenameActionType::dateFormat:
        return QStringLiteral("date source=%1 year=%2 ")
                   .arg(QString::number(a.dateFormatType), QString::number(a.yearFormat)) +
               tokens(a.format);
    case RenameActionType::sequence:
        return QStringLiteral("sequence digits=%1 start=%2 step=%3 ")
                   .arg(n(a.sequenceDigits), n(a.sequenceStartFrom), n(a.sequenceIncrementStep)) +
               tokens(a.format);
    // The space before the tokens stays when the format is empty, so expected prefix and suffix
    // lines end in a space. An editor that trims line ends would break those rows.
    case RenameActionType::addPrefix: return QStringLiteral("prefix %1 ").arg(t(a.prefix)) + tokens(a.format);
    case RenameActionType::addSuffix: return QStringLiteral("suffix %1 ").arg(t(a.suffix)) + tokens(a.format);
    case RenameActionType::setExtension: return QStringLiteral("extension ") + t(a.fileExtension);
    case RenameActionType::convertCase:
        return QStringLiteral("case style=%1 scope=%2")
            .arg(QString::number(a.caseSelectionType), QString::number(a.applyToSelection));
    // No expected text contains this line, so an action of another kind makes the comparison fail
    // instead of going unseen.
    default: return QStringLiteral("unexpected kind");
    }
}

// The name comes first in brackets, then one line per action in list order. A renamer without
// actions is just its bracketed name, with no line feed after it.
QString describe(const RenameSequence &renamer)
{
    QStringList lines{u'[' + renamer.name + u']'};
    for (const RenameAction &action : renamer.actions)
        lines.append(describe(action));
    return lines.join(u'\n');
}

// For rows whose answer should decode. A failure is logged with its reason and replaced by a
// default spec, so the caller can go on to its comparison without checking an optional.
RenamerSpec decoded(const QString &answer)
{
    QString error;
    const std::optional<RenamerSpec> spec = RenamerSpec::fromGeneratedContent(answer, &error);
    if (!spec)
        qWarning() << "decoding failed:" << error;
    return spec.value_or(RenamerSpec{});
}

QString json(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestRenamerSpec : public QObject
{
    Q_OBJECT

private slots:
    // The schema is what the model reads and what the server enforces: properties in
    // declaration order, descriptions verbatim, ranges, enumerations in case order.
    void schemaTextMatchesGolden()
    {
        QFile golden(QStringLiteral(QV_TEST_DATA_DIR "/ai/renamer-spec-schema.json"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, including white space and the end of the file. An
        // intended change to the schema needs the golden file changed with it.
        QCOMPARE(RenamerSpec::schemaText(), golden.readAll());
    }

    // Qt Test runs the function of the same name without _data once for each row added here.
    void decodesAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected"); // the renamer, or "error: ..." (a prefix of the error)

        QTest::newRow("only a name, every operation null")
            << json(R"({"name":"Plain","contentBasedName":null,"findReplace":null,"spaceReplacement":null,
                "addPrefix":null,"addSuffix":null,"setExtension":null,"caseChange":null,"date":null,
                "sequence":null,"removeCharacters":null,"insertCharacters":null})")
            << "[Plain]";
        // Leaving a property out gives the same renamer as giving it null in the row above.
        QTest::newRow("absent operations are not requested") << json(R"({"name":"Plain"})") << "[Plain]";
        QTest::newRow("no name") << json(R"({"addPrefix":{"text":"x"}})")
                                 << R"(error: Missing property "name" of RenamerSpec)";
        // With nothing after "error: ", a row only demands that decoding fails with some message.
        // Rows with more text also pin the start of that message.
        QTest::newRow("name not text") << json(R"({"name":7})") << "error: ";
        QTest::newRow("not JSON") << json(R"({"name":"x")") << "error: ";
        QTest::newRow("not an object") << json(R"(["name"])") << "error: ";
        QTest::newRow("record not an object") << json(R"({"name":"x","addPrefix":"INV-"})") << "error: ";
        // The message names the type of the inner record that lacks the property, not the
        // findReplace property that holds it.
        QTest::newRow("record lacks a property")
            << json(R"({"name":"x","findReplace":{"find":"a","replaceWith":"b","isRegex":false,"caseSensitive":false}})")
            << R"(error: Missing property "scope" of SpecFindReplace)";
        QTest::newRow("case names match exactly")
            << json(R"({"name":"x","sequence":{"placement":"Prefix","separator":"","digits":3,"start":1,"step":1}})")
            << R"(error: Unexpected value "Prefix" for SpecPlacement)";
        QTest::newRow("unknown case style")
            << json(R"({"name":"x","caseChange":{"style":"UPPERCASE","scope":"nameOnly"}})")
            << R"(error: Unexpected value "UPPERCASE" for SpecCase)";
        QTest::newRow("unknown scope")
            << json(R"({"name":"x","spaceReplacement":{"replacement":"_","scope":"name"}})")
            << R"(error: Unexpected value "name" for SpecScope)";
        QTest::newRow("unknown date source")
            << json(R"({"name":"x","date":{"placement":"prefix","separator":"","source":"taken","shortYear":false,"includeTime":false}})")
            << R"(error: Unexpected value "taken" for SpecDateSource)";
        QTest::newRow("a Boolean given as text")
            << json(R"({"name":"x","contentBasedName":{"enabled":"true"}})") << "error: ";

        // Whole numbers in any spelling are accepted and clamped; others fail.
        const auto digits = [](const char *value) {
            return json(R"({"name":"x","sequence":{"placement":"suffix","separator":"-","digits":)") +
                   QString::fromLatin1(value) + json(R"(,"start":1,"step":1}})");
        };
        QTest::newRow("digits 3") << digits("3") << R"([x]
sequence digits=3 start=1 step=1 {File Name}"-"{Sequence})";
        QTest::newRow("digits 3.0") << digits("3.0") << R"([x]
sequence digits=3 start=1 step=1 {File Name}"-"{Sequence})";
        // 1e20 does not fit a 64-bit integer, whose largest value is about 9.2e18. The limit of 12
        // has to be applied without first converting to such an integer, as the conversion would
        // overflow.
        QTest::newRow("digits 1e20") << digits("1e20") << R"([x]
sequence digits=12 start=1 step=1 {File Name}"-"{Sequence})";
        QTest::newRow("digits -1e20") << digits("-1e20") << R"([x]
sequence digits=1 start=1 step=1 {File Name}"-"{Sequence})";
        // The same size written as plain digits, which is also too long for a 64-bit integer and
        // must end at 12 like 1e20.
        QTest::newRow("digits 99999999999999999999") << digits("99999999999999999999") << R"([x]
sequence digits=12 start=1 step=1 {File Name}"-"{Sequence})";
        // A fraction is refused, not rounded: 3.0 counts as whole and 3.5 does not.
        QTest::newRow("digits 3.5") << digits("3.5") << R"(error: Property "digits" of SpecSequence is not a whole number)";
        QTest::newRow("digits as text") << digits(R"("3")") << "error: ";
        QTest::newRow("digits true") << digits("true") << "error: ";
        // A NUL escaped in the JSON reaches the text and is stripped there.
        QTest::newRow("escaped NUL") << json(R"({"name":"N\u0000ul","addPrefix":{"text":"A\u0000B"}})") << R"([Nul]
prefix "AB" )";
    }
    void decodesAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QString error;
        const std::optional<RenamerSpec> spec = RenamerSpec::fromGeneratedContent(answer, &error);
        if (expected.startsWith(QLatin1String("error: "))) {
            QVERIFY2(!spec, "the answer should not decode");
            QVERIFY2(!error.isEmpty(), "a failure says why");
            // The marker "error: " is 7 characters long, so mid(7) leaves the wanted start of the
            // message. When that is empty, startsWith() is true for whatever message came.
            QVERIFY2(error.startsWith(expected.mid(7)), qPrintable(error));
        } else {
            QVERIFY2(spec, qPrintable(error));
            QCOMPARE(describe(spec->makeRenamer()), expected);
        }
    }

    // Written back, a value holds its properties in schema order and leaves absent
    // operations out; reading that back gives the same value.
    void generatedContentKeepsSchemaOrder()
    {
        RenamerSpec spec;
        spec.name = QStringLiteral("Shout");
        spec.caseChange = SpecCaseChange{SpecCase::uppercase, SpecScope::wholeName};
        // dump() without arguments writes no white space, so the expected text must be compact
        // too.
        QCOMPARE(QByteArray::fromStdString(spec.generatedContent().dump()),
                 QByteArray(R"({"name":"Shout","caseChange":{"style":"uppercase","scope":"wholeName"}})"));

        RenamerSpec full;
        full.name = QStringLiteral("All");
        // Assigned first but expected last among the keys: the order of the output comes from the
        // schema, not from the order in which a caller fills the value.
        full.insertCharacters = SpecInsertCharacters{QStringLiteral("x"), 2, true};
        full.contentBasedName = SpecContentName{true};
        full.sequence = SpecSequence{SpecPlacement::suffix, QStringLiteral("_"), 4, 10, 2};
        full.findReplace = SpecFindReplace{QStringLiteral("a"), QStringLiteral("b"), true, true, SpecScope::extensionOnly};
        full.date = SpecDate{SpecPlacement::prefix, QStringLiteral("-"), SpecDateSource::photoTaken, true, true};
        full.setExtension = SpecExtension{QStringLiteral("jpg")};
        // ordered_json keeps keys in the order they were inserted. The plain json type of the
        // library sorts them by name, which would lose the schema order.
        const nlohmann::ordered_json content = full.generatedContent();
        QStringList keys;
        for (const auto &[key, value] : content.items())
            keys.append(QString::fromStdString(key));
        QCOMPARE(keys, QStringList({"name", "contentBasedName", "findReplace", "setExtension", "date", "sequence",
                                    "insertCharacters"}));
        const std::optional<RenamerSpec> again = RenamerSpec::fromGeneratedContent(QString::fromStdString(content.dump()));
        QVERIFY(again);
        // Comparing the written text covers the values inside each record as well as the order of
        // the keys.
        QCOMPARE(again->generatedContent().dump(), content.dump());
    }

    void convertsToRenamer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");

        // The answer lists its operations in an order unlike the expected lines, which shows that
        // the order of the actions is fixed by the conversion and not taken from the answer.
        QTest::newRow("all eleven operations, in conversion order")
            << json(R"({"name":"Everything",
                "insertCharacters":{"text":"ins","position":2,"fromEnd":true},
                "removeCharacters":{"count":3,"position":1,"fromEnd":true},
                "sequence":{"placement":"prefix","separator":"_","digits":4,"start":10,"step":1},
                "date":{"placement":"suffix","separator":"-","source":"modified","shortYear":true,"includeTime":false},
                "caseChange":{"style":"lowercase","scope":"nameOnly"},
                "setExtension":{"extensionText":"jpg"},
                "addSuffix":{"text":"_end"},
                "addPrefix":{"text":"INV-"},
                "spaceReplacement":{"replacement":"_","scope":"wholeName"},
                "findReplace":{"find":"DRAFT","replaceWith":"","isRegex":false,"caseSensitive":true,"scope":"nameOnly"},
                "contentBasedName":{"enabled":true}})")
            << R"([Everything]
format {AI Name}
replace "DRAFT" by "" regex=0 case=1 scope=0
replace " " by "_" regex=0 case=0 scope=1
remove count=3 at=1 fromEnd=1
insert "ins" at=2 fromEnd=1
date source=1 year=1 {File Name}"-"{Year}"-"{Month}"-"{Day}
sequence digits=4 start=10 step=1 {Sequence}"_"{File Name}
prefix "INV-" 
suffix "_end" 
extension "jpg"
case style=1 scope=0)";
        QTest::newRow("a blank find drops only its operation")
            << json(R"({"name":"x","findReplace":{"find":"   ","replaceWith":"y","isRegex":false,"caseSensitive":false,"scope":"nameOnly"},
                "addSuffix":{"text":"!"}})")
            << R"([x]
suffix "!" )";
        // An empty replacement is a valid request and keeps its action, unlike the blank text to
        // find in the row above, which drops it.
        QTest::newRow("an empty space replacement removes spaces")
            << json(R"({"name":"x","spaceReplacement":{"replacement":"","scope":"nameOnly"}})")
            << R"([x]
replace " " by "" regex=0 case=0 scope=0)";
        // The space and the full stop at the ends go, while the one between tar and gz stays.
        QTest::newRow("extension: ends trimmed, inner full stops kept")
            << json(R"({"name":"x","setExtension":{"extensionText":".tar.gz "}})") << "[x]\nextension \"tar.gz\"";
        // The action remains with empty text, so the result is "" and not a renamer without
        // actions.
        QTest::newRow("extension: a lone full stop is empty")
            << json(R"({"name":"x","setExtension":{"extensionText":"."}})") << "[x]\nextension \"\"";
        QTest::newRow("extension: slashes and colons removed")
            << json(R"({"name":"x","setExtension":{"extensionText":"jp/g:"}})") << "[x]\nextension \"jpg\"";
        // The order of the steps matters. Trimming meets the slash first and leaves the full stop
        // behind it; then the slash is removed, giving ".jpg". With the steps swapped the result
        // would be "jpg".
        QTest::newRow("extension: trimmed before the slash goes")
            << json(R"({"name":"x","setExtension":{"extensionText":"/.jpg"}})") << "[x]\nextension \".jpg\"";
        // Lower limits: digits 0 becomes 1, start -5 becomes 0 and step 0 becomes 1. Start is the
        // only one of the three that may be zero.
        QTest::newRow("sequence clamped up")
            << json(R"({"name":"x","sequence":{"placement":"prefix","separator":"","digits":0,"start":-5,"step":0}})")
            << R"([x]
sequence digits=1 start=0 step=1 {Sequence}""{File Name})";
        // Upper limits: digits 40 becomes 12, and both start and step stop at 1000000.
        QTest::newRow("sequence clamped down")
            << json(R"({"name":"x","sequence":{"placement":"prefix","separator":"","digits":40,"start":2000000,"step":5000000}})")
            << R"([x]
sequence digits=12 start=1000000 step=1000000 {Sequence}""{File Name})";
        QTest::newRow("remove characters clamped")
            << json(R"({"name":"x","removeCharacters":{"count":0,"position":50000,"fromEnd":false}})")
            << "[x]\nremove count=1 at=10000 fromEnd=0";
        QTest::newRow("remove characters from zero")
            << json(R"({"name":"x","removeCharacters":{"count":0,"position":0,"fromEnd":false}})")
            << "[x]\nremove count=1 at=1 fromEnd=0";
        // Positions count from 1, so 0 becomes 1. The prefix holds only spaces and a line feed,
        // counts as blank and leaves no action.
        QTest::newRow("insert position clamped, blank text drops it")
            << json(R"({"name":"x","insertCharacters":{"text":"-","position":0,"fromEnd":false},
                "addPrefix":{"text":" \n "}})")
            << "[x]\ninsert \"-\" at=1 fromEnd=0";
        // The separator stands between all neighbouring parts, the file name included, and is kept
        // as an empty token when it has no text.
        QTest::newRow("date with time, empty separator, prefix")
            << json(R"({"name":"x","date":{"placement":"prefix","separator":"","source":"photoTaken","shortYear":false,"includeTime":true}})")
            << R"([x]
date source=4 year=0 {Year}""{Month}""{Day}""{Hour}""{Minute}""{Second}""{File Name})";
        QTest::newRow("date suffix with underscore")
            << json(R"({"name":"x","date":{"placement":"suffix","separator":"_","source":"added","shortYear":false,"includeTime":false}})")
            << R"([x]
date source=2 year=0 {File Name}"_"{Year}"_"{Month}"_"{Day})";
        // The ten digits are cut to "01234567" once, and that shortened text is used at all three
        // places.
        QTest::newRow("date separator cut to 8 scalars")
            << json(R"({"name":"x","date":{"placement":"suffix","separator":"0123456789","source":"created","shortYear":false,"includeTime":false}})")
            << R"([x]
date source=0 year=0 {File Name}"01234567"{Year}"01234567"{Month}"01234567"{Day})";
        QTest::newRow("title case is 3")
            << json(R"({"name":"x","caseChange":{"style":"titleCase","scope":"extensionOnly"}})")
            << "[x]\ncase style=3 scope=2";
        QTest::newRow("sentence case is 2")
            << json(R"({"name":"x","caseChange":{"style":"sentenceCase","scope":"wholeName"}})")
            << "[x]\ncase style=2 scope=1";
        QTest::newRow("uppercase is 0") << json(R"({"name":"x","caseChange":{"style":"uppercase","scope":"nameOnly"}})")
                                        << "[x]\ncase style=0 scope=0";
        QTest::newRow("name of spaces") << json(R"({"name":"   "})") << "[AI Renamer]";
        // A control character, a zero width space and a line feed are all stripped. Nothing is
        // left, so the fallback name applies just as it does for spaces.
        QTest::newRow("name of control characters") << json(R"({"name":"\u0001\u200b\n"})") << "[AI Renamer]";
        QTest::newRow("name keeps an inner tab, loses outer spaces")
            << json(R"({"name":"  Tab\there  "})") << "[Tab\there]";
        QTest::newRow("prefix loses its line feed")
            << json(R"({"name":"x","addPrefix":{"text":"A\nB"}})") << "[x]\nprefix \"AB\" ";
        // A tab survives the stripping but counts as white space, so text made only of tabs is
        // blank and the operation is dropped.
        QTest::newRow("prefix of a tab is absent") << json(R"({"name":"x","addPrefix":{"text":"\t"}})") << "[x]";
        // Unlike the name, a prefix is not trimmed: its outer spaces become part of the file name.
        QTest::newRow("prefix keeps its spaces")
            << json(R"({"name":"x","addPrefix":{"text":" A "}})") << "[x]\nprefix \" A \" ";
        QTest::newRow("content name disabled")
            << json(R"({"name":"x","contentBasedName":{"enabled":false}})") << "[x]";
        // 300 letters are cut to 256. The answer is joined from pieces because the long text is
        // generated.
        QTest::newRow("replacement keeps emptiness, find is cut to 256 scalars")
            << json(R"({"name":"x","findReplace":{"find":")") + QString(300, u'a') +
                   json(R"(","replaceWith":"","isRegex":true,"caseSensitive":false,"scope":"wholeName"}})")
            << "[x]\nreplace \"" + QString(256, u'a') + "\" by \"\" regex=1 case=0 scope=1";
    }
    void convertsToRenamer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QCOMPARE(describe(decoded(answer).makeRenamer()), expected);
    }

    void renamerNameIsCutTo80Scalars()
    {
        RenamerSpec spec;
        spec.name = QString(100, u'n');
        QCOMPARE(spec.makeRenamer().name, QString(80, u'n'));
        // Scalars, not UTF-16 units: 100 astral letters keep 80 whole letters.
        QString astral;
        for (int i = 0; i < 100; ++i)
            astral += QString::fromUcs4(U"\U0001D400", 1);
        spec.name = astral;
        // Each of these letters takes two UTF-16 units, so 80 letters are 160 units. A cut at 80
        // units would leave only 40 letters.
        QCOMPARE(spec.makeRenamer().name, astral.left(160));
    }

    void everyRenamerGetsANewIdentity()
    {
        RenamerSpec spec;
        spec.name = QStringLiteral("x");
        const RenameSequence a = spec.makeRenamer();
        const RenameSequence b = spec.makeRenamer();
        // fromString() gives a null QUuid for text it cannot parse, so this also checks that the
        // identity is well formed.
        QVERIFY(!QUuid::fromString(a.uuid).isNull());
        QVERIFY(a.uuid != b.uuid);
        QVERIFY(a.actions.isEmpty());
    }

    void stripsControlAndFormatCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // QStringLiteral takes its length from the literal and so keeps the embedded NUL, where a
        // plain char pointer would end at it. The literal is split after \x7f because the
        // following d would otherwise be read as another hex digit.
        QTest::newRow("NUL, CR, LF, DEL, C1") << QStringLiteral("a\0b\r\nc\x7f" "d\u0085e") << "abcde";
        QTest::newRow("tab stays") << "a\tb" << "a\tb";
        QTest::newRow("format characters") << QStringLiteral("a\u200Bb\u00ADc\uFEFFd") << "abcd";
        // This character is a surrogate pair in UTF-16. Its category can only be seen when both
        // halves are read as one scalar, and both halves have to go.
        QTest::newRow("astral format character")
            << QString(u'a' + QString::fromUcs4(U"\U000E0041", 1) + u'b') << "ab";
        QTest::newRow("astral letters stay")
            << QString::fromUcs4(U"\U0001F600x", 2) << QString::fromUcs4(U"\U0001F600x", 2);
    }
    void stripsControlAndFormatCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GeneratedText::strippingControlCharacters(text), expected);
    }
};

QTEST_MAIN(TestRenamerSpec)
#include "tst_renamerspec.moc"
