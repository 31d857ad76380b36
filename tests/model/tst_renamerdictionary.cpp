/*
 * Checks how rename actions and the sequences holding them are turned into property-list
 * dictionaries and read back. The tests work upwards: single numbers and flags, then one action's
 * dictionary, then the archived list of format tokens inside it, then a whole sequence. Reading is
 * expected to be lenient, so bad input yields an absent value, a clamped number or a default, not
 * a failure. Several tests send the data through real property-list bytes, because the value types
 * that come back from a parser can differ from variants built in code.
 */
#include "model/ActionVocabulary.h"
#include "model/RenamerDictionary.h"
#include "platform/KeyedArchive.h"
#include "platform/Plist.h"

#include <QTest>

#include <cmath>
#include <limits>

// Lets a QTest data column, and so QFETCH, carry an optional integer; "no value" can then be an
// expected result distinct from 0.
Q_DECLARE_METATYPE(std::optional<qint64>)

using namespace LegacyStore;

namespace {

FormatToken F(const QString &name) { return FormatToken::metadata(name); }
FormatToken L(const QString &text) { return FormatToken::literal(text); }

// An action of the kind with every field away from its starting value.
RenameAction unusualAction(RenameActionType type)
{
    // Values are picked to break a careless round trip, yet they stay inside the limits applied on
    // reading, since a clamped field would no longer compare equal.
    RenameAction a = RenameAction::makeAction(type);
    a.name = QStringLiteral("My %1").arg(int(type));
    // Non-ASCII text tests the encoding, while the empty literal and the empty field must both
    // survive as tokens instead of being dropped.
    a.format = {L("caf\u00e9 "), F("Year"), L(""), F(""), F("Sequence")};
    a.find = QStringLiteral("(\\d+)");
    // Present but empty, unlike the step below, which has no value at all; the round trip still
    // expects an entry for it.
    a.replace = QString();
    a.isRegEx = a.caseSensitive = true;
    a.applyToSelection = 2;
    a.caseSelectionType = -7;
    a.yearFormat = 1;
    a.monthFormat = 2;
    a.dayFormat = 3;
    a.hourFormat = 4;
    a.minuteFormat = 5;
    a.secondFormat = 6;
    // Needs all 63 bits, so a detour through double, exact only up to 2^53, would change it.
    a.dateFormatType = std::numeric_limits<qint64>::max();
    // The top of the range kept on reading; 256 would come back as 255 and fail the comparison.
    a.sequenceDigits = 255;
    a.sequenceIncrementStep = std::nullopt;
    a.sequenceStartFrom = 0;
    a.prefix = QStringLiteral(" p ");
    // Lies outside the Basic Multilingual Plane, so it takes two UTF-16 units in a QString and
    // four bytes in UTF-8.
    a.suffix = QStringLiteral("\U0001F600");
    a.fileExtension = QStringLiteral("tar.gz");
    a.removeFromEnd = a.sequenceSharedByName = true;
    return a;
}

// Wraps the given keys and values in a minimal XML property list and parses it. Unparsable text
// gives an empty map, which callers have to rule out, because an empty dictionary also reads as a
// valid default action.
QVariantMap dictionaryFromXml(const QByteArray &body)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body
        + "</dict></plist>";
    const auto value = Plist::read(xml);
    return value ? value->toMap() : QVariantMap();
}

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot named without that ending.
class TestRenamerDictionary : public QObject
{
    Q_OBJECT

private slots:
    void plistInt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        using O = std::optional<qint64>;
        QTest::newRow("integer") << QVariant::fromValue<qint64>(-12) << O(-12);
        QTest::newRow("int") << QVariant(42) << O(42);
        QTest::newRow("real cut toward zero") << QVariant(3.9) << O(3);
        QTest::newRow("negative real") << QVariant(-3.9) << O(-3);
        QTest::newRow("true") << QVariant(true) << O(1);
        QTest::newRow("false") << QVariant(false) << O(0);
        QTest::newRow("text") << QVariant("007") << O(7);
        QTest::newRow("text plus") << QVariant("+7") << O(7);
        QTest::newRow("text minus") << QVariant("-4") << O(-4);
        // Its magnitude is one more than the largest qint64, so parsing the digits as a positive
        // number and negating afterwards would overflow.
        QTest::newRow("text smallest") << QVariant("-9223372036854775808") << O(std::numeric_limits<qint64>::min());
        QTest::newRow("text largest") << QVariant("9223372036854775807") << O(std::numeric_limits<qint64>::max());
        // Text out of range gives no value, whereas a real out of range is clamped, as the 1e20
        // row shows.
        QTest::newRow("text too large") << QVariant("9223372036854775808") << O();
        QTest::newRow("text too small") << QVariant("-9223372036854775809") << O();
        QTest::newRow("leading space") << QVariant(" 7") << O();
        QTest::newRow("trailing space") << QVariant("7 ") << O();
        QTest::newRow("empty text") << QVariant("") << O();
        QTest::newRow("sign only") << QVariant("-") << O();
        QTest::newRow("letters") << QVariant("abc") << O();
        QTest::newRow("decimal point") << QVariant("3.0") << O();
        // Unicode counts this as a decimal digit, but only ASCII digits are accepted.
        QTest::newRow("arabic digit") << QVariant(QStringLiteral("\u0663")) << O();
        QTest::newRow("fullwidth digit") << QVariant(QStringLiteral("\uFF17")) << O();
        QTest::newRow("NaN") << QVariant(std::nan("")) << O();
        // Converting a double beyond the qint64 range is undefined in C++, so the limit has to be
        // applied before the cast.
        QTest::newRow("huge real") << QVariant(1e20) << O(std::numeric_limits<qint64>::max());
        QTest::newRow("huge negative real") << QVariant(-1e20) << O(std::numeric_limits<qint64>::min());
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity())
                                  << O(std::numeric_limits<qint64>::max());
        QTest::newRow("missing") << QVariant() << O();
        // QVariant's own conversion would turn these bytes into 7; stored data must not pass for
        // text.
        QTest::newRow("data") << QVariant(QByteArray("7")) << O();
        QTest::newRow("list") << QVariant(QVariantList{7}) << O();
    }
    void plistInt()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<qint64>, expected);
        // The qualifier is needed because the slot of the same name hides the function inside this
        // class.
        QCOMPARE(LegacyStore::plistInt(value), expected);
    }

    void plistBool()
    {
        QVERIFY(LegacyStore::plistBool(true));
        QVERIFY(LegacyStore::plistBool(1));
        // Shows that a real is tested against zero directly; cutting it to an integer first would
        // give 0 and so false.
        QVERIFY(LegacyStore::plistBool(0.5));
        QVERIFY(!LegacyStore::plistBool(0));
        // Text is false whatever it says, even "1", although plistInt does take numbers from text.
        QVERIFY(!LegacyStore::plistBool(QString("true")));
        QVERIFY(!LegacyStore::plistBool(QString("1")));
        QVERIFY(!LegacyStore::plistBool(QVariant()));
    }

    // Values as they come out of a stored property list, not as QVariants built here.
    void readsStoredValues_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<qint64>>("digits");
        QTest::addColumn<bool>("isRegEx");
        using O = std::optional<qint64>;
        const int custom = int(RenameActionType::customFormat);
        const int image = int(RenameActionType::imageFormat);
        // A type number that matches no kind, or can't be read, falls back to customFormat.
        QTest::newRow("type 42") << QByteArray("<key>Type</key><integer>42</integer>") << custom << O() << false;
        QTest::newRow("type -1") << QByteArray("<key>Type</key><integer>-1</integer>") << custom << O() << false;
        QTest::newRow("type abc") << QByteArray("<key>Type</key><string>abc</string>") << custom << O() << false;
        QTest::newRow("type text 3") << QByteArray("<key>Type</key><string>3</string>") << image << O() << false;
        // Goes through the same cut toward zero as other integers: 3.9 becomes 3, the number of
        // imageFormat.
        QTest::newRow("type 3.9") << QByteArray("<key>Type</key><real>3.9</real>") << image << O() << false;
        QTest::newRow("type NaN") << QByteArray("<key>Type</key><real>nan</real>") << custom << O() << false;
        // Digits are held to 0 through 255, so 300 becomes 255 and -4 becomes 0.
        QTest::newRow("digits 300") << QByteArray("<key>SequenceDigits</key><integer>300</integer>") << custom
                                    << O(255) << false;
        QTest::newRow("digits -4") << QByteArray("<key>SequenceDigits</key><integer>-4</integer>") << custom
                                   << O(0) << false;
        QTest::newRow("digits 007") << QByteArray("<key>SequenceDigits</key><string>007</string>") << custom
                                    << O(7) << false;
        // Unreadable text leaves the digits absent; it is not treated as 0.
        QTest::newRow("digits space") << QByteArray("<key>SequenceDigits</key><string> 7</string>") << custom
                                      << O() << false;
        // Limited twice: 1e20 first becomes the largest qint64, then 255.
        QTest::newRow("digits 1e20") << QByteArray("<key>SequenceDigits</key><real>1e20</real>") << custom
                                     << O(255) << false;
        QTest::newRow("regex true") << QByteArray("<key>IsRegEx</key><true/>") << custom << O() << true;
        QTest::newRow("regex 1") << QByteArray("<key>IsRegEx</key><integer>1</integer>") << custom << O() << true;
        QTest::newRow("regex text") << QByteArray("<key>IsRegEx</key><string>true</string>") << custom << O()
                                    << false;
    }
    void readsStoredValues()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, type);
        QFETCH(std::optional<qint64>, digits);
        QFETCH(bool, isRegEx);
        const QVariantMap dictionary = dictionaryFromXml(body);
        // Without this check a mistake in the XML would go unnoticed in rows that expect the
        // defaults.
        QVERIFY(!dictionary.isEmpty());
        const RenameAction action = actionFromDictionary(dictionary);
        QCOMPARE(int(action.type), type);
        QCOMPARE(action.sequenceDigits, digits);
        QCOMPARE(action.isRegEx, isRegEx);
    }

    void missingValuesAndClamping()
    {
        const RenameAction empty = actionFromDictionary({});
        QCOMPARE(empty.type, RenameActionType::customFormat);
        QCOMPARE(empty.format, RenameActionTypes::defaultFormat(RenameActionType::customFormat));
        // Missing values read as absent or 0, not as a new action's starting values.
        QCOMPARE(empty.applyToSelection, 0);
        QVERIFY(!empty.name && !empty.sequenceDigits && !empty.sequenceStartFrom && !empty.sequenceIncrementStep);

        // The step is capped at 1000000 and the start raised to 0, while the case selection passes
        // through unchecked. A number stored as the name isn't converted to "5" but leaves the
        // name absent.
        const RenameAction read = actionFromDictionary({{"SequenceIncrementStep", 2000000},
                                                        {"SequenceStartFrom", -1},
                                                        {"CaseSelectionType", 9},
                                                        {"Name", 5},
                                                        {"Find", "x"}});
        QCOMPARE(read.sequenceIncrementStep, std::optional<qint64>(1000000));
        QCOMPARE(read.sequenceStartFrom, std::optional<qint64>(0));
        QCOMPARE(read.caseSelectionType, 9);
        QVERIFY(!read.name);
        QCOMPARE(read.find, std::optional<QString>("x"));
    }

    void unreadableFormatGivesDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("a string") << QVariant("Year");
        QTest::newRow("empty array") << QVariant(archiveFormatTokens({}));
        // Starts with the binary property list signature, so a look at the header alone would
        // accept it.
        QTest::newRow("not an archive") << QVariant(QByteArray("bplist00junk"));
        // A well-formed archive whose only element isn't a token, which leaves no usable format.
        QTest::newRow("unknown class") << QVariant(KeyedArchive::writeArray({KeyedArchive::Element::object("NSURL", {})}));
    }
    void unreadableFormatGivesDefault()
    {
        QFETCH(QVariant, stored);
        QVariantMap dictionary{{"Type", 4}};
        // For the "missing" row the key is left out altogether, not inserted with an invalid
        // value.
        if (stored.isValid())
            dictionary.insert("CustomFormat", stored);
        QCOMPARE(actionFromDictionary(dictionary).format,
                 Format({F("Year"), L("-"), F("Month"), L("-"), F("Day"), L(" "), F("File Name")}));
        // Replaces the 4 and keeps the same stored format. The fallback depends on the action's
        // type, and for this one it is empty.
        dictionary.insert("Type", 1);
        QVERIFY(actionFromDictionary(dictionary).format.isEmpty());
    }

    void formatArchive()
    {
        const Format tokens{L("Holiday "), F("Sequence")};
        const QByteArray data = archiveFormatTokens(tokens);
        QCOMPARE(unarchiveFormatTokens(data), tokens);
        // Unarchiving by itself reports nothing readable as an empty format; the default for the
        // type is filled in by actionFromDictionary.
        QCOMPARE(unarchiveFormatTokens(std::nullopt), Format());
        QCOMPARE(unarchiveFormatTokens(QByteArray()), Format());
        // A nested array reads as an empty literal; a token without a name as the empty field.
        using KeyedArchive::Element;
        QCOMPARE(unarchiveFormatTokens(KeyedArchive::writeArray({Element::object("MetadataToken", std::nullopt)})),
                 Format({F("")}));
    }

    void actionRoundTripOfEveryKind()
    {
        for (RenameActionType type : RenameActionTypes::all) {
            const RenameAction written = unusualAction(type);
            const QVariantMap dictionary = actionDictionary(written);
            QVERIFY(!dictionary.contains("SequenceIncrementStep"));
            // The 23 fields set in unusualAction plus the type make 24, less the step without a
            // value, which gets no key. A new stored field means changing this number.
            QCOMPARE(dictionary.size(), 23);
            // Through a real property list, binary and XML, as the stores do.
            for (auto format : {Plist::Format::Binary, Plist::Format::Xml}) {
                const auto stored = Plist::read(Plist::write(dictionary, format));
                QVERIFY(stored);
                const RenameAction read = actionFromDictionary(stored->toMap());
                // Reading gives the action a new id, so the equality check below can hold only
                // because it leaves ids out.
                QVERIFY(read.id != written.id);
                QVERIFY2(read == written, qPrintable(RenameActionTypes::title(type)));
            }
        }
    }

    void emptyFormatComesBackAsDefault()
    {
        RenameAction sequence = RenameAction::makeAction(RenameActionType::sequence);
        sequence.format.clear();
        // A cleared format can't be told from an unreadable one once stored, so it doesn't survive
        // the trip. Only kinds whose default is empty, such as addPrefix, read back as empty.
        QCOMPARE(actionFromDictionary(actionDictionary(sequence)).format,
                 RenameActionTypes::defaultFormat(RenameActionType::sequence));
        RenameAction prefix = RenameAction::makeAction(RenameActionType::addPrefix);
        QVERIFY(actionFromDictionary(actionDictionary(prefix)).format.isEmpty());
    }

    void renamerDictionary()
    {
        const RenameSequence renamer{"Photos", "ABC", {unusualAction(RenameActionType::replace),
                                                      RenameAction::makeAction(RenameActionType::dateFormat)}};
        const QVariantMap dictionary = LegacyStore::renamerDictionary(renamer);
        QCOMPARE(renamerFromDictionary(dictionary), renamer);
        QCOMPARE(renamerFromDictionary(LegacyStore::renamerDictionary({"", "", {}})), RenameSequence({"", "", {}}));

        // One element of the wrong type: the whole list is unusable.
        QVariantMap mixed = dictionary;
        // toList returns a copy, so the extended list must be put back under its key.
        QVariantList actions = mixed.value("Actions").toList();
        actions.append("not an action");
        mixed.insert("Actions", actions);
        mixed.insert("Folder", "kept out");
        const RenameSequence read = renamerFromDictionary(mixed);
        // The bad list costs only the actions; the name is still read, and the extra key does no
        // harm.
        QCOMPARE(read.name, QStringLiteral("Photos"));
        QVERIFY(read.actions.isEmpty());

        // Values of the wrong type read as empty and are not converted: the number 3 doesn't
        // become the name "3".
        const RenameSequence wrong = renamerFromDictionary({{"Name", 3}, {"UUID", QVariantList{}}, {"Actions", "x"}});
        QVERIFY(wrong.name.isEmpty() && wrong.uuid.isEmpty() && wrong.actions.isEmpty());
    }
};

// Runs the tests without creating an application object, so a test added here can't rely on an
// event loop or on qApp.
QTEST_APPLESS_MAIN(TestRenamerDictionary)
#include "tst_renamerdictionary.moc"
