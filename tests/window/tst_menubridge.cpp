/*
 * Checks what the menu bar can reach in the main window through MenuBridge: the selected files and
 * the sidebar commands. Both are optional values, present while the main window or one of its
 * alerts is active and absent otherwise. The tests drive the view or call the commands, then
 * compare the model, the view state and the number of change signals.
 */
#include "WindowFixture.h"
#include "window/common/InlineNameField.h"
#include "window/StatusAlert.h"

#include <QMessageBox>
#include <QSignalSpy>

class TestMenuBridge : public QObject
{
    Q_OBJECT

private slots:
    void fileSelectionFollowsTheSelectedRows()
    {
        WindowFixture f;
        makeFiles(f.list.path(), {"a.txt", "b.txt"});
        f.list.load(f.list.path());
        f.open();
        // The value is present even when no file is selected; its set of ids is then empty.
        QVERIFY(f.bridge.fileSelection());
        QVERIFY(f.bridge.fileSelection()->ids.isEmpty());

        QSignalSpy changed(&f.bridge, &MenuBridge::fileSelectionChanged);
        const QUuid a = f.model().rows().at(0).id;
        f.view().setSelectedRows({a});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.bridge.fileSelection()->ids, QSet<QUuid>{a});
        // Setting the same selection again must not signal a change.
        f.view().setSelectedRows({a});
        QCOMPARE(changed.size(), 1);

        f.bridge.fileSelection()->removeSelected();
        // Removing the file also takes it out of the selection, and that is the second change
        // signal.
        f.list.t.runner->runAll(); // the list without the file, made off the window thread
        QCOMPARE(f.model().rows().size(), 1);
        QVERIFY(f.view().selectedRows().isEmpty());
        QCOMPARE(changed.size(), 2);
        QVERIFY(f.bridge.fileSelection()->ids.isEmpty());

        // With nothing selected the removal removes nothing.
        f.bridge.fileSelection()->removeSelected();
        f.list.t.runner->runAll();
        QCOMPARE(f.model().rows().size(), 1);
    }

    void newRenamerIsSelectedAndNamedInPlace()
    {
        WindowFixture f;
        f.open();
        f.bridge.sidebarCommands()->newRenamer();
        QCOMPARE(f.model().selectedRenamer()->name, QStringLiteral("New Renamer"));
        const QString id = f.model().selectedRenamerIDText();
        QCOMPARE(f.view().inlineEdit(), RenamerView::InlineEdit::renamer(id));

        // The sidebar shows the name field, focused for typing.
        InlineNameField *field = nullptr;
        // The assignment inside the condition looks the field up again on each try, because the
        // sidebar may create it only after the event loop has turned.
        QTRY_VERIFY((field = f.view().findChild<InlineNameField *>()) && field->isSetUp());
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Holiday"));
        QTest::keyClick(field, Qt::Key_Return);
        // Return commits the name to the model and ends the inline edit.
        QCOMPARE(f.model().selectedRenamer()->name, QStringLiteral("Holiday"));
        QVERIFY(!f.view().inlineEdit());
    }

    void sidebarCommandsSetTheViewState()
    {
        WindowFixture f;
        RenamerViewParts parts = f.parts();
        QStringList deletions;
        // Records the id instead of opening the real alert, which would block the test. The parts
        // are moved into the window, so this has to be replaced before it opens.
        parts.confirmDeleteRenamer = [&deletions](RenamerView &, const QString &id) { deletions.append(id); };
        f.open(std::move(parts));
        // A copy, so the same commands are used throughout whatever the bridge holds later.
        const SidebarCommands commands = *f.bridge.sidebarCommands();

        commands.newFolder();
        QCOMPARE(f.model().sidebarFolders().last().name, QStringLiteral("New Folder"));
        QCOMPARE(f.view().inlineEdit(), RenamerView::InlineEdit::folder(f.model().sidebarFolders().last().id));
        commands.newFolder();
        // The second folder gets a number because the first still has the plain name.
        QCOMPARE(f.model().sidebarFolders().last().name, QStringLiteral("New Folder 2"));

        commands.renameRenamer(QStringLiteral("r"));
        QCOMPARE(f.view().inlineEdit(), RenamerView::InlineEdit::renamer(QStringLiteral("r")));
        commands.deleteRenamer(QStringLiteral("r"));
        QCOMPARE(deletions, QStringList{"r"});
        commands.createWithAI();
        QVERIFY(f.view().showAIAssist());
        commands.newFromTemplate();
        QVERIFY(f.view().showTemplates());
    }

    void valuesAreAbsentWhileAnotherWindowIsActive()
    {
        WindowFixture f;
        f.open();
        QVERIFY(f.bridge.fileSelection());
        QSignalSpy selectionChanged(&f.bridge, &MenuBridge::fileSelectionChanged);
        QSignalSpy sidebarChanged(&f.bridge, &MenuBridge::sidebarCommandsChanged);

        // A window with no parent, so it does not count as belonging to the main window.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Help"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.bridge.fileSelection());
        QVERIFY(!f.bridge.sidebarCommands());
        // One signal for each value as it goes. When the main window is active again the sidebar
        // commands signal a second time.
        QCOMPARE(selectionChanged.size(), 1);
        QCOMPARE(sidebarChanged.size(), 1);

        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QVERIFY(f.bridge.fileSelection());
        QVERIFY(f.bridge.sidebarCommands());
        QCOMPARE(sidebarChanged.size(), 2);
    }

    // A sheet or alert of the main window keeps the values.
    void valuesStayWhileASheetIsActive()
    {
        WindowFixture f;
        f.open();
        f.model().setStatusMessage(QStringLiteral("Something"));
        QMessageBox *alert = f.view().statusAlert()->box();
        QVERIFY(alert);
        alert->activateWindow();
        // Waits until the alert really has the focus; before that the main window itself could be
        // keeping the values present.
        QTRY_COMPARE(QGuiApplication::focusWindow(), alert->windowHandle());
        QVERIFY(f.bridge.fileSelection());
        QVERIFY(f.bridge.sidebarCommands());
    }

    void valuesGoWithTheWindow()
    {
        WindowFixture f;
        f.open();
        QVERIFY(f.bridge.sidebarCommands());
        // The bridge outlives the window here, and must drop both values rather than keep ones
        // that refer to a destroyed view.
        f.window.reset();
        QVERIFY(!f.bridge.fileSelection());
        QVERIFY(!f.bridge.sidebarCommands());
    }
};

QTEST_MAIN(TestMenuBridge)
#include "tst_menubridge.moc"
