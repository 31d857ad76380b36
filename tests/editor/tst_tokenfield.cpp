// The token field and the format editor around it, in a real card on the real controller:
// the caret model, keys and mouse, insertion at the caret, the clipboard, and how typing
// meets the controller's echo of the same tokens.
#include "InspectorFixture.h"
#include "editor/FormatActionEditor.h"
#include "editor/FormatTokenClipboard.h"
#include "editor/FormatTokenEditor.h"
#include "editor/TokenField.h"
#include "model/ActionVocabulary.h"
#include "platform/AppIdentity.h"
#include "session/LoadedListFixture.h"
#include "support/PointerInput.h"
#include "window/WindowFixture.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>

using namespace std::chrono_literals;

namespace {

// A format written as the tests read it: 'IMG_' [Year] '-' [Month].
Format parse(const QString &text)
{
    Format tokens;
    static const QRegularExpression token(QStringLiteral("'([^']*)'|\\[([^\\]]*)\\]"));
    for (const QRegularExpressionMatch &match : token.globalMatch(text)) {
        if (match.capturedStart(1) >= 0)
            tokens.append(FormatToken::literal(match.captured(1)));
        else
            tokens.append(FormatToken::metadata(match.captured(2)));
    }
    return tokens;
}

QString show(const Format &tokens)
{
    QStringList parts;
    for (const FormatToken &token : tokens)
        parts.append(token.isMetadata() ? u'[' + token.text + u']' : u'\'' + token.text + u'\'');
    return parts.join(u' ');
}

RenameAction customFormat(const QString &format)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = parse(format);
    return action;
}

FormatTokenEditor *formatEditor(ActionCard *card)
{
    return qobject_cast<FormatActionEditor *>(card->editor())->formatEditor();
}

TokenField *fieldOf(ActionCard *card)
{
    return formatEditor(card)->tokenField();
}

QAction *menuItem(QMenu *menu, const QString &text)
{
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text().replace("&&", "&") == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = menuItem(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Gives the field the focus, as a click would, and places the caret.
void setCaret(TokenField *field, int position, int anchor = -1)
{
    field->setFocus();
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

// The middle of the character at `position`, in the field's viewport.
QPoint characterCentre(TokenField *field, int position)
{
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(position);
    const QRect left = field->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect right = field->cursorRect(cursor);
    return {(left.x() + right.x()) / 2, left.center().y()};
}

// The columns of the field's picture that the character at `position` takes.
QPair<int, int> columnsOf(TokenField *field, int position)
{
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(position);
    const int left = field->viewport()->mapTo(field, field->cursorRect(cursor).topLeft()).x();
    cursor.setPosition(position + 1);
    const int right = field->viewport()->mapTo(field, field->cursorRect(cursor).topLeft()).x();
    return {left, right - 1};
}

// The lowest row of dark ink (text) in these columns of the picture; -1 when none.
int lowestInk(const QImage &picture, QPair<int, int> columns)
{
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = columns.first; x <= columns.second; ++x) {
            if (relativeLuminance(picture.pixelColor(x, y)) < 0.12)
                return y;
        }
    }
    return -1;
}

// Plays a script on the field: key sequences ("Ctrl+Backspace"), "type:xy",
// "dblclick:N" on the character at N, "add:Name" from the Add Field menu.
void play(ActionCard *card, const QString &script)
{
    TokenField *field = fieldOf(card);
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(field, step.mid(5));
        } else if (step.startsWith(QLatin1String("dblclick:"))) {
            QTest::mouseDClick(field->viewport(), Qt::LeftButton, {}, characterCentre(field, step.mid(9).toInt()));
        } else if (step.startsWith(QLatin1String("add:"))) {
            menuItem(formatEditor(card)->addFieldMenu(), step.mid(4))->trigger();
            settle();
        } else {
            const QKeyCombination key = QKeySequence::fromString(step)[0];
            QTest::keyClick(field, key.key(), key.keyboardModifiers());
        }
    }
}

void putOnClipboard(const QByteArray &json, const QString &text)
{
    auto *data = new QMimeData;
    if (!json.isNull())
        data->setData(FormatTokenClipboard::mimeType(), json);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Shows the inspector and waits until its window is active, so focus can be checked.
void activate(Inspecting &s)
{
    QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
}

} // namespace

class TestTokenField final : public QObject
{
    Q_OBJECT

private slots:
    void caretModel_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("count");
        QTest::newRow("typed text, inside") << "'IMGdate'" << 3 << 0 << 3 << 1;
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 0;
        QTest::newRow("before a lone field") << "[Year]" << 0 << 0 << 0 << 1;
        QTest::newRow("after a lone field") << "[Year]" << 1 << 1 << 0 << 1;
        QTest::newRow("end of a run before a field") << "'ab' [Year] 'cd'" << 2 << 0 << 2 << 3;
        QTest::newRow("just after a field") << "'ab' [Year] 'cd'" << 3 << 2 << 0 << 3;
        QTest::newRow("in the run after a field") << "'ab' [Year] 'cd'" << 4 << 2 << 1 << 3;
        QTest::newRow("between two fields") << "[Year] [Month]" << 1 << 1 << 0 << 2;
        QTest::newRow("a held line break is one literal character")
            << QStringLiteral("'a\nb' [Year]") << 2 << 0 << 2 << 2;
    }

    // The caret is recorded as the user moves it, in elements of the format.
    void caretModel()
    {
        QFETCH(QString, format);
        QFETCH(int, position);
        Inspecting s({customFormat(format)});
        activate(s);
        TokenField *field = fieldOf(s.card(0));
        QCOMPARE(field->caret(), std::nullopt);
        setCaret(field, position);
        QFETCH(int, element);
        QFETCH(int, offset);
        QFETCH(int, count);
        const TokenCaret expected{element, offset, count};
        QCOMPARE(field->caret(), std::optional<TokenCaret>(expected));
        QCOMPARE(field->caretAt(position), expected);
        // A selection is recorded by its start.
        setCaret(field, 0, position);
        QCOMPARE(field->caret()->element, 0);
    }

    void editing_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QByteArray>("clipJson");
        QTest::addColumn<QString>("clipText");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("caretAnchor");
        QTest::addColumn<QString>("undone");
        QTest::addColumn<QString>("redone");

        // Every row starts from 'ab' [Year] 'cd': positions 0 to 5, the field at 2.
        const QString start = "'ab' [Year] 'cd'";
        const QByteArray none;
        const auto row = [&](const char *name, int position, int anchor, const QString &keys, const QString &written,
                             int caret, int caretAnchor, const QString &undone, const QString &redone) {
            QTest::newRow(name) << position << anchor << none << QString() << keys << written << caret << caretAnchor
                                << undone << redone;
        };
        row("right over a field", 2, -1, "Right", start, 3, 3, start, start);
        row("left over a field", 3, -1, "Left", start, 2, 2, start, start);
        row("home", 4, -1, "Home", start, 0, 0, start, start);
        row("end", 1, -1, "End", start, 5, 5, start, start);
        row("shift+arrows across a field", 1, -1, "Shift+Right Shift+Right", start, 3, 1, start, start);
        row("backspace after a field", 3, -1, "Backspace", "'abcd'", 2, 2, start, "'abcd'");
        row("delete before a field", 2, -1, "Delete", "'abcd'", 2, 2, start, "'abcd'");
        row("ctrl+backspace after a field", 3, -1, "Ctrl+Backspace", "'abcd'", 2, 2, start, "'abcd'");
        row("ctrl+backspace at the end", 5, -1, "Ctrl+Backspace", "'ab' [Year]", 3, 3, start, "'ab' [Year]");
        row("ctrl+left stops at the field", 5, -1, "Ctrl+Left Ctrl+Left", start, 2, 2, start, start);
        row("ctrl+right stops at the field", 0, -1, "Ctrl+Right Ctrl+Right", start, 3, 3, start, start);
        row("typing after a field", 3, -1, "type:xy", "'ab' [Year] 'xycd'", 5, 5, start, "'ab' [Year] 'xycd'");
        row("typing over a selection", 4, 1, "type:Z", "'aZd'", 2, 2, start, "'aZd'");
        row("double-click beside a field", 5, -1, "dblclick:0", start, 2, 0, start, start);
        row("double-click on a field", 5, -1, "dblclick:2", start, 3, 2, start, start);
        row("return", 5, -1, "Return Enter Shift+Return Ctrl+Return", start, 5, 5, start, start);
        row("comma stays literal", 1, -1, "type:,", "'a,b' [Year] 'cd'", 2, 2, start, "'a,b' [Year] 'cd'");
        row("add field at the caret", 1, -1, "add:Month", "'a' [Month] 'b' [Year] 'cd'", 2, 2, start,
            "'a' [Month] 'b' [Year] 'cd'");

        const auto paste = [&](const char *name, int position, int anchor, const QByteArray &json, const QString &text,
                               const QString &written, int caret) {
            QTest::newRow(name) << position << anchor << json << text << "Ctrl+V" << written << caret << caret << start
                                << written;
        };
        paste("paste tokens inside a literal", 1, -1, R"([{"kind":"metadata","value":"Month"},{"kind":"literal","value":"-"}])",
              "Month-", "'a' [Month] '-b' [Year] 'cd'", 3);
        paste("paste a,b", 5, -1, none, "a,b", "'ab' [Year] 'cda,b'", 8);
        paste("paste over a selection", 4, 1, none, "Z", "'aZd'", 2);
        QTest::newRow("paste of empty text") << 1 << -1 << none << QString("") << "Ctrl+V" << start << 1 << 1 << start
                                             << start;
    }

    // Keys and mouse on the field: what is written at once, where the caret stands, and
    // what undo and redo bring back.
    void editing()
    {
        QFETCH(int, position);
        QFETCH(int, anchor);
        QFETCH(QByteArray, clipJson);
        QFETCH(QString, clipText);
        QFETCH(QString, keys);
        QFETCH(QString, written);
        QFETCH(int, caret);
        QFETCH(int, caretAnchor);
        QFETCH(QString, undone);
        QFETCH(QString, redone);

        Inspecting s({customFormat("'ab' [Year] 'cd'")});
        activate(s);
        TokenField *field = fieldOf(s.card(0));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        putOnClipboard(clipJson, clipText);
        setCaret(field, position, anchor);

        play(s.card(0), keys);
        const auto stored = [&] { return show(s.renamer().actions.first().format); };
        QCOMPARE(stored(), written);
        QCOMPARE(show(field->tokens()), written);
        QCOMPARE(field->document()->blockCount(), 1);
        QCOMPARE(field->textCursor().position(), caret);
        QCOMPARE(field->textCursor().anchor(), caretAnchor);
        QVERIFY(field->hasFocus());

        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stored(), undone);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(stored(), redone);
    }

    void insertAtCaret_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("position"); // -1: the field was never given a caret
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("caret");
        QTest::newRow("inside typed text") << "'IMGdate'" << 3 << "'IMG' [Year] 'date'" << 4;
        QTest::newRow("end of a run") << "'ab' [Month]" << 2 << "'ab' [Year] [Month]" << 3;
        QTest::newRow("before a field") << "[Month] 'ab'" << 0 << "[Year] [Month] 'ab'" << 1;
        QTest::newRow("after the last field") << "'ab' [Month]" << 3 << "'ab' [Month] [Year]" << 4;
        QTest::newRow("into nothing") << "" << 0 << "[Year]" << 1;
        QTest::newRow("never focused") << "'ab' [Month] 'cd'" << -1 << "'ab' [Month] 'cd' [Year]" << -1;
    }

    // Add Field puts the field at the caret and the caret after it, or appends without a
    // caret; a second insertion follows the first.
    void insertAtCaret()
    {
        QFETCH(QString, format);
        QFETCH(int, position);
        QFETCH(QString, inserted);
        QFETCH(int, caret);
        Inspecting s({customFormat(format)});
        activate(s);
        TokenField *field = fieldOf(s.card(0));
        if (position >= 0) {
            setCaret(field, position);
        } else {
            // Focus elsewhere: the field was never focused.
            s.card(0)->setFocus();
        }
        menuItem(formatEditor(s.card(0))->addFieldMenu(), "Year")->trigger();
        settle();
        QCOMPARE(show(s.renamer().actions.first().format), inserted);
        QCOMPARE(show(field->tokens()), inserted);
        if (caret < 0)
            return;
        QVERIFY(field->hasFocus());
        QCOMPARE(field->textCursor().position(), caret);
        menuItem(formatEditor(s.card(0))->addFieldMenu(), "Day")->trigger();
        settle();
        Format expected = parse(inserted);
        const Format withDay = field->tokens();
        QCOMPARE(withDay.count(FormatToken::metadata("Day")), 1);
        QCOMPARE(field->textCursor().position(), caret + 1);
        // The day follows the year.
        QCOMPARE(withDay.indexOf(FormatToken::metadata("Day")), withDay.indexOf(FormatToken::metadata("Year")) + 1);
    }

    // A caret taken before a preset changed the number of tokens is refused: the field
    // goes to the end. The preset is one step of the field's undo history.
    void presetThenAddFieldAppends()
    {
        Inspecting s({customFormat("'ab' [Month] 'cd'")});
        TokenField *field = fieldOf(s.card(0));
        setCaret(field, 1);
        const QList<FormatPreset> presets = RenameActionTypes::presets(RenameActionType::customFormat);
        const auto preset = std::find_if(presets.begin(), presets.end(),
                                         [](const FormatPreset &p) { return p.tokens.size() != 3; });
        QVERIFY(preset != presets.end());
        menuItem(formatEditor(s.card(0))->startFromMenu(), preset->menuTitle())->trigger();
        QCOMPARE(show(field->tokens()), show(preset->tokens));
        field->undo();
        QCOMPARE(show(field->tokens()), "'ab' [Month] 'cd'");
        field->redo();
        QCOMPARE(show(field->tokens()), show(preset->tokens));
        menuItem(formatEditor(s.card(0))->addFieldMenu(), "Year")->trigger();
        QCOMPARE(show(s.renamer().actions.first().format), show(preset->tokens + Format{FormatToken::metadata("Year")}));
    }

    // Copy gives exactly the private tokens and the joined text; pasting into another
    // card brings back the fields.
    void copyAndPasteBetweenCards()
    {
        Inspecting s({customFormat("[Year] '-' [Month]"), customFormat("'x'")});
        activate(s);
        TokenField *first = fieldOf(s.card(0));
        first->setFocus();
        first->selectAll();
        QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->formats(), (QStringList{"application/x-quorvantile.formattokens", "text/plain"}));
        QCOMPARE(copied->data(FormatTokenClipboard::mimeType()),
                 QByteArray(R"([{"kind":"metadata","value":"Year"},{"kind":"literal","value":"-"},{"kind":"metadata","value":"Month"}])"));
        QCOMPARE(copied->text(), QStringLiteral("Year-Month"));

        TokenField *second = fieldOf(s.card(1));
        second->setFocus();
        setCaret(second, 1);
        QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(show(s.renamer().actions.at(1).format), "'x' [Year] '-' [Month]");

        // Cut takes the tokens out and keeps them.
        setCaret(first, 3, 1);
        QTest::keyClick(first, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(show(s.renamer().actions.first().format), "[Year]");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("-Month"));
    }

    void pastedData_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("unknown kind is literal") << QByteArray(R"([{"kind":"field","value":"Year"}])") << QString()
                                                 << "Year" << "'Year'";
        QTest::newRow("further members ignored")
            << QByteArray(R"([{"kind":"metadata","value":"Year","x":1}])") << QString() << "" << "[Year]";
        QTest::newRow("missing value falls back to the text")
            << QByteArray(R"([{"kind":"metadata"}])") << QString() << "plain" << "'plain'";
        QTest::newRow("value not text") << QByteArray(R"([{"kind":"metadata","value":3}])") << QString() << "t"
                                        << "'t'";
        QTest::newRow("not an array") << QByteArray(R"({"kind":"metadata","value":"Year"})") << QString() << "t"
                                      << "'t'";
        QTest::newRow("element not an object") << QByteArray(R"(["Year"])") << QString() << "t" << "'t'";
        QTest::newRow("not JSON, no text") << QByteArray("[{") << QString() << "" << "";
        QTest::newRow("rich text as its text") << QByteArray() << "<b>bold</b>" << "bold" << "'bold'";
        QTest::newRow("rich text alone") << QByteArray() << "<b>bold</b>" << QString() << "";
    }

    void pastedData()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, pasted);
        Inspecting s({customFormat("")});
        TokenField *field = fieldOf(s.card(0));
        auto *data = new QMimeData;
        if (!json.isNull())
            data->setData(FormatTokenClipboard::mimeType(), json);
        if (!html.isNull())
            data->setHtml(html);
        if (!text.isNull())
            data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        field->paste();
        QCOMPARE(show(s.renamer().actions.first().format), pasted);
    }

    // A dragged card carries only its own type: the field does not take it.
    void cardDragRefused()
    {
        Inspecting s({customFormat("'a'")});
        TokenField *field = fieldOf(s.card(0));
        const auto entered = [field](const QString &type, const QByteArray &data) {
            QMimeData mime;
            mime.setData(type, data);
            QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(field->viewport(), &enter);
            return enter.isAccepted();
        };
        QVERIFY(!entered(AppIdentity::privateMimeType("action"), "1234"));
        QVERIFY(entered(FormatTokenClipboard::mimeType(), "[]"));
    }

    void literalCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
        QTest::newRow("line feed") << QStringLiteral("a\nb");
        QTest::newRow("carriage return and paragraph separator") << QStringLiteral("\r\u2029");
        QTest::newRow("object replacement character") << QStringLiteral("a\uFFFCb");
    }

    // Every character of literal text survives display, read-back, copy and paste, and
    // the text stays one line.
    void literalCharacters()
    {
        QFETCH(QString, text);
        const Format format{FormatToken::literal(text), FormatToken::metadata("Year")};
        RenameAction action = customFormat("");
        action.format = format;
        Inspecting s({action, customFormat("")});
        TokenField *field = fieldOf(s.card(0));
        QCOMPARE(show(field->tokens()), show(format));
        QCOMPARE(field->document()->blockCount(), 1);
        QCOMPARE(field->caretAt(text.size()).count, 2);

        field->selectAll();
        field->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text + QStringLiteral("Year"));
        TokenField *other = fieldOf(s.card(1));
        other->paste();
        QCOMPARE(show(s.renamer().actions.at(1).format), show(format));
        QCOMPARE(other->document()->blockCount(), 1);

        // The same as plain text from another program, typed after it, and committed by an
        // input method.
        putOnClipboard(QByteArray(), text);
        other->paste();
        QTest::keyClicks(other, "z");
        QInputMethodEvent committed;
        committed.setCommitString(text);
        QCoreApplication::sendEvent(other, &committed);
        QCOMPARE(show(s.renamer().actions.at(1).format),
                 show(format + Format{FormatToken::literal(text + u'z' + text)}));
        QCOMPARE(other->document()->blockCount(), 1);
    }

    // The controller shows every keystroke back as the same tokens: the field keeps its
    // caret, its undo history and its focus, and the controller's pauses alone decide when
    // the format is previewed and saved.
    void typingWithTheControllersEcho()
    {
        Inspecting s({customFormat("'x' [Year] 'y'")});
        QTemporaryDir dir;
        makeFiles(dir.path(), {"a.txt"});
        s.model->addFiles({QUrl::fromLocalFile(dir.path())});
        s.t.runner->runAll();
        activate(s);
        TokenField *field = fieldOf(s.card(0));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        setCaret(field, 2);
        s.t.clock->advance(10s);
        s.t.runner->runAll();
        s.forgetWrites();
        const int generation = s.model->previewGeneration();

        const QString typed = QStringLiteral("abcde");
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(field, typed.at(i).toLatin1());
            QCOMPARE(fieldOf(s.card(0)), field);
            QVERIFY(field->hasFocus());
            QCOMPARE(field->textCursor().position(), i + 3);
            QCOMPARE(show(s.renamer().actions.first().format), "'x' [Year] '" + typed.left(i + 1) + "y'");
        }
        s.t.clock->advance(249ms);
        QCOMPARE(s.model->previewGeneration(), generation);
        s.t.clock->advance(1ms);
        QCOMPARE(s.model->previewGeneration(), generation + 1);
        s.t.clock->advance(749ms);
        QVERIFY(!s.written());
        s.t.clock->advance(1ms);
        QVERIFY(s.written());
        QCOMPARE(show(s.storedFirstAction().format), "'x' [Year] 'abcdey'");
        s.forgetWrites();
        s.t.clock->advance(10s);
        QVERIFY(!s.written());
        QCOMPARE(s.model->previewGeneration(), generation + 1);
        QCOMPARE(field->caret(), std::optional<TokenCaret>(TokenCaret{2, 5, 3}));
        // The typing is the field's to take back, in one step.
        QVERIFY(field->document()->isUndoAvailable());
        field->undo();
        QCOMPARE(show(s.renamer().actions.first().format), "'x' [Year] 'y'");
    }

    // Fields stand on the typed text's baseline: the "x" of a field ends on the same row
    // as the typed "x" beside it, so a "-" between two fields reads as a hyphen.
    void fieldsStandOnTheBaseline()
    {
        Inspecting s({customFormat("'x' [x] 'x-' [x]")});
        TokenField *field = fieldOf(s.card(0));
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        const QImage picture = field->grab().toImage();
        const int typed = lowestInk(picture, columnsOf(field, 0));
        QVERIFY(typed > 0);
        for (int position : {1, 4}) {
            const int inField = lowestInk(picture, columnsOf(field, position));
            QVERIFY2(std::abs(inField - typed) <= 1,
                     qPrintable(QStringLiteral("typed text ends on row %1, the field's name on row %2").arg(typed).arg(inField)));
        }
        saveScreenshot(field, QStringLiteral("token-baseline"));
    }

    // A selected field stays a field: its name reads at full contrast on a solid chip
    // whose edge stands apart from the selection around it.
    void selectedFieldStaysLegible()
    {
        Inspecting s({customFormat("'ab' [Year] 'cd'")});
        activate(s);
        TokenField *field = fieldOf(s.card(0));
        setCaret(field, 4, 1);
        QApplication::processEvents();
        const QImage picture = field->grab().toImage();
        saveScreenshot(field, QStringLiteral("token-selected"));
        const QPair<int, int> chip = columnsOf(field, 2);
        const QPair<int, int> typed = columnsOf(field, 1);
        QTextCursor at = field->textCursor();
        at.setPosition(2);
        const QRect line = field->cursorRect(at).translated(field->viewport()->mapTo(field, QPoint()));
        const int middle = line.center().y();
        // The ground of the selection beside the chip, behind the typed "b".
        const QColor band = picture.pixelColor(typed.second, line.top() + 1);
        // Inside the chip: its ground left of the name, and the darkest ink of the name.
        const QColor chipGround = picture.pixelColor(chip.first + 6, middle);
        QColor ink = chipGround;
        for (int x = chip.first + 6; x <= chip.second - 6; ++x) {
            for (int y = line.top(); y <= line.bottom(); ++y) {
                if (contrastRatio(picture.pixelColor(x, y), chipGround) > contrastRatio(ink, chipGround))
                    ink = picture.pixelColor(x, y);
            }
        }
        QVERIFY2(contrastRatio(ink, chipGround) >= 7, qPrintable(ink.name() + " on " + chipGround.name()));
        QVERIFY2(contrastRatio(chipGround, band) >= 3, qPrintable(chipGround.name() + " on " + band.name()));
        // Its rounded outline shows: the selection fills the corner of the field's box, the
        // chip its round end.
        const QColor corner = picture.pixelColor(chip.first + 3, line.top() + 1);
        const QColor end = picture.pixelColor(chip.first + 4, middle);
        QVERIFY2(contrastRatio(corner, band) < 1.2, qPrintable(corner.name() + " in the corner"));
        QVERIFY2(contrastRatio(end, band) >= 2, qPrintable(end.name() + " at the chip's end"));
    }

    // The hint line shows only with text; the field sits in its box under it.
    void hintLine()
    {
        FormatTokenEditor plain([] { return QList<TokenFieldMenuItem>(); }, QString(), {});
        QVERIFY(!plain.findChild<QLabel *>("formatHint"));
        QVERIFY(!plain.startFromMenu());
        FormatTokenEditor hinted([] { return QList<TokenFieldMenuItem>(); }, "Type text.", {});
        QCOMPARE(hinted.findChild<QLabel *>("formatHint")->text(), QStringLiteral("Type text."));
        QVERIFY(plain.tokenField()->height() >= 26);
    }
};

QTEST_MAIN(TestTokenField)
#include "tst_tokenfield.moc"
