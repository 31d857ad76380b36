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
#include "editor/TokenField.h"
#include "model/ActionVocabulary.h"
#include "session/LoadedListFixture.h"
#include "support/MenuButtonLook.h"
#include "support/PointerInput.h"
#include "window/MainWindow.h"
#include "window/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Starts from makeAction so that all fields but the format hold what a new action of that kind
// holds; the tests then change single fields on top.
RenameAction actionOf(RenameActionType type, const Format &format)
{
    RenameAction action = RenameAction::makeAction(type);
    action.format = format;
    return action;
}

// A field token and a literal with the same text are different tokens: F("Year") stands for a date
// field, L("Year") for four letters, and dateOptions_data has rows that depend on the difference.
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
    // findChildren walks the tree of child objects, so the order of the result is the order in
    // which the editor's children are listed, not their places on the screen. The trailing colon
    // tells row labels from hints and other texts, and isVisibleTo(card) leaves out rows the
    // editor has hidden, whether or not the window itself is on the screen yet.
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
    // An empty result covers three cases alike: a card whose editor is no format editor, a format
    // editor without date options, and date options that are hidden. Rows of the tables that
    // expect "" accept any of them.
    auto *editor = qobject_cast<FormatActionEditor *>(card->editor());
    DateOptions *options = editor ? editor->dateOptions() : nullptr;
    if (!options || !options->isVisibleTo(card))
        return {};
    QStringList rows;
    for (QLabel *label : options->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(card))
            continue;
        // Only the "Format:" row is opened up, since its pickers come and go one by one under a
        // single label. With [Hour] and [Year] in a custom format the result is "Date:
        // Format:[Year] Time:".
        QString row = label->text();
        if (row == u"Format:") {
            QStringList parts;
            for (const char *part : {"Year", "Month", "Day"}) {
                // The pickers are looked up by accessible name, shown or not, and the result is
                // used at once, so all three must exist under "Year format", "Month format" and
                // "Day format" even while hidden. Their visibility alone decides what goes between
                // the brackets.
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
    // Emitting the signal by hand lets a menu that fills itself on opening do so without a popup
    // on the screen. Every read through here therefore counts as a new opening, which aiNameItem
    // relies on.
    emit menu->aboutToShow();
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text().replace("&&", "&"));
    return texts;
}

// Looks only at the menu's own entries, so an entry of a submenu takes two calls, the outer one
// for the submenu's action and the inner one on its menu(). Gives null when nothing matches. The
// texts are compared after "&&", Qt's escape for a plain ampersand, is turned back into "&".
QAction *menuItem(QMenu *menu, const QString &text)
{
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text().replace("&&", "&") == text)
            return action;
    }
    return nullptr;
}

// Chooses an option of a picker as a user does from the keyboard: the focus comes by
// Tab, then the arrow keys step through the options.
void chooseWithKeys(QComboBox *picker, const QString &text)
{
    // findText matches the whole text by default, so "M" does not stop at a longer option that
    // begins with M. A failed check here returns from this helper only; the calling test goes on
    // to its own comparisons.
    const int target = picker->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    picker->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(picker->hasFocus());
    // A picker that shows no option has index -1, which lies below every target, so the first key
    // is Down. The count of steps ends the loop after count() + 1 keys, so a picker that ignores
    // the keys fails the comparison below instead of looping for ever.
    for (int steps = 0; picker->currentIndex() != target && steps <= picker->count(); ++steps)
        QTest::keyClick(picker, picker->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(picker->currentIndex(), target);
}

// Types into a number field as a user would and ends with Return.
void typeNumber(NumberField *field, const QString &text)
{
    // With everything selected the first key replaces the shown number instead of adding to it.
    // Return ends the editing, which is when the field shows the clamped value.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The colour in `area` of `picture` that stands out most from `ground`.
QColor mostDistinct(const QImage &picture, const QRect &area, const QColor &ground)
{
    // The search begins with the ground itself at ratio 1, so an area with nothing distinct gives
    // back the ground, and a caller that asks for a ratio of 3 against the ground then fails. The
    // bounds use <= because QRect's bottom() and right() are the last row and column inside the
    // rectangle.
    QColor found = ground;
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor color = picture.pixelColor(x, y);
            const double ratio = contrastRatio(color, ground);
            if (ratio > best) {
                best = ratio;
                found = color;
            }
        }
    }
    return found;
}

// A main window whose middle column is the inspector, on renamer "Long" with these
// actions, saved and previewed.
RenamerInspectorView *openInspector(WindowFixture &f, const QList<RenameAction> &actions)
{
    // The actions are put in before the window is opened, so the inspector is built on the
    // finished list. addAction works on the selected renamer, which must be the one just created
    // for the binding by `id` to reach the same action.
    const QString id = f.model().newRenamer(QStringLiteral("Long"));
    for (const RenameAction &action : actions) {
        f.model().addAction(action.type);
        // The content is the caller's, the id is that of the action the controller has just made;
        // the binding finds its action by that id. It also lets a caller pass the same action
        // twice, as wheelOverControls does, and still get two actions with ids of their own.
        RenameAction stored = action;
        stored.id = f.model().selectedRenamer()->actions.last().id;
        f.model().actionBinding(id, stored.id).set(stored);
    }
    RenamerViewParts parts = f.parts();
    parts.inspector = RenamerInspectorView::column([](auto &&...) { return false; });
    MainWindow &window = f.open(parts);
    // Two seconds is more than both pauses seen in typingInFind, 250 ms before a preview and 1 s
    // before a save. Running the queued tasks afterwards leaves nothing pending, so a test can
    // take a later pending save as a sign of an edit.
    f.list.t.clock->advance(2s);
    f.list.t.runner->runAll();
    // Gives null if the window holds no inspector, so the caller has to check the result before
    // using it.
    return window.findChild<RenamerInspectorView *>();
}

} // namespace

// Each test builds its own fixture and shares no controller or store with the others. A slot
// ending in _data fills the table for the test of the same name, which runs once for each row.
// Edits go in through the controls and are checked in the controller's actions; changes made
// through actionBinding go the other way and are checked in the controls. Saving and previewing
// wait on a manual clock, so time passes only where a test advances it.
class TestActionEditors : public QObject
{
    Q_OBJECT

private slots:
    // The hint column does double duty: an empty hint means that the kind has no format editor. A
    // new row for a kind with a format editor must therefore give its hint, or the check on the
    // editor's type fails.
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
        // A format card has no grid of its own, so the labels expected here are those of its date
        // options, and for a sequence those of its sequence options. Kinds whose new card shows
        // neither have an empty text.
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
        // cards() is read by value(), which gives null for a place without a card, so the check on
        // the next line catches an action that brought no card.
        ActionCard *card = s.card(0);
        QVERIFY(card);
        QCOMPARE(card->header()->title(), RenameActionTypes::title(kind));
        QCOMPARE(card->editor()->objectName(), editor);
        QCOMPARE(gridLabels(card), labels);
        auto *format = qobject_cast<FormatActionEditor *>(card->editor());
        // From here on only format editors matter; the four texts, numbers and choices editors
        // leave at the return below.
        QCOMPARE(format != nullptr, !hint.isEmpty());
        if (!format)
            return;
        auto *hintLabel = format->findChild<QLabel *>("formatHint");
        QCOMPARE(hintLabel->text(), hint);
        QCOMPARE(format->formatEditor()->startFromMenu() != nullptr, startFrom);
        QCOMPARE(format->formatEditor()->tokens(), RenameActionTypes::defaultFormat(kind));
        // One menu entry for each preset, with no separators among them. Kinds without Start From
        // have a null menu, so they must not reach this line.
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
        // The text starts as "xy" so that the typing can go between two letters, where a lost
        // caret position shows. The files are loaded and the queued tasks run first, so that the
        // previews have something to work on and the loading is over before the first key.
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
            // Adding an action changes the list while the field is being edited. The card of the
            // first action must be kept, not built anew: the comparison after the key asks for the
            // same QLineEdit object, still focused.
            if (i == 2)
                s.model->addAction(RenameActionType::sequence);
            if (i == 3) {
                // 250 ms after the last key the preview is due, and running the tasks finishes it.
                // The next key thus comes after a preview result has reached the controller, the
                // second moment at which a refresh could disturb the field.
                s.t.clock->advance(250ms);
                s.t.runner->runAll();
                QVERIFY(!s.model->isBusy());
            }
            QTest::keyClick(find, typed.at(i).toLatin1());
            QCOMPARE(controlNamed<QLineEdit>(s.card(0), "Find"), find);
            QVERIFY(find->hasFocus());
            // After the key at i the field holds x, the i + 1 letters typed so far and y, with the
            // caret behind the last typed letter. For i = 0 that is "xay" with the caret at 2, for
            // i = 4 "xabcdey" with the caret at 6.
            const QString text = u'x' + typed.left(i + 1) + u'y';
            QCOMPARE(find->cursorPosition(), i + 2);
            QCOMPARE(find->text(), text);
            QCOMPARE(s.renamer().actions.first().find, std::optional<QString>(text));
        }
        QCOMPARE(s.cards().size(), 2);

        // Clears what has been saved so far, so that written() reports only saves that come after
        // the last key.
        s.forgetWrites();
        const int generation = s.model->previewGeneration();
        // Both pauses are checked to the millisecond, counted from the last key: no preview at 249
        // ms and one at 250, no save at 250 + 749 = 999 ms and one at 1000. The generation rises
        // by exactly one, so the five keys do not leave a queue of previews behind.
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
        // Ten more seconds without an edit must bring neither a second save nor a second preview,
        // so neither pause may start itself again.
        s.t.clock->advance(10s);
        QVERIFY(!s.written());
        QCOMPARE(s.model->previewGeneration(), generation + 1);
        QCOMPARE(find->cursorPosition(), 6);
        // The field's own undo history is whole: one undo takes back the typing.
        find->undo();
        // QLineEdit::setText clears the undo history, so this also shows that no refresh during
        // the typing set the text again.
        QCOMPARE(find->text(), QStringLiteral("xy"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // The values in the rows are written as qint64 because Qt Test requires each value to have
        // exactly the type of its column; a plain 0 would be an int.
        QTest::addColumn<qint64>("stored");
        QTest::newRow("negative step") << "Step" << "-5" << qint64(0);
        QTest::newRow("step beyond the range") << "Step" << "2000000" << qint64(1000000);
        // Twenty nines are beyond what 64 bits can hold, so the field cannot simply convert the
        // text and clamp afterwards. It has to treat such a text as too large and end at the upper
        // limit of 1000000.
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
        // Any name other than "Step" and "Start" is read as the digits, so a row for a further
        // field needs a branch of its own here.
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
        // The digits are removed by hand to get an action that holds no count at all, which is a
        // different state from a stored 0.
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
        // The field is left empty on purpose. When the focus moves on it has to show 0 again, yet
        // that 0 only stands for the absent count and must not be stored as one.
        QTest::keyClick(digits, Qt::Key_Backspace);
        QCOMPARE(digits->text(), QString());
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        QCOMPARE(digits->text(), QStringLiteral("0"));
        QCOMPARE(s.renamer().actions.first().sequenceDigits, std::nullopt);
        // Comparing the value alone would miss a write of the same value; a pending save would
        // give it away.
        QVERIFY(!s.model->isPersistPending());

        // The key is sent straight to the field, although the focus is now in Start. The step
        // counts from the shown 0, so the absent count becomes 1.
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
        // Text to insert is kept in `replace`, the same member that holds the replacement of Find
        // & Replace, so the last branch serves both fields. The action is fetched anew on every
        // call, so each comparison sees the current state.
        const auto stored = [&] {
            const RenameAction a = s.renamer().actions.first();
            return field == "Find" ? a.find : field == "Extension" ? a.fileExtension : a.replace;
        };
        QTest::keyClicks(edit, "jp");
        QCOMPARE(stored(), std::optional<QString>("jp"));
        // One Backspace for each of the two letters. Once the field is empty the member has to be
        // absent, not an empty string, which would compare unequal to nullopt.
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
        // Both older texts are set whatever the kind, so that the test can tell the one that must
        // go from the one that must stay.
        QFETCH(RenameActionType, kind);
        RenameAction action = RenameAction::makeAction(kind);
        action.prefix = QStringLiteral("pre_");
        action.suffix = QStringLiteral("_suf");
        const bool isPrefix = kind == RenameActionType::addPrefix;
        const QString legacy = isPrefix ? "pre_" : "_suf";
        Inspecting s({action});
        auto *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor());
        QCOMPARE(editor->formatEditor()->tokens(), Format{FormatToken::literal(legacy)});

        // "Year" lies in the "Date & Time" submenu, hence the two lookups. No caret has been set
        // in the field, so the token goes after the last one.
        menuItem(menuItem(editor->formatEditor()->addFieldMenu(), "Date & Time")->menu(), "Year")->trigger();
        const RenameAction stored = s.renamer().actions.first();
        QCOMPARE(stored.format, (Format{FormatToken::literal(legacy), F("Year")}));
        // For a prefix card, `prefix` is now absent and `suffix` still "_suf"; for a suffix card
        // it is the other way round. Leaving the moved text in its member as well would keep it in
        // two places.
        QCOMPARE(stored.prefix, isPrefix ? std::nullopt : std::optional<QString>("pre_"));
        QCOMPARE(stored.suffix, isPrefix ? std::optional<QString>("_suf") : std::nullopt);
        QCOMPARE(editor->formatEditor()->tokens(), stored.format);
        // The date field brought the date options.
        QCOMPARE(dateRows(s.card(0)), QStringLiteral("Date: Format:[Year]"));
    }

    // The rows fix which options show. A date action shows all three date pickers whatever its
    // format holds; custom, prefix and suffix actions show a picker only for the fields they
    // contain. Only [Hour] brings the "Time:" row. Music and sequence actions show no date
    // options, even with [Year] in the format.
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
        // [Minute] is a date field and so needs the date source, but it has no picker of its own;
        // the same goes for [AM/PM] below.
        QTest::newRow("custom [Minute] only") << actionOf(T::customFormat, {F("Minute")}) << "Date:";
        QTest::newRow("custom [Day] only") << actionOf(T::customFormat, {F("File Name"), F("Day")})
                                           << "Date: Format:[Day]";
        QTest::newRow("custom [Hour] and [Year]") << actionOf(T::customFormat, {F("Hour"), F("Year")})
                                                  << "Date: Format:[Year] Time:";
        // The literal has the text of a field but is not one, so the options must go by the kind
        // of token and not by its text.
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
        // The month part is set while no month field exists and its picker is hidden. When the
        // field arrives, the picker has to show this stored 2, which is "Name", and not its own
        // first option.
        RenameAction custom = actionOf(RenameActionType::customFormat, {F("File Name")});
        custom.monthFormat = 2;
        custom.dateFormatType = 3; // matches no option
        Inspecting s({custom});
        QCOMPARE(dateRows(s.card(0)), QString());
        auto *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor());
        editor->formatEditor()->insertField("Month");
        QCOMPARE(dateRows(s.card(0)), QStringLiteral("Date: Format:[Month]"));
        QCOMPARE(controlNamed<QComboBox>(s.card(0), "Month format")->currentText(), QStringLiteral("Name"));

        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
        QComboBox *source = controlNamed<QComboBox>(s.card(0), "Date");
        // The stored 3 stands for no option, so the picker shows none instead of falling back to
        // the first, which would misreport the stored value.
        QCOMPARE(source->currentIndex(), -1);
        chooseWithKeys(source, "Photo taken");
        QCOMPARE(s.renamer().actions.first().dateFormatType, 4);

        QComboBox *month = controlNamed<QComboBox>(s.card(0), "Month format");
        chooseWithKeys(month, "M");
        QCOMPARE(s.renamer().actions.first().monthFormat, 1);

        // The format is replaced from outside the editor, through the controller, so the rows must
        // follow the stored action as well as edits made in the field.
        s.model->actionBinding("r", custom.id).set(actionOf(RenameActionType::customFormat, {F("File Name")}));
        QCOMPARE(dateRows(s.card(0)), QString());
    }

    void aiNameItem_data()
    {
        QTest::addColumn<RenameActionType>("kind");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("items");
        // The whole menu is compared, separators included. The separator before "AI Name" belongs
        // to that entry: without a model the menu must not end in a stray "-".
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
        // The editor is built while the model is in the opposite state, and the menu is read once
        // in that state. Only then is the state switched, so an editor that remembered its first
        // answer would fail. For the row "custom, model answers" the entry is first missing, then
        // there.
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
        // The format begins with [Hour], so a preset that was added to the old tokens instead of
        // replacing them would show in the comparison.
        Inspecting s({actionOf(RenameActionType::customFormat, {F("Hour")})});
        FormatTokenEditor *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor())->formatEditor();
        const FormatPreset preset = RenameActionTypes::presets(RenameActionType::customFormat).first();
        QAction *item = editor->startFromMenu()->actions().first();
        QCOMPARE(item->text().replace("&&", "&"), preset.menuTitle());
        item->trigger();
        // The expected values come from applying the preset to a second action made the same way,
        // so the test need not change when the tokens of a preset do.
        RenameAction expected = actionOf(RenameActionType::customFormat, {F("Hour")});
        expected.applyPreset(preset);
        QCOMPARE(s.renamer().actions.first().format, expected.format);
        QCOMPARE(s.renamer().actions.first().dateFormatType, expected.dateFormatType);
        QCOMPARE(editor->tokens(), expected.format);
        // Add Field must append to the preset's tokens; an editor still holding the old format
        // would bring [Hour] back here.
        menuItem(editor->addFieldMenu(), "Sequence")->trigger();
        QCOMPARE(s.renamer().actions.first().format, expected.format + Format{F("Sequence")});
    }

    // Scrolling a long column of cards never edits: over a picker or a number field that
    // the user has not focused, the wheel scrolls the column and every action stays as it
    // was. A control the user focused (Tab or a click) takes the wheel.
    void wheelOverControls()
    {
        WindowFixture f;
        RenameAction custom = actionOf(RenameActionType::customFormat, {F("Year"), L("-"), F("Month"), L("-"),
                                                                        F("Day"), L(" "), F("Hour")});
        RenameAction date = actionOf(RenameActionType::dateFormat, {F("Year"), F("Hour")});
        QList<RenameAction> actions{custom, date};
        for (RenameActionType type : {RenameActionType::replace, RenameActionType::convertCase, RenameActionType::sequence,
                                      RenameActionType::removeCharacters, RenameActionType::insertCharacters})
            actions.append(RenameAction::makeAction(type));
        // The custom action is used a second time to have a third card with date options and a
        // longer column. openInspector gives it an id of its own.
        actions.append(custom);
        RenamerInspectorView *inspector = openInspector(f, actions);
        QVERIFY(inspector);
        auto *scroll = inspector->findChild<QScrollArea *>("actionList");
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        QList<QWidget *> controls;
        // Pickers and number fields are gathered by their base classes, so a new control of either
        // kind on these cards changes the count checked below. Each of the three cards with date
        // options adds five: the date source and the year, month, day and hour pickers.
        for (QWidget *control : inspector->findChildren<QWidget *>()) {
            if ((qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control)) &&
                control->isVisibleTo(inspector))
                controls.append(control);
        }
        // Two date sources and seven date parts a format card, the two "Apply to", the
        // sequence's three numbers, and the counts and positions of the character cards.
        QCOMPARE(controls.size(), 3 * 5 + 2 + 3 + 2 + 1);
        // The complete list of renamers is kept, so that an edit to any field of any action shows,
        // not just one to the control under the wheel.
        const QList<RenameSequence> before = f.model().renamers();
        QVERIFY(!f.model().isPersistPending());
        for (QWidget *control : std::as_const(controls)) {
            const QByteArray name = control->accessibleName().toUtf8();
            scroll->ensureWidgetVisible(control, 0, 80);
            // A focused control is meant to take the wheel, so any focus left from before has to
            // go first.
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
            const int from = bar->value();
            // A negative turn scrolls down. At the lower end of the column there is no room for
            // that, so the wheel is turned up instead; in both cases the bar has to move, which
            // proves that the turn went past the control to the column.
            turnWheel(control, control->rect().center(), from < bar->maximum() ? -1 : 1);
            QVERIFY2(bar->value() != from, name.constData());
            // Qt's pickers and number fields by default take the focus from a wheel turn. If that
            // happened here, the next notch would edit the value.
            QVERIFY2(!control->hasFocus(), name.constData());
            QVERIFY2(f.model().renamers() == before, name.constData());
        }
        QVERIFY(!f.model().isPersistPending());

        // Focused by Tab, a picker takes the next notch: Created becomes Modified.
        QComboBox *source = controlNamed<QComboBox>(inspector->cards().at(0), "Date");
        scroll->ensureWidgetVisible(source, 0, 80);
        source->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(source->hasFocus());
        int from = bar->value();
        turnWheel(source, source->rect().center(), -1);
        // The column must stand still now, as one notch may not both change the value and scroll.
        QCOMPARE(bar->value(), from);
        QCOMPARE(f.model().selectedRenamer()->actions.at(0).dateFormatType, 1);

        // Clicked into, a number field steps up by one.
        auto *start = controlNamed<NumberField>(inspector->cards().at(4), "Start");
        scroll->ensureWidgetVisible(start, 0, 80);
        // The click goes to the line edit inside the number field, where a user would click; the
        // focus is then expected on the number field itself.
        QTest::mouseClick(start->findChild<QLineEdit *>(), Qt::LeftButton);
        QTRY_VERIFY(start->hasFocus());
        // The actions were added as custom, date, replace, convertCase, sequence, so the sequence
        // is at place 4. Its start is read without a check, so a new sequence action must hold
        // one.
        const qint64 first = *f.model().selectedRenamer()->actions.at(4).sequenceStartFrom;
        from = bar->value();
        turnWheel(start, start->rect().center(), 1);
        QCOMPARE(bar->value(), from);
        QCOMPARE(f.model().selectedRenamer()->actions.at(4).sequenceStartFrom, first + 1);
    }

    // Showing what the controller holds writes nothing back, even values that no control
    // can show as they are (out of range, no option for them).
    void refreshWritesNothingBack()
    {
        RenameAction custom = actionOf(RenameActionType::customFormat, {F("Year"), F("Month"), F("Day"), F("Hour")});
        RenameAction replace = RenameAction::makeAction(RenameActionType::replace);
        RenameAction changeCase = RenameAction::makeAction(RenameActionType::convertCase);
        RenameAction sequence = RenameAction::makeAction(RenameActionType::sequence);
        RenameAction remove = RenameAction::makeAction(RenameActionType::removeCharacters);
        Inspecting s({custom, replace, changeCase, sequence, remove});
        // Copied from the controller and then changed, so that each action keeps the id by which
        // the binding finds it.
        QList<RenameAction> shown = s.renamer().actions;
        // Most of these values have no counterpart in their control: 3 is no date source, 8 no
        // case, 300 is above 255 for the digits, 5000000 above 1000000 for the start and -4 below
        // 0 for the step. Month 2, the find text and removeFromEnd are ordinary values set beside
        // them.
        shown[0].dateFormatType = 3;
        shown[0].yearFormat = 9;
        shown[0].monthFormat = 2;
        shown[0].hourFormat = -1;
        shown[1].applyToSelection = 7;
        shown[1].find = QStringLiteral("x");
        shown[2].caseSelectionType = 8;
        shown[3].sequenceDigits = 300;
        shown[3].sequenceStartFrom = 5'000'000;
        shown[3].sequenceIncrementStep = -4;
        shown[4].sequenceIncrementStep.reset();
        shown[4].removeFromEnd = true;
        // The signal is counted because a control that wrote back on being refreshed would cause a
        // change of its own. Five actions are set, so exactly five changes may be seen.
        QSignalSpy changes(s.model.get(), &RenamePreviewViewModel::renamersChanged);
        for (const RenameAction &action : std::as_const(shown))
            s.model->actionBinding("r", action.id).set(action);
        // Lets queued work run before counting, so that a write made with a delay is caught too.
        settle();
        QCOMPARE(changes.size(), shown.size());
        QCOMPARE(s.renamer().actions, shown);
        // The controls show what they can.
        QCOMPARE(controlNamed<QComboBox>(s.card(0), "Date")->currentIndex(), -1);
        QCOMPARE(controlNamed<QComboBox>(s.card(0), "Month format")->currentText(), QStringLiteral("Name"));
        // The field shows 255 while the action still holds 300; clamping belongs to editing, not
        // to showing.
        QCOMPARE(controlNamed<NumberField>(s.card(3), "Digits")->value(), 255);
        QCOMPARE(s.card(2)->findChild<SegmentedPicker *>()->value(), std::nullopt);
    }

    // Start From is one step of the user's, taken back whole: chosen from its button's
    // menu (the focus was in another card's field, with an undo of its own), the format
    // field has the focus, and Ctrl+Z there brings back the format typed before it and the
    // date source and date parts the preset set; Ctrl+Shift+Z puts them all again. A preset
    // that keeps the tokens and changes only the options is a step too.
    void startFromIsOneUndoStep_data()
    {
        QTest::addColumn<Format>("before");
        QTest::addColumn<int>("preset");
        QTest::newRow("format and options") << Format{F("Hour"), L("_shot")} << 0;
        // The format before the step is already that of preset 0, so choosing it changes the
        // options only. An undo that watched the tokens alone would find nothing to take back.
        QTest::newRow("options alone") << RenameActionTypes::presets(RenameActionType::customFormat).at(0).tokens << 0;
        QTest::newRow("format alone") << Format{F("Hour"), L("_shot")} << 2;
    }
    void startFromIsOneUndoStep()
    {
        QFETCH(Format, before);
        QFETCH(int, preset);
        RenameAction custom = actionOf(RenameActionType::customFormat, before);
        // Each option gets a different number, so that a value restored into the wrong member
        // would be noticed.
        custom.dateFormatType = 1; // Modified
        custom.monthFormat = 2;    // Name
        custom.hourFormat = 3;     // h (12-hour)
        Inspecting s({findAction("a"), custom});
        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
        auto *find = controlNamed<QLineEdit>(s.card(0), "Find");
        find->setFocus();
        QTRY_VERIFY(find->hasFocus());
        find->end(false);
        // Gives the first card's field an undo history of its own. If Ctrl+Z went there later,
        // "abc" would change, which is checked after the undo.
        QTest::keyClicks(find, "bc");
        QCOMPARE(s.renamer().actions.at(0).find, QStringLiteral("abc"));

        FormatTokenEditor *editor = qobject_cast<FormatActionEditor *>(s.card(1)->editor())->formatEditor();
        QToolButton *startFrom = nullptr;
        for (QToolButton *button : editor->findChildren<QToolButton *>()) {
            if (button->text() == u"Start From")
                startFrom = button;
        }
        QVERIFY(startFrom);
        const FormatPreset chosen = RenameActionTypes::presets(RenameActionType::customFormat).at(preset);
        // The expected action starts as a copy of the card's own, so options the preset leaves
        // alone keep the values 1, 2 and 3.
        RenameAction expected = custom;
        expected.applyPreset(chosen);
        // The menu runs a loop of its own: the item is chosen from the keyboard inside it.
        bool chose = false;
        // The click further down does not return until the menu has closed, so the choice has to
        // come from a timer that ticks inside the menu's loop.
        QTimer chooser;
        chooser.setInterval(10);
        connect(&chooser, &QTimer::timeout, this, [&] {
            // Ticks that come before the menu is up find no popup or another one and simply wait
            // for the next.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu != editor->startFromMenu())
                return;
            // Stopped before the key is sent, so that no further tick can choose a second time
            // while the choice is being handled.
            chooser.stop();
            menu->setActiveAction(menuItem(menu, chosen.menuTitle()));
            QTest::keyClick(menu, Qt::Key_Return);
            chose = true;
        });
        chooser.start();
        QVERIFY(clickWhereShown(startFrom));
        QTRY_VERIFY(chose);
        const RenameAction applied = s.renamer().actions.at(1);
        QCOMPARE(applied.format, expected.format);
        QCOMPARE(applied.dateFormatType, expected.dateFormatType);
        QCOMPARE(applied.monthFormat, expected.monthFormat);
        QCOMPARE(applied.hourFormat, expected.hourFormat);

        // The focus is where the step can be taken back. (A bare display has no window
        // manager to give the window back once the menu has closed.)
        TokenField *field = editor->tokenField();
        s.inspector->activateWindow();
        QTRY_VERIFY(s.inspector->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), field);

        // The key goes to whatever has the focus, as it would for a user. A single press must
        // restore the format and the three options together; if they were separate steps, some of
        // the comparisons below would still see the preset's values.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        RenameAction undone = s.renamer().actions.at(1);
        QCOMPARE(undone.format, before);
        QCOMPARE(field->tokens(), before);
        QCOMPARE(undone.dateFormatType, 1);
        QCOMPARE(undone.monthFormat, 2);
        QCOMPARE(undone.hourFormat, 3);
        QCOMPARE(s.renamer().actions.at(0).find, QStringLiteral("abc")); // the other card's text stays
        auto *source = controlNamed<QComboBox>(s.card(1), "Date");
        QCOMPARE(source->currentText(), QStringLiteral("Modified"));

        // The redo is compared with the same expected values as the first choice, so undoing must
        // not have lost any part of the step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        const RenameAction redone = s.renamer().actions.at(1);
        QCOMPARE(redone.format, expected.format);
        QCOMPARE(redone.dateFormatType, expected.dateFormatType);
        QCOMPARE(redone.monthFormat, expected.monthFormat);
        QCOMPARE(redone.hourFormat, expected.hourFormat);
        QCOMPARE(field->tokens(), expected.format);
    }

    void gridRows_data()
    {
        QTest::addColumn<RenameActionType>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("find & replace") << RenameActionType::replace << "Find:";
        QTest::newRow("change case") << RenameActionType::convertCase << "Case:";
        QTest::newRow("remove characters") << RenameActionType::removeCharacters << "Remove:";
        QTest::newRow("insert characters") << RenameActionType::insertCharacters << "Insert:";
        QTest::newRow("set extension") << RenameActionType::setExtension << "Extension:";
    }

    // Every grid starts at the card's leading edge: the label column as wide as its
    // longest label, the control 10 pixels after it.
    void gridRows()
    {
        QFETCH(RenameActionType, kind);
        QFETCH(QString, label);
        Inspecting s({RenameAction::makeAction(kind)});
        // Lets the pending layout work happen, as positions and widths read before it would not be
        // the final ones.
        QApplication::processEvents();
        ActionEditor *editor = s.card(0)->editor();
        QLabel *first = nullptr;
        for (QLabel *candidate : editor->findChildren<QLabel *>()) {
            if (candidate->text() == label)
                first = candidate;
        }
        QVERIFY(first);
        // The label's buddy is the control it belongs to. It ties the two together whatever
        // widgets lie between them, so every grid label needs one for this test and for the column
        // measured below.
        QWidget *control = first->buddy();
        QVERIFY(control);
        // Label and control need not share a parent, so both are mapped into the editor's
        // coordinates before they are compared.
        const QRect labelBox(first->mapTo(editor, QPoint()), first->size());
        const QRect controlBox(control->mapTo(editor, QPoint()), control->size());
        // The label column: from the editor's leading edge to the end of its longest label.
        int labelsLeft = editor->width();
        int labelsRight = 0;
        // Only labels with a buddy belong to the label column; hints and other texts would widen
        // it wrongly.
        for (QLabel *other : editor->findChildren<QLabel *>()) {
            if (!other->buddy())
                continue;
            labelsLeft = std::min(labelsLeft, other->mapTo(editor, QPoint()).x());
            labelsRight = std::max(labelsRight, other->mapTo(editor, QPoint(other->width(), 0)).x());
        }
        QCOMPARE(labelsLeft, 0);
        // QRect::right() is the last pixel inside, left + width - 1, so one is added to get the
        // edge that labelsRight holds. A label from 0 with a width of 60 has right() 59 and ends
        // the column at 60; its control must then start at 70. The first label has to fill the
        // column even when another label's text is longer.
        QCOMPARE(labelBox.right() + 1, labelsRight);
        QCOMPARE(controlBox.left(), labelsRight + 10);
        QVERIFY(controlBox.right() < editor->width());
        saveScreenshot(s.card(0), QStringLiteral("grid-") + QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-'));
    }

    // The chosen segment of the case and position pickers is filled with the accent colour
    // and its text reads on it; the other segments keep the control's ground.
    void segmentsMarkTheChoice()
    {
        RenameAction changeCase = RenameAction::makeAction(RenameActionType::convertCase);
        changeCase.caseSelectionType = 2;
        RenameAction remove = RenameAction::makeAction(RenameActionType::removeCharacters);
        remove.removeFromEnd = true;
        Inspecting s({changeCase, remove});
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        // Card 0 is the case picker, where the stored 2 marks segment 2. Card 1 is the position
        // picker, where removeFromEnd marks segment 1.
        for (int card : {0, 1}) {
            auto *picker = s.card(card)->findChild<SegmentedPicker *>();
            const QImage picture = picker->grab().toImage();
            const int chosen = card == 0 ? 2 : 1;
            // Samples one pixel at half height, 4 pixels in from the segment's left edge, to read
            // the ground colour beside the text instead of the text itself.
            const auto ground = [&](int segment) {
                const QRect box = picker->buttons().at(segment)->geometry();
                return picture.pixelColor(box.left() + 4, box.center().y());
            };
            const QColor chosenGround = ground(chosen);
            for (int other = 0; other < picker->buttons().size(); ++other) {
                if (other != chosen)
                    QVERIFY2(contrastRatio(ground(other), chosenGround) >= 3,
                             qPrintable(ground(other).name() + " beside " + chosenGround.name()));
            }
            // Three pixels are cut off on each side so that the segment's border cannot pass for
            // its text.
            const QRect chosenBox = picker->buttons().at(chosen)->geometry().adjusted(3, 3, -3, -3);
            QVERIFY(contrastRatio(mostDistinct(picture, chosenBox, chosenGround), chosenGround) >= 3);
            saveScreenshot(s.inspector.get(), QStringLiteral("segments-") + QString::number(card));
        }
    }

    // Add Field and Start From are borderless menu buttons: an arrow right of the text, and
    // no frame left once their menu has closed.
    void menuButtons()
    {
        Inspecting s({actionOf(RenameActionType::customFormat, {F("Year")})});
        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
        FormatTokenEditor *editor = qobject_cast<FormatActionEditor *>(s.card(0)->editor())->formatEditor();
        const QPoint away = s.inspector->mapToGlobal(QPoint(2, 2));
        for (const QString &text : {QStringLiteral("Add Field"), QStringLiteral("Start From")}) {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : editor->findChildren<QAbstractButton *>()) {
                if (candidate->text() == text)
                    button = candidate;
            }
            QVERIFY(button);
            // Keeps the pointer off the button, since a hover effect in the resting picture would
            // spoil the comparison at the end. The cursor is placed and the move is also sent to
            // the window, so that the window knows of it.
            QCursor::setPos(away);
            QTest::mouseMove(s.inspector->windowHandle(), QPoint(2, 2));
            const QImage resting = button->grab().toImage();
            // The helper gives an empty text when the arrow is as it should be, and otherwise the
            // reason, which becomes the failure message.
            const QString arrow = MenuButtonLook::arrowBesideText(resting);
            QVERIFY2(arrow.isEmpty(), qPrintable(text + QStringLiteral(": ") + arrow));

            QMenu *menu = text == u"Add Field" ? editor->addFieldMenu() : editor->startFromMenu();
            const QImage closed = MenuButtonLook::afterMenuClosedAway(button, menu, away);
            saveScreenshot(button->parentWidget(), QStringLiteral("menu-button-closed-") + text.left(3).toLower());
            // The two pictures must match in every pixel, so a frame, a pressed look or a hover
            // left over from the open menu all fail here.
            QCOMPARE(closed, resting);
        }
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
        // Gives a copy of the action as it is at the time of the call, so it has to be called
        // again after each edit.
        const auto stored = [&s](int i) { return s.renamer().actions.at(i); };
        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));

        QTest::mouseClick(s.card(0)->findChild<QCheckBox *>(), Qt::LeftButton); // Regex
        QVERIFY(stored(0).isRegEx);
        // The neighbouring toggle must stay off: each checkbox writes its own member only.
        QVERIFY(!stored(0).caseSensitive);
        chooseWithKeys(controlNamed<QComboBox>(s.card(0), "Apply to"), "Extension only");
        QCOMPARE(stored(0).applyToSelection, 2);

        // The stored 7 matches no option, so the picker shows none; the card's other controls work
        // as usual.
        QCOMPARE(controlNamed<QComboBox>(s.card(1), "Apply to")->currentIndex(), -1);
        auto *cases = s.card(1)->findChild<SegmentedPicker *>();
        QCOMPARE(cases->value(), 0);
        QTest::mouseClick(cases->buttons().at(3), Qt::LeftButton);
        QCOMPARE(stored(1).caseSelectionType, 3);
        QCOMPARE(cases->value(), 3);

        auto *position = s.card(2)->findChild<SegmentedPicker *>();
        QTest::mouseClick(position->buttons().at(1), Qt::LeftButton);
        QVERIFY(stored(2).removeFromEnd);
        // The number of characters to remove is kept in sequenceIncrementStep, the member that a
        // sequence uses for its step. What it means depends on the kind of the action.
        typeNumber(controlNamed<NumberField>(s.card(2), "Characters to remove"), "4");
        QCOMPARE(stored(2).sequenceIncrementStep, 4);

        QTest::mouseClick(s.card(3)->findChild<QCheckBox *>(), Qt::LeftButton);
        QVERIFY(stored(3).sequenceSharedByName);
        // Shown again from outside: the checkbox follows without writing back.
        RenameAction back = stored(3);
        // The copy keeps its id and all other fields, so the checkbox is the only control with
        // something new to show.
        back.sequenceSharedByName = false;
        s.model->actionBinding("r", back.id).set(back);
        QVERIFY(!s.card(3)->findChild<QCheckBox *>()->isChecked());
    }
};

// Supplies a main() with an application object and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestActionEditors)
#include "tst_actioneditors.moc"
