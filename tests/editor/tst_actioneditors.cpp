// The editors inside the action cards on the real controller: which editor each kind
// gets, how typing, numbers, pickers and formats are written, and which date options show.
#include "InspectorFixture.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionEditor.h"
#include "editor/DateOptions.h"
#include "editor/FormatActionEditor.h"
#include "editor/FormatTokenEditor.h"
#include "editor/NumberField.h"
#include "editor/SegmentedPicker.h"
#include "model/ActionVocabulary.h"
#include "session/LoadedListFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

RenameAction actionOf(RenameActionType type, const Format &format)
{
    RenameAction action = RenameAction::makeAction(type);
    action.format = format;
    return action;
}

FormatToken F(const char *name)
{
    return FormatToken::metadata(QString::fromUtf8(name));
}

FormatToken L(const char *text)
{
    return FormatToken::literal(QString::fromUtf8(text));
}

// The visible grid labels of a card's editor, in order.
QString gridLabels(ActionCard *card)
{
    QStringList labels;
    for (QLabel *label : card->editor()->findChildren<QLabel *>()) {
        if (label->text().endsWith(u':') && label->isVisibleTo(card))
            labels.append(label->text());
    }
    return labels.join(u' ');
}

// The rows of the date options as shown: "Date: Format:[Year Month Day] Time:".
QString dateRows(ActionCard *card)
{
    auto *editor = qobject_cast<FormatActionEditor *>(card->editor());
    DateOptions *options = editor ? editor->dateOptions() : nullptr;
    if (!options || !options->isVisibleTo(card))
        return {};
    QStringList rows;
    for (QLabel *label : options->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(card))
            continue;
        QString row = label->text();
        if (row == u"Format:") {
            QStringList parts;
            for (const char *part : {"Year", "Month", "Day"}) {
                if (controlNamed<QComboBox>(options, QString::fromUtf8(part) + " format")->isVisibleTo(card))
                    parts.append(QString::fromUtf8(part));
            }
            row += u'[' + parts.join(u' ') + u']';
        }
        rows.append(row);
    }
    return rows.join(u' ');
}

QStringList menuTexts(QMenu *menu)
{
    emit menu->aboutToShow();
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text().replace("&&", "&"));
    return texts;
}

QAction *menuItem(QMenu *menu, const QString &text)
{
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text().replace("&&", "&") == text)
            return action;
    }
    return nullptr;
}

void pick(QComboBox *picker, int index)
{
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

// Types into a number field as a user would and ends with Return.
void typeNumber(NumberField *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestActionEditors : public QObject
{
    Q_OBJECT

private slots:
    void editorOfEachKind_data()
    {
        QTest::addColumn<RenameActionType>("kind");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("startFrom");
        const QString create = "Add elements and type text to create the format.";
        using T = RenameActionType;
        QTest::newRow("custom format") << T::customFormat << "formatEditor" << "" << create << true;
        QTest::newRow("find & replace") << T::replace << "findReplaceEditor" << "Find: Replace: Options: Apply to:"
                                        << "" << false;
        QTest::newRow("music tags") << T::musicFormat << "formatEditor" << "" << create << true;
        QTest::newRow("image info") << T::imageFormat << "formatEditor" << "" << create << true;
        QTest::newRow("date") << T::dateFormat << "formatEditor" << "Date: Format:"
                              << "Add date elements and type text to build the name." << false;
        QTest::newRow("change case") << T::convertCase << "changeCaseEditor" << "Case: Apply to:" << "" << false;
        QTest::newRow("sequence") << T::sequence << "formatEditor" << "Start: Step: Digits:"
                                  << "Add [Sequence] and type text to build the name." << false;
        QTest::newRow("remove characters") << T::removeCharacters << "removeCharactersEditor" << "Remove: Position:"
                                           << "" << false;
        QTest::newRow("add prefix") << T::addPrefix << "formatEditor" << ""
                                    << "Type text and add fields to put before the name." << false;
        QTest::newRow("add suffix") << T::addSuffix << "formatEditor" << ""
                                    << "Type text and add fields to put after the name." << false;
        QTest::newRow("set extension") << T::setExtension << "extensionEditor" << "Extension:" << "" << false;
        QTest::newRow("insert characters") << T::insertCharacters << "insertCharactersEditor" << "Insert: Position:"
                                           << "" << false;
    }

    // A new action of each kind, as the Add Action menu makes it.
    void editorOfEachKind()
    {
        QFETCH(RenameActionType, kind);
        QFETCH(QString, editor);
        QFETCH(QString, labels);
        QFETCH(QString, hint);
        QFETCH(bool, startFrom);
        Inspecting s(QList<RenameAction>{});
        s.model->addAction(kind);
        ActionCard *card = s.card(0);
        QVERIFY(card);
        QCOMPARE(card->header()->title(), RenameActionTypes::title(kind));
        QCOMPARE(card->editor()->objectName(), editor);
        QCOMPARE(gridLabels(card), labels);
        auto *format = qobject_cast<FormatActionEditor *>(card->editor());
        QCOMPARE(format != nullptr, !hint.isEmpty());
        if (!format)
            return;
        auto *hintLabel = format->findChild<QLabel *>("formatHint");
        QCOMPARE(hintLabel->text(), hint);
        QCOMPARE(format->formatEditor()->startFromMenu() != nullptr, startFrom);
        QCOMPARE(format->formatEditor()->tokens(), RenameActionTypes::defaultFormat(kind));
        if (startFrom)
            QCOMPARE(format->formatEditor()->startFromMenu()->actions().size(),
                     RenameActionTypes::presets(kind).size());
        QCOMPARE(format->sequenceOptions() != nullptr, kind == RenameActionType::sequence);
    }

    // Five keys in Find, with an action added and a preview finished between them: the
    // field keeps its focus and caret, the action follows every key, and the controller's
    // pauses alone decide when it is saved and previewed.
    void typingInFind()
    {
        Inspecting s({findAction("xy")});
        QTemporaryDir dir;
        makeFiles(dir.path(), {"a.txt", "b.txt"});
        s.model->addFiles({QUrl::fromLocalFile(dir.path())});
        s.t.runner->runAll();
        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
        QLineEdit *find = controlNamed<QLineEdit>(s.card(0), "Find");
        QVERIFY(find);
        find->setFocus();
        QTRY_VERIFY(find->hasFocus());
        // Typed between the two letters: a field set again would put its caret at the end.
        find->setCursorPosition(1);

        const QString typed = QStringLiteral("abcde");
        for (int i = 0; i < typed.size(); ++i) {
            if (i == 2)
                s.model->addAction(RenameActionType::sequence);
            if (i == 3) {
                s.t.clock->advance(250ms);
                s.t.runner->runAll();
                QVERIFY(!s.model->isBusy());
            }
            QTest::keyClick(find, typed.at(i).toLatin1());
            QCOMPARE(controlNamed<QLineEdit>(s.card(0), "Find"), find);
            QVERIFY(find->hasFocus());
            const QString text = u'x' + typed.left(i + 1) + u'y';
            QCOMPARE(find->cursorPosition(), i + 2);
            QCOMPARE(find->text(), text);
            QCOMPARE(s.renamer().actions.first().find, std::optional<QString>(text));
        }
        QCOMPARE(s.cards().size(), 2);

        s.forgetWrites();
        const int generation = s.model->previewGeneration();
        s.t.clock->advance(249ms);
        QCOMPARE(s.model->previewGeneration(), generation);
        s.t.clock->advance(1ms);
        QCOMPARE(s.model->previewGeneration(), generation + 1);
        s.t.clock->advance(749ms);
        QVERIFY(!s.written());
        s.t.clock->advance(1ms);
        QVERIFY(s.written());
        QCOMPARE(s.storedFirstAction().find, std::optional<QString>("xabcdey"));
        s.forgetWrites();
        s.t.clock->advance(10s);
        QVERIFY(!s.written());
        QCOMPARE(s.model->previewGeneration(), generation + 1);
        QCOMPARE(find->cursorPosition(), 6);
        // The field's own undo history is whole: one undo takes back the typing.
        find->undo();
        QCOMPARE(find->text(), QStringLiteral("xy"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("negative step") << "Step" << "-5" << qint64(0);
        QTest::newRow("step beyond the range") << "Step" << "2000000" << qint64(1000000);
        QTest::newRow("start of 20 digits") << "Start" << "99999999999999999999" << qint64(1000000);
        QTest::newRow("digits beyond 255") << "Digits" << "300" << qint64(255);
        QTest::newRow("digits in range") << "Digits" << "12" << qint64(12);
    }

    // Any integer can be typed; what is stored, and shown once editing ends, is clamped.
    void numbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        Inspecting s({RenameAction::makeAction(RenameActionType::sequence)});
        auto *number = controlNamed<NumberField>(s.card(0), field);
        QVERIFY(number);
        typeNumber(number, typed);
        const RenameAction action = s.renamer().actions.first();
        const std::optional<qint64> value = field == "Step"    ? action.sequenceIncrementStep
                                            : field == "Start" ? action.sequenceStartFrom
                                                               : action.sequenceDigits;
        QCOMPARE(value, std::optional<qint64>(stored));
        QCOMPARE(number->text(), QString::number(stored));
    }

    // An absent count shows 0; entering and leaving the field, even emptied, writes
    // nothing; one step stores 1.
    void absentCount()
    {
        RenameAction sequence = RenameAction::makeAction(RenameActionType::sequence);
        sequence.sequenceDigits.reset();
        Inspecting s({sequence});
        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
        auto *digits = controlNamed<NumberField>(s.card(0), "Digits");
        auto *start = controlNamed<NumberField>(s.card(0), "Start");
        QCOMPARE(digits->text(), QStringLiteral("0"));

        digits->setFocus();
        QTRY_VERIFY(digits->hasFocus());
        digits->selectAll();
        QTest::keyClick(digits, Qt::Key_Backspace);
        QCOMPARE(digits->text(), QString());
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QCOMPARE(digits->text(), QStringLiteral("0"));
        QCOMPARE(s.renamer().actions.first().sequenceDigits, std::nullopt);
        QVERIFY(!s.model->isPersistPending());

        QTest::keyClick(digits, Qt::Key_Up);
        QCOMPARE(s.renamer().actions.first().sequenceDigits, std::optional<qint64>(1));
    }

    void emptyTextStoresAbsent_data()
    {
        QTest::addColumn<RenameActionType>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("find") << RenameActionType::replace << "Find";
        QTest::newRow("replacement") << RenameActionType::replace << "Replace";
        QTest::newRow("inserted text") << RenameActionType::insertCharacters << "Insert";
        QTest::newRow("extension") << RenameActionType::setExtension << "Extension";
    }

    void emptyTextStoresAbsent()
    {
        QFETCH(RenameActionType, kind);
        QFETCH(QString, field);
        Inspecting s({RenameAction::makeAction(kind)});
        QLineEdit *edit = controlNamed<QLineEdit>(s.card(0), field);
        QVERIFY(edit);
        const auto stored = [&] {
            const RenameAction a = s.renamer().actions.first();
            return field == "Find" ? a.find : field == "Extension" ? a.fileExtension : a.replace;
        };
        QTest::keyClicks(edit, "jp");
        QCOMPARE(stored(), std::optional<QString>("jp"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(edit->text(), QString());
    }

    void affixMigration_data()
    {
        QTest::addColumn<RenameActionType>("kind");
        QTest::newRow("prefix") << RenameActionType::addPrefix;
        QTest::newRow("suffix") << RenameActionType::addSuffix;
    }

    // An older affix text shows as one literal; the first edit moves it into the format
    // and drops the text of that kind only.
    void affixMigration()
    {
        QFETCH(RenameActionType, kind);
        RenameAction action = RenameAction::makeAction(kind);
        action.prefix = QStringLiteral("pre_");
        action.suffix = QStringLiteral("_suf");
        const bool isPrefix = kind == RenameActionType::addPrefix;
        const QString legacy = isPrefix ? "pre_" : "_suf";
        Inspecting s({action});
        auto *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor());
        QCOMPARE(editor->formatEditor()->tokens(), Format{FormatToken::literal(legacy)});

        menuItem(menuItem(editor->formatEditor()->addFieldMenu(), "Date & Time")->menu(), "Year")->trigger();
        const RenameAction stored = s.renamer().actions.first();
        QCOMPARE(stored.format, (Format{FormatToken::literal(legacy), F("Year")}));
        QCOMPARE(stored.prefix, isPrefix ? std::nullopt : std::optional<QString>("pre_"));
        QCOMPARE(stored.suffix, isPrefix ? std::optional<QString>("_suf") : std::nullopt);
        QCOMPARE(editor->formatEditor()->tokens(), stored.format);
        // The date field brought the date options.
        QCOMPARE(dateRows(s.card(0)), QStringLiteral("Date: Format:[Year]"));
    }

    void dateOptions_data()
    {
        QTest::addColumn<RenameAction>("action");
        QTest::addColumn<QString>("rows");
        using T = RenameActionType;
        QTest::newRow("date [Year]-[Month]-[Day]")
            << actionOf(T::dateFormat, {F("Year"), L("-"), F("Month"), L("-"), F("Day")})
            << "Date: Format:[Year Month Day]";
        QTest::newRow("date with [Hour]") << actionOf(T::dateFormat, {F("Year"), F("Hour")})
                                          << "Date: Format:[Year Month Day] Time:";
        QTest::newRow("date without date fields") << actionOf(T::dateFormat, {F("File Name")})
                                                  << "Date: Format:[Year Month Day]";
        QTest::newRow("custom [Minute] only") << actionOf(T::customFormat, {F("Minute")}) << "Date:";
        QTest::newRow("custom [Day] only") << actionOf(T::customFormat, {F("File Name"), F("Day")})
                                           << "Date: Format:[Day]";
        QTest::newRow("custom [Hour] and [Year]") << actionOf(T::customFormat, {F("Hour"), F("Year")})
                                                  << "Date: Format:[Year] Time:";
        QTest::newRow("custom literal Year") << actionOf(T::customFormat, {L("Year")}) << "";
        QTest::newRow("custom without dates") << actionOf(T::customFormat, {F("File Name")}) << "";
        QTest::newRow("music [Year]") << actionOf(T::musicFormat, {F("Year")}) << "";
        QTest::newRow("sequence [Year]") << actionOf(T::sequence, {F("Year"), F("Sequence")}) << "";
        QTest::newRow("prefix [Month]") << actionOf(T::addPrefix, {F("Month")}) << "Date: Format:[Month]";
        QTest::newRow("suffix [AM/PM]") << actionOf(T::addSuffix, {F("AM/PM")}) << "Date:";
    }

    void dateOptions()
    {
        QFETCH(RenameAction, action);
        QFETCH(QString, rows);
        Inspecting s({action});
        QCOMPARE(dateRows(s.card(0)), rows);
    }

    // The rows follow the fields as they come and go; the stored date parts stay.
    void dateOptionsFollowTheFormat()
    {
        RenameAction custom = actionOf(RenameActionType::customFormat, {F("File Name")});
        custom.monthFormat = 2;
        custom.dateFormatType = 3; // matches no option
        Inspecting s({custom});
        QCOMPARE(dateRows(s.card(0)), QString());
        auto *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor());
        editor->formatEditor()->insertField("Month");
        QCOMPARE(dateRows(s.card(0)), QStringLiteral("Date: Format:[Month]"));
        QCOMPARE(controlNamed<QComboBox>(s.card(0), "Month format")->currentText(), QStringLiteral("Name"));

        QComboBox *source = controlNamed<QComboBox>(s.card(0), "Date");
        QCOMPARE(source->currentIndex(), -1);
        pick(source, source->findText("Photo taken"));
        QCOMPARE(s.renamer().actions.first().dateFormatType, 4);

        QComboBox *month = controlNamed<QComboBox>(s.card(0), "Month format");
        pick(month, month->findText("M"));
        QCOMPARE(s.renamer().actions.first().monthFormat, 1);

        s.model->actionBinding("r", custom.id).set(actionOf(RenameActionType::customFormat, {F("File Name")}));
        QCOMPARE(dateRows(s.card(0)), QString());
    }

    void aiNameItem_data()
    {
        QTest::addColumn<RenameActionType>("kind");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("items");
        const QStringList custom{"File Name", "Parent Folder", "Sequence", "-", "Date & Time", "Photo", "Music",
                                 "Folder & File"};
        QTest::newRow("custom, model answers") << RenameActionType::customFormat << true
                                               << custom + QStringList{"-", "AI Name"};
        QTest::newRow("custom, no model") << RenameActionType::customFormat << false << custom;
        QTest::newRow("sequence, model answers") << RenameActionType::sequence << true
                                                 << QStringList{"File Name", "Sequence", "-", "AI Name"};
        QTest::newRow("sequence, no model") << RenameActionType::sequence << false
                                            << QStringList{"File Name", "Sequence"};
    }

    // "AI Name" follows the model, read each time the menu opens.
    void aiNameItem()
    {
        QFETCH(RenameActionType, kind);
        QFETCH(bool, available);
        QFETCH(QStringList, items);
        Inspecting s({RenameAction::makeAction(kind)}, !available);
        QMenu *menu = qobject_cast<FormatActionEditor *>(s.card(0)->editor())->formatEditor()->addFieldMenu();
        QCOMPARE(menuTexts(menu).contains("AI Name"), !available);
        s.ai->available = available;
        QCOMPARE(menuTexts(menu), items);

        // Without a caret the field goes after the last token.
        menuItem(menu, "File Name")->trigger();
        QCOMPARE(s.renamer().actions.first().format, RenameActionTypes::defaultFormat(kind) + Format{F("File Name")});
    }

    // A preset replaces the whole format; Add Field then works on the new tokens.
    void startFrom()
    {
        Inspecting s({actionOf(RenameActionType::customFormat, {F("Hour")})});
        FormatTokenEditor *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor())->formatEditor();
        const FormatPreset preset = RenameActionTypes::presets(RenameActionType::customFormat).first();
        QAction *item = editor->startFromMenu()->actions().first();
        QCOMPARE(item->text().replace("&&", "&"), preset.menuTitle());
        item->trigger();
        RenameAction expected = actionOf(RenameActionType::customFormat, {F("Hour")});
        expected.applyPreset(preset);
        QCOMPARE(s.renamer().actions.first().format, expected.format);
        QCOMPARE(s.renamer().actions.first().dateFormatType, expected.dateFormatType);
        QCOMPARE(editor->tokens(), expected.format);
        menuItem(editor->addFieldMenu(), "Sequence")->trigger();
        QCOMPARE(s.renamer().actions.first().format, expected.format + Format{F("Sequence")});
    }

    // The toggles, pickers and segments write their own fields; a stored value that no
    // option stands for marks none.
    void choicesWriteTheirFields()
    {
        RenameAction changeCase = RenameAction::makeAction(RenameActionType::convertCase);
        changeCase.applyToSelection = 7;
        Inspecting s({RenameAction::makeAction(RenameActionType::replace), changeCase,
                      RenameAction::makeAction(RenameActionType::removeCharacters),
                      RenameAction::makeAction(RenameActionType::sequence)});
        const auto stored = [&s](int i) { return s.renamer().actions.at(i); };

        QTest::mouseClick(s.card(0)->findChild<QCheckBox *>(), Qt::LeftButton); // Regex
        QVERIFY(stored(0).isRegEx);
        QVERIFY(!stored(0).caseSensitive);
        pick(controlNamed<QComboBox>(s.card(0), "Apply to"), 2);
        QCOMPARE(stored(0).applyToSelection, 2);

        QCOMPARE(controlNamed<QComboBox>(s.card(1), "Apply to")->currentIndex(), -1);
        auto *cases = s.card(1)->findChild<SegmentedPicker *>();
        QCOMPARE(cases->value(), 0);
        QTest::mouseClick(cases->buttons().at(3), Qt::LeftButton);
        QCOMPARE(stored(1).caseSelectionType, 3);
        QCOMPARE(cases->value(), 3);

        auto *position = s.card(2)->findChild<SegmentedPicker *>();
        QTest::mouseClick(position->buttons().at(1), Qt::LeftButton);
        QVERIFY(stored(2).removeFromEnd);
        typeNumber(controlNamed<NumberField>(s.card(2), "Characters to remove"), "4");
        QCOMPARE(stored(2).sequenceIncrementStep, 4);

        QTest::mouseClick(s.card(3)->findChild<QCheckBox *>(), Qt::LeftButton);
        QVERIFY(stored(3).sequenceSharedByName);
        // Shown again from outside: the checkbox follows without writing back.
        RenameAction back = stored(3);
        back.sequenceSharedByName = false;
        s.model->actionBinding("r", back.id).set(back);
        QVERIFY(!s.card(3)->findChild<QCheckBox *>()->isChecked());
    }
};

QTEST_MAIN(TestActionEditors)
#include "tst_actioneditors.moc"
