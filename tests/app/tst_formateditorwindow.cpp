// The format editor of an action card inside the main window as the application builds
// it: typing position, Add Field and Start From from their buttons, with pictures of what
// the user sees when QV_SCREENSHOT_DIR names a folder.
#include "app/WindowParts.h"
#include "editor/FormatTokenEditor.h"
#include "editor/TokenField.h"
#include "model/ActionVocabulary.h"
#include "window/WindowFixture.h"

#include <QMenu>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

QToolButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QToolButton *button : root->findChildren<QToolButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Opens the button's menu where the button would, without waiting in it.
QMenu *openMenu(QToolButton *button)
{
    QMenu *menu = button->menu();
    emit menu->aboutToShow();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return menu;
}

QAction *item(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text().replace("&&", "&") == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestFormatEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void customFormatCard()
    {
        WindowFixture f;
        makeFiles(f.list.path(), {"DSC0001.jpg", "DSC0002.jpg", "notes.txt"});
        f.list.load(f.list.path());
        RenamerViewParts parts = applicationWindowParts();
        parts.fileIntake = &f.intake;
        parts.menuBridge = &f.bridge;
        f.open(std::move(parts));
        f.window->resize(1020, 560);

        const QUuid prefix = f.model().selectedRenamer()->actions.first().id;
        f.model().addAction(RenameActionType::customFormat);
        f.model().removeAction(prefix);
        RenameAction action = f.model().selectedRenamer()->actions.first();
        action.format = {FormatToken::literal("IMG_"), FormatToken::metadata("Year"), FormatToken::literal("-"),
                         FormatToken::metadata("Month"), FormatToken::literal(" "), FormatToken::metadata("File Name")};
        f.model().actionBinding("r", action.id).set(action);
        f.list.t.clock->advance(1s);
        f.list.t.runner->runAll();

        // The card of the removed action may still wait for its deletion.
        FormatTokenEditor *editor = nullptr;
        for (FormatTokenEditor *shown : f.window->findChildren<FormatTokenEditor *>()) {
            if (shown->isVisibleTo(f.window.get()))
                editor = shown;
        }
        QVERIFY(editor);
        TokenField *field = editor->tokenField();
        QCOMPARE(field->tokens(), action.format);
        // A bare X server has no window manager to activate the window.
        f.window->activateWindow();
        QTRY_VERIFY(f.window->isActiveWindow());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTextCursor caret = field->textCursor();
        caret.setPosition(2); // between "IM" and "G_"
        field->setTextCursor(caret);
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-caret-in-literal"));

        QMenu *add = openMenu(buttonNamed(editor, "Add Field"));
        QTRY_VERIFY(add->isVisible());
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-add-field-menu"));
        QMenu *dates = item(add, "Date & Time")->menu();
        dates->popup(add->mapToGlobal(add->actionGeometry(item(add, "Date & Time")).topRight()));
        QTRY_VERIFY(dates->isVisible());
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-add-field-date-submenu"));
        dates->hide();
        add->hide();
        // Chosen from the menu: the field goes in at the caret, which the field has again.
        item(dates, "Day")->trigger();
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(f.model().selectedRenamer()->actions.first().format.mid(0, 3),
                 (Format{FormatToken::literal("IM"), FormatToken::metadata("Day"), FormatToken::literal("G_")}));
        QCOMPARE(field->textCursor().position(), 3);

        QMenu *startFrom = openMenu(buttonNamed(editor, "Start From"));
        QTRY_VERIFY(startFrom->isVisible());
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-start-from-menu"));
        const FormatPreset preset = RenameActionTypes::presets(RenameActionType::customFormat).at(1);
        startFrom->hide();
        item(startFrom, preset.menuTitle())->trigger();
        QCOMPARE(f.model().selectedRenamer()->actions.first().format, preset.tokens);
        QCOMPARE(field->tokens(), preset.tokens);
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-after-preset"));

        // Breaks and a bare object character in literal text show as marks on the one line;
        // a long format scrolls to keep the caret in sight.
        action = f.model().selectedRenamer()->actions.first();
        action.format = {FormatToken::literal(QStringLiteral("a\nb\u2028c\uFFFCd\u00A0e")), FormatToken::metadata("Year")};
        f.model().actionBinding("r", action.id).set(action);
        QCOMPARE(field->tokens(), action.format);
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" and a long tail of typed text that runs past the box"));
        QCOMPARE(field->document()->blockCount(), 1);
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-held-characters-scrolled"));
        field->moveCursor(QTextCursor::Start);
        QApplication::processEvents();
        saveScreenshot(f.window.get(), QStringLiteral("custom-format-held-characters"));
    }
};

QTEST_MAIN(TestFormatEditorWindow)
#include "tst_formateditorwindow.moc"
