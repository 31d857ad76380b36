/*
 * Pins down the fixed tables behind rename actions (titles, default formats, field menus, presets
 * and the order of the add menu) and the functions that work on an action's format. The first
 * tests read the tables through RenameActionTypes and compare them with what makeAction() builds
 * from them. The later ones apply presets, insert a field into a token list and turn prefix or
 * suffix text into a format. Formats are written with the short helpers F and L, for a metadata
 * field and for literal text. No test needs files or shared state.
 */
#include "model/ActionVocabulary.h"
#include "model/RenameAction.h"

#include <QTest>

// Registers Format with Qt's type system, which QTest::addColumn and QFETCH need to carry it in a
// data table.
Q_DECLARE_METATYPE(Format)

namespace {
FormatToken F(const QString &name) { return FormatToken::metadata(name); }
FormatToken L(const QString &text) { return FormatToken::literal(text); }

// Finds the first preset with this title, or null if there is none. The kind must be given too,
// because "Camera and lens" is the title of two different presets. The pointer leads into the list
// that presets() hands out and is good only as long as that list lives.
const FormatPreset *presetNamed(RenameActionType type, const QString &title)
{
    for (const FormatPreset &preset : RenameActionTypes::presets(type)) {
        if (preset.title == title)
            return &preset;
    }
    return nullptr;
}
} // namespace

class TestActionVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void makeActionOfEveryKind()
    {
        QSet<QString> titles;
        for (RenameActionType type : RenameActionTypes::all) {
            const RenameAction a = RenameAction::makeAction(type);
            const RenameAction b = RenameAction::makeAction(type);
            // The ids differ and yet the actions compare equal, so equality of actions must leave
            // the id out.
            QVERIFY(a.id != b.id);
            QVERIFY(a == b);
            QCOMPARE(a.type, type);
            QCOMPARE(a.name, std::optional(RenameActionTypes::title(type)));
            // Collected in a set so that two kinds with the same title would count once and show
            // up in the total after the loop.
            titles.insert(*a.name);
            QCOMPARE(a.format, RenameActionTypes::defaultFormat(type));
            // Only the token-format kinds start with a format.
            QCOMPARE(!a.format.isEmpty(), RenameActionTypes::usesTokenFormat(type));
            QCOMPARE(a.applyToSelection, 1);
            QCOMPARE(a.sequenceDigits, std::optional<qint64>(3));
            QCOMPARE(a.sequenceIncrementStep, std::optional<qint64>(1));
            QCOMPARE(a.sequenceStartFrom, std::optional<qint64>(1));
            QVERIFY(!a.find && !a.replace && !a.prefix && !a.suffix && !a.fileExtension);
            QVERIFY(!a.isRegEx && !a.caseSensitive && !a.removeFromEnd && !a.sequenceSharedByName);
            // Adding the eight selections checks them in one comparison: each starts at 0, its
            // first choice.
            QCOMPARE(a.caseSelectionType + a.yearFormat + a.monthFormat + a.dayFormat + a.hourFormat
                         + a.minuteFormat + a.secondFormat + a.dateFormatType,
                     0);
        }
        QCOMPARE(titles.size(), 12);

        const RenameAction replace = RenameAction::makeAction(RenameActionType::replace);
        QCOMPARE(*replace.name, QStringLiteral("Find & Replace"));
        QVERIFY(replace.format.isEmpty());
        QCOMPARE(RenameAction::makeAction(RenameActionType::sequence).format,
                 Format({F("Sequence"), L("_"), F("File Name")}));
        QCOMPARE(RenameAction::makeAction(RenameActionType::dateFormat).format,
                 Format({F("Year"), L("-"), F("Month"), L("-"), F("Day"), L(" "), F("File Name")}));
    }

    void addActionOrder()
    {
        const auto &order = RenameActionTypes::addActionOrder();
        QCOMPARE(order.size(), 12);
        // As a set the list still has 12 entries, so no kind is offered twice.
        QCOMPARE(QSet<RenameActionType>(order.cbegin(), order.cend()).size(), 12);
        QVERIFY(order.indexOf(RenameActionType::sequence) < order.indexOf(RenameActionType::convertCase));
        QCOMPARE(order.indexOf(RenameActionType::removeCharacters), order.indexOf(RenameActionType::setExtension) + 1);
        QCOMPARE(order.last(), RenameActionType::insertCharacters);
    }

    void fieldMenus()
    {
        using namespace RenameActionTypes;
        QVERIFY(fieldMenu(RenameActionType::convertCase).isEmpty());
        QVERIFY(fieldMenu(RenameActionType::replace).isEmpty());
        // Prefix, suffix and custom format offer the same fields, so a change to one menu has to
        // be made for all three.
        QCOMPARE(fieldMenu(RenameActionType::addSuffix), fieldMenu(RenameActionType::customFormat));
        QCOMPARE(fieldMenu(RenameActionType::addPrefix), fieldMenu(RenameActionType::customFormat));

        const QStringList custom = allFieldNames(RenameActionType::customFormat);
        QCOMPARE(custom.mid(0, 4), QStringList({"File Name", "Parent Folder", "Sequence", "Year"}));
        QCOMPARE(custom.mid(custom.size() - 2), QStringList({"Grandparent Folder", "Extension"}));
        // The names of all groups joined into one flat list: 30 in total, starting with File Name,
        // Parent Folder and Sequence and ending with the two names checked above.
        QCOMPARE(custom.size(), 3 + 7 + 12 + 6 + 2);
        // In the menu the dates are a single entry, a group at index 3. In the flat list the same
        // place holds the group's first name, "Year".
        QCOMPARE(fieldMenu(RenameActionType::customFormat)[3],
                 TokenFieldMenuItem::group("Date & Time", dateFieldNames()));

        QCOMPARE(allFieldNames(RenameActionType::imageFormat).size(), 20);
        QCOMPARE(allFieldNames(RenameActionType::sequence), QStringList({"File Name", "Sequence"}));
        QCOMPARE(allFieldNames(RenameActionType::musicFormat).last(), QStringLiteral("Year"));
        // Field names are exactly as the value lookup spells them.
        QVERIFY(allFieldNames(RenameActionType::musicFormat).contains("Track NO"));
    }

    void presets()
    {
        using namespace RenameActionTypes;
        QCOMPARE(RenameActionTypes::presets(RenameActionType::customFormat).size(), 7);
        QCOMPARE(RenameActionTypes::presets(RenameActionType::musicFormat).size(), 3);
        QCOMPARE(RenameActionTypes::presets(RenameActionType::imageFormat).size(), 3);
        QVERIFY(RenameActionTypes::presets(RenameActionType::dateFormat).isEmpty());

        // The two "Camera and lens" presets differ in their start and in the date read.
        const FormatPreset *general = presetNamed(RenameActionType::customFormat, "Camera and lens");
        const FormatPreset *image = presetNamed(RenameActionType::imageFormat, "Camera and lens");
        // A failed QVERIFY leaves the test function, so the pointers below are not followed when a
        // preset is missing.
        QVERIFY(general && image);
        QVERIFY(general->photoTaken && !image->photoTaken);
        QCOMPARE(general->tokens.first(), F("Year"));
        QCOMPARE(image->tokens.first(), F("File Name"));
        // The menu title joins the preset's title, a colon and a sample of the resulting name.
        QCOMPARE(presetNamed(RenameActionType::imageFormat, "Size")->menuTitle(),
                 QStringLiteral("Size: DSCF0412 6240x4160"));
    }

    void applyPresetResetsDateParts()
    {
        RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
        action.yearFormat = 1;
        action.secondFormat = 2;
        action.dateFormatType = 1;
        action.find = QStringLiteral("kept");

        // A copy, so that the second preset below still starts from the year, second and date
        // choices set above.
        RenameAction withoutDates = action;
        withoutDates.applyPreset(*presetNamed(RenameActionType::customFormat, "Folder and number"));
        QCOMPARE(withoutDates.format, Format({F("Parent Folder"), L(" "), F("Sequence")}));
        // This preset has no date field, so only the format is replaced and the earlier date
        // choices stay.
        QCOMPARE(withoutDates.yearFormat, 1);
        QCOMPARE(withoutDates.dateFormatType, 1);

        action.applyPreset(*presetNamed(RenameActionType::customFormat, "Date and time"));
        // A preset with date fields puts the date parts back to 0, so the result looks like its
        // sample. It also switches the source to 4, the date the photo was taken, and leaves
        // settings that have nothing to do with dates, such as the search text.
        QCOMPARE(action.yearFormat, 0);
        QCOMPARE(action.secondFormat, 0);
        QCOMPARE(action.dateFormatType, 4);
        QCOMPARE(action.find, std::optional<QString>("kept"));

        // A date preset that does not read the date taken keeps the chosen date.
        RenameAction plain = RenameAction::makeAction(RenameActionType::customFormat);
        plain.dateFormatType = 1;
        plain.monthFormat = 2;
        // The last value says that this preset does not read the date taken. Its Month field still
        // resets the month style from 2 to 0, but the source stays at 1.
        plain.applyPreset({"Dates", {F("Month")}, "", false});
        QCOMPARE(plain.monthFormat, 0);
        QCOMPARE(plain.dateFormatType, 1);
    }

    void insertingField_data()
    {
        QTest::addColumn<Format>("tokens");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<Format>("expected");
        const Format six{L("abcdef")};
        const FormatToken year = F("Year");
        // The index picks a token and the offset a place in its text. A literal is cut in two
        // there: offset 3 in "abcdef" gives "abc", the field, "def".
        QTest::newRow("inside") << six << 0 << 3 << Format{L("abc"), year, L("def")};
        QTest::newRow("before") << six << 0 << 0 << Format{year, L("abcdef")};
        QTest::newRow("negative offset") << six << 0 << -2 << Format{year, L("abcdef")};
        QTest::newRow("at end") << six << 0 << 6 << Format{L("abcdef"), year};
        // Offsets are held within the text, so 9 acts like 6 and -2 like 0. At either end the
        // literal stays whole and no empty piece is left beside the field.
        QTest::newRow("past end") << six << 0 << 9 << Format{L("abcdef"), year};
        QTest::newRow("index past list") << six << 5 << 0 << Format{L("abcdef"), year};
        // An index outside the list, below or above, appends the field at the end, whatever the
        // offset is.
        QTest::newRow("negative index") << six << -1 << 3 << Format{L("abcdef"), year};
        QTest::newRow("empty list") << Format{} << 0 << 0 << Format{year};
        // A field cannot be cut, so the new one goes in front of it and the offset of 2 has no
        // effect.
        QTest::newRow("on a field") << Format{L("a"), F("Day"), L("b")} << 1 << 2
                                    << Format{L("a"), year, F("Day"), L("b")};
        QTest::newRow("middle token") << Format{F("Day"), L("xy"), F("Hour")} << 1 << 1
                                      << Format{F("Day"), L("x"), year, L("y"), F("Hour")};
        // Offsets count UTF-16 units: the emoji takes two.
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("after emoji") << Format{L(emoji + "x")} << 0 << 2 << Format{L(emoji), year, L("x")};
        // Inside the pair the split moves back to the start of the emoji.
        QTest::newRow("inside emoji") << Format{L("a" + emoji)} << 0 << 2 << Format{L("a"), year, L(emoji)};
        QTest::newRow("inside leading emoji") << Format{L(emoji + "x")} << 0 << 1 << Format{year, L(emoji + "x")};
    }
    void insertingField()
    {
        QFETCH(Format, tokens);
        QFETCH(int, index);
        QFETCH(int, offset);
        QFETCH(Format, expected);
        const Format result = FormatToken::insertingField("Year", index, offset, tokens);
        QCOMPARE(result, expected);
        for (const FormatToken &token : result) {
            // Checked for each row: no empty literal may stay behind, and no text may hold half of
            // a surrogate pair.
            QVERIFY(!(token.isLiteral() && token.text.isEmpty()));
            QVERIFY(token.text.isValidUtf16());
        }
    }

    void affixFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Format>("format");
        // A QVariant column can tell empty text from no value at all: QVariant("") is valid and
        // QVariant() is not.
        QTest::addColumn<QVariant>("prefix");
        QTest::addColumn<QVariant>("suffix");
        QTest::addColumn<Format>("expected");
        const int prefixKind = int(RenameActionType::addPrefix);
        const int suffixKind = int(RenameActionType::addSuffix);
        // The text becomes one literal with its spaces kept. The suffix is filled in as well, to
        // show that a prefix action does not read it.
        QTest::newRow("prefix text") << prefixKind << Format{} << QVariant(" a b ") << QVariant("s")
                                     << Format{L(" a b ")};
        // Empty text and absent text both give an empty format, not a format holding an empty
        // literal.
        QTest::newRow("prefix empty") << prefixKind << Format{} << QVariant("") << QVariant("s") << Format{};
        QTest::newRow("prefix absent") << prefixKind << Format{} << QVariant() << QVariant("s") << Format{};
        QTest::newRow("suffix text") << suffixKind << Format{} << QVariant("p") << QVariant("-x")
                                     << Format{L("-x")};
        // The old text field counts only while the format is empty; once there are tokens, "-x" is
        // ignored.
        QTest::newRow("format wins") << suffixKind << Format{F("Year")} << QVariant() << QVariant("-x")
                                     << Format{F("Year")};
        // Only the prefix kind reads the prefix. A kind that is neither of the two falls through
        // to the suffix.
        QTest::newRow("other kind reads suffix") << int(RenameActionType::replace) << Format{} << QVariant("p")
                                                 << QVariant("s") << Format{L("s")};
    }
    void affixFormat()
    {
        QFETCH(int, type);
        QFETCH(Format, format);
        QFETCH(QVariant, prefix);
        QFETCH(QVariant, suffix);
        QFETCH(Format, expected);
        RenameAction action = RenameAction::makeAction(RenameActionType(type));
        action.format = format;
        // An invalid variant leaves the optional unset, which is the state a new action starts in.
        if (prefix.isValid())
            action.prefix = prefix.toString();
        if (suffix.isValid())
            action.suffix = suffix.toString();
        QCOMPARE(action.affixFormat(), expected);
    }
};

// Runs without any application object, which is enough because these tests use neither an event
// loop nor a window.
QTEST_APPLESS_MAIN(TestActionVocabulary)
#include "tst_actionvocabulary.moc"
