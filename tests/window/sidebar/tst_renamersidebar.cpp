/*
 * Drives the sidebar of a real main window with clicks, keys, shortcuts and menu actions, and
 * checks what follows. A test builds its own SidebarFixture, calls open(), and only then reaches
 * for the view, tree or bar, which exist once the window does. Results are compared in up to three
 * places: the controller through describe(), the rows on screen through describeTree(), and a
 * second controller loaded from the preferences file through describeReloaded(). Confirmations
 * block in their own event loop, so an AlertAnswerer has to be in place before the key, click or
 * call that opens one.
 */
#include "window/sidebar/SidebarFixture.h"
#include "support/AccessibilityAudit.h"
#include "window/ColumnPane.h"
#include "window/common/InlineNameField.h"
#include "window/SidebarActions.h"
#include "window/sidebar/SidebarMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Waits for the tree's name field to exist and to report itself set up, since it can appear some
// loop turns after the command that asks for it. Gives null on a timeout, so callers check the
// result before typing into it.
InlineNameField *openField(SidebarFixture &f)
{
    InlineNameField *field = nullptr;
    // The lambda stores the field it finds on each poll. A timeout can therefore leave a field
    // that exists but is not set up, which is why the failure path returns null and not `field`.
    if (!QTest::qWaitFor([&] { return (field = f.tree()->findChild<InlineNameField *>()) && field->isSetUp(); }))
        return nullptr;
    return field;
}

// The comparison is exact, including the single character "…" in entries such as "New Folder…".
// The text is the raw one, so a name with "&" would have to be given in its escaped form. Null
// means no entry matched.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The point is in viewport coordinates, so clicks at it go to tree->viewport() and not to the
// tree. The row has to be laid out: one inside a collapsed folder has no rectangle to aim at.
QPoint centerOf(SidebarTree *tree, const QModelIndex &index)
{
    return tree->visualRect(index).center();
}

} // namespace

class TestRenamerSidebar : public QObject
{
    Q_OBJECT

private slots:
    // New Renamer from the add menu: the new renamer is selected at the end with its name
    // field open on "New Renamer"; Return keeps the typed name, Escape the old one.
    void newRenamerIsNamedInPlace_data()
    {
        // The typed text is the same in both rows. `commit` picks the closing key and `name` is
        // what the renamer must be called afterwards, on screen and in the file.
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QString>("name");
        QTest::newRow("Return") << true << "Holiday";
        QTest::newRow("Escape") << false << "New Renamer";
    }

    void newRenamerIsNamedInPlace()
    {
        QFETCH(bool, commit);
        QFETCH(QString, name);
        SidebarFixture f;
        MainWindow &window = f.open();
        QMenu *add = f.bar()->addButton()->menu();
        QVERIFY(add);
        QCOMPARE(add->actions().first()->text(), QStringLiteral("New Renamer"));
        add->actions().first()->trigger();

        // The id is taken before anything is typed, because the name is about to change and can no
        // longer identify the renamer.
        const QString id = f.model->selectedRenamerIDText();
        QCOMPARE(f.describeTree(), (QStringList{"a", "b", "c", "New Renamer"}));
        QCOMPARE(f.tree()->selectionModel()->selectedRows().first().data(SidebarModel::IDRole).toString(), id);
        InlineNameField *field = openField(f);
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("New Renamer"));
        saveScreenshot(f.sidebar(), QStringLiteral("sidebar-name-field"));
        QVERIFY(field->hasFocus());

        // The field already holds "New Renamer", so ending up with exactly "Holiday" shows that
        // the first key replaced that text; appending would give "New RenamerHoliday".
        QTest::keyClicks(field, QStringLiteral("Holiday"));
        QTest::keyClick(field, commit ? Qt::Key_Return : Qt::Key_Escape);
        QCOMPARE(f.model->renamerName(id).value_or(QString()), name);
        QVERIFY(!f.view().inlineEdit());
        // The edit state is cleared as soon as the key is handled, but the widget may go on a
        // later loop turn, so its absence is waited for.
        QTRY_VERIFY(!f.tree()->findChild<InlineNameField *>());
        QCOMPARE(f.describeReloaded().last(), name);
        Q_UNUSED(window);
    }

    // A click selects in the tree at once and in the controller one loop turn later;
    // clicks on a folder header or an empty folder's line keep the renamer in use.
    void clicksSelectThroughTheController()
    {
        // The renamers moved into folders leave the top level, so the rows are a, b, F with c,
        // then Empty with its one placeholder line. The fixture has already selected "a".
        SidebarFixture f({"a", "b", "c"}, {{"F", {"c"}}, {"Empty", {}}});
        f.open();
        SidebarTree *tree = f.tree();
        // Created after the fixture made its first selection, so that one is not counted. The test
        // expects three signals in total: c by click, then b and no selection from the controller.
        QSignalSpy selections(f.model.get(), &RenamePreviewViewModel::selectedRenamerChanged);

        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centerOf(tree, f.rows()->renamerIndex("c")));
        // Still "a": no event loop has run since the click. The next check spins the loop until
        // the deferred selection arrives.
        QCOMPARE(f.model->selectedRenamerIDText(), QStringLiteral("a"));
        QTRY_COMPARE(f.model->selectedRenamerIDText(), QStringLiteral("c"));

        const QModelIndex empty = f.rows()->folderIndex(f.folderID("Empty"));
        for (const QModelIndex &index : {f.rows()->folderIndex(f.folderID("F")), empty, f.rows()->index(0, 0, empty)}) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centerOf(tree, index));
            // Gives a deferred selection time to reach the controller; without the pause the check
            // would pass before a wrong change could show.
            QTest::qWait(10);
            QCOMPARE(f.model->selectedRenamerIDText(), QStringLiteral("c"));
            QCOMPARE(tree->selectionModel()->selectedRows().size(), 1);
        }
        // The controller's own changes show in the tree without coming back to it.
        f.model->selectRenamer(QStringLiteral("b"));
        QCOMPARE(tree->selectionModel()->selectedRows().first().data().toString(), QStringLiteral("b"));
        QTest::qWait(10);
        // Two signals, for c and b. A third would mean that the tree had sent the controller's own
        // change back to it.
        QCOMPARE(selections.size(), 2);
        f.model->selectRenamer(std::nullopt);
        QVERIFY(tree->selectionModel()->selectedRows().isEmpty());
        QTest::qWait(10);
        QCOMPARE(selections.size(), 3);
    }

    // Ctrl+N and Ctrl+Shift+N fire once each, also with the same actions in a menu bar.
    void shortcutsCreateOneItemEach()
    {
        SidebarFixture f;
        MainWindow &window = f.open();
        // The same action objects now belong to a menu as well as to the view. A shortcut that
        // became ambiguous or ran twice through this second place would show in the counts below.
        QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
        file->addAction(f.view().sidebarActions()->newRenamer());
        file->addAction(f.view().sidebarActions()->newFolder());

        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.model->renamers().size(), 4);
        QCOMPARE(f.view().inlineEdit(), RenamerView::InlineEdit::renamer(f.model->selectedRenamerIDText()));
        // Pressed while the new renamer's name field is still open: the inline edit has to pass
        // from that renamer to the new folder.
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.model->sidebarFolders().size(), 1);
        QCOMPARE(f.view().inlineEdit(), RenamerView::InlineEdit::folder(f.model->sidebarFolders().first().id));
        // Still the three initial renamers plus one, so the Shift variant did not also set off
        // Ctrl+N.
        QCOMPARE(f.model->renamers().size(), 4);
    }

    // An empty folder shows "No renamers" and no count, and cannot be exported; deleting a
    // folder asks nothing and puts its renamers in its place.
    void emptyAndDeletedFolders()
    {
        SidebarFixture f({"a", "b", "c", "d"}, {{"F", {"b", "c"}}, {"Empty", {}}});
        // The fixture leaves the top level as a, d, F, Empty. Moving F to position 1 gives a, F,
        // d, Empty, so the deletion further down can show that b and c land in the middle and not
        // at the end.
        f.model->moveFolder(f.folderID("F"), 1);
        f.open();
        QCOMPARE(f.describeTree(), (QStringList{"a", "F:", "F/b", "F/c", "d", "Empty:", "Empty/(No renamers)"}));
        const QModelIndex empty = f.rows()->folderIndex(f.folderID("Empty"));
        // toInt() turns a missing value into 0 too, so this holds whether the model gives zero or
        // nothing.
        QCOMPARE(empty.data(SidebarModel::CountRole).toInt(), 0);
        QCOMPARE(f.rows()->folderIndex(f.folderID("F")).data(SidebarModel::CountRole).toInt(), 2);
        QVERIFY(f.tree()->isExpanded(empty));
        saveScreenshot(f.sidebar(), QStringLiteral("sidebar-folders"));

        QStringList exported;
        // The view hands out its parts as const. The cast swaps the export hook in the view that
        // is already open, so that triggering the menu entry ends in the lambda instead of a
        // panel.
        RenamerViewParts &parts = const_cast<RenamerViewParts &>(f.view().parts());
        parts.presentExportPanel = [&](RenamerView &, const std::optional<QStringList> &ids, bool withFolders,
                                       const QString &name) {
            // Flattens the three arguments into strings for one comparison. A missing id list
            // becomes "all", which keeps an export of the whole library apart from one of chosen
            // renamers.
            exported = {ids.value_or(QStringList{"all"}).join(u','), withFolders ? "folders" : "none", name};
        };
        // With no parent given, the menu belongs to the unique_ptr.
        std::unique_ptr<QMenu> emptyMenu(SidebarMenus::folderMenu(f.view(), f.folderID("Empty"), nullptr));
        QVERIFY(!actionNamed(emptyMenu.get(), QStringLiteral("Export Folder…"))->isEnabled());
        std::unique_ptr<QMenu> menu(SidebarMenus::folderMenu(f.view(), f.folderID("F"), nullptr));
        QAction *exportFolder = actionNamed(menu.get(), QStringLiteral("Export Folder…"));
        QVERIFY(exportFolder->isEnabled());
        exportFolder->trigger();
        QCOMPARE(exported, (QStringList{"b,c", "folders", "F"}));

        // No alert is expected. Should one come, it is rejected, so the test fails on the count
        // instead of hanging in the alert's event loop.
        AlertAnswerer none([](QMessageBox *box) { box->reject(); });
        actionNamed(menu.get(), QStringLiteral("Delete Folder"))->trigger();
        // Spans several of the answerer's 5 ms polls, so an alert that opened without blocking
        // would be counted too.
        QTest::qWait(20);
        QCOMPARE(none.shown, 0);
        QCOMPARE(f.describeTree(), (QStringList{"a", "b", "c", "d", "Empty:", "Empty/(No renamers)"}));
        QCOMPARE(f.describeReloaded(), f.describe());
    }

    // A folder the user collapsed stays collapsed whatever happens to the library; new
    // folders come expanded.
    void collapsedFolderStaysCollapsed()
    {
        SidebarFixture f({"a", "b", "c"}, {{"F", {"b"}}});
        f.open();
        SidebarTree *tree = f.tree();
        const QString folder = f.folderID("F");
        tree->collapse(f.rows()->folderIndex(folder));
        // The view remembers collapsed folders by id, which is what lets the state outlive the new
        // name and position given below.
        QCOMPARE(f.view().collapsedFolders(), QSet<QString>{folder});

        // These calls change in turn the folder's contents, its name, its place, the top level and
        // the list of folders, each a chance for the tree to lose the collapsed state.
        f.model->moveRenamer(QStringLiteral("c"), folder);
        f.model->renameFolder(folder, QStringLiteral("Photos"));
        f.model->moveFolder(folder, 0);
        f.model->newRenamer(QStringLiteral("d"));
        const QString other = f.model->newFolder(QStringLiteral("G"));
        // Selecting a renamer inside the folder does not open it either.
        f.model->selectRenamer(QStringLiteral("c"));
        // The indexes are looked up again by id, since the folder has moved to the top and another
        // one has been added.
        QVERIFY(!tree->isExpanded(f.rows()->folderIndex(folder)));
        QVERIFY(tree->isExpanded(f.rows()->folderIndex(other)));
        QCOMPARE(tree->selectionModel()->selectedRows().first().data().toString(), QStringLiteral("c"));

        tree->expand(f.rows()->folderIndex(folder));
        QVERIFY(f.view().collapsedFolders().isEmpty());
    }

    // Move to Folder offers Top Level and every folder, the current location checked.
    void moveToFolder_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("sidebar");
        // The start is a, F{b, c}, G{d}, and b is the one moved. Choosing F again must leave b
        // ahead of c; treating it as a move to the folder's end would give F/c, F/b.
        QTest::newRow("current folder: nothing moves")
            << "F" << QStringList{"a", "F:", "F/b", "F/c", "G:", "G/d"};
        QTest::newRow("another folder: at its end") << "G" << QStringList{"a", "F:", "F/c", "G:", "G/d", "G/b"};
        QTest::newRow("Top Level: at the end") << "Top Level" << QStringList{"a", "F:", "F/c", "G:", "G/d", "b"};
        QTest::newRow("New Folder…: inside, named in place")
            << "New Folder…" << QStringList{"a", "F:", "F/c", "G:", "G/d", "New Folder:", "New Folder/b"};
    }

    void moveToFolder()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, sidebar);
        SidebarFixture f({"a", "b", "c", "d"}, {{"F", {"b", "c"}}, {"G", {"d"}}});
        f.open();
        std::unique_ptr<QMenu> menu(SidebarMenus::renamerMenu(f.view(), QStringLiteral("b"), nullptr));
        QCOMPARE(menu->actions().size(), 6);
        QMenu *move = actionNamed(menu.get(), QStringLiteral("Move to Folder"))->menu();
        QVERIFY(move);
        QStringList choices, checked;
        for (QAction *action : move->actions()) {
            // Separators are kept as "-" so that the comparison also fixes where the divider
            // before "New Folder…" stands.
            choices.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isChecked())
                checked.append(action->text());
        }
        QCOMPARE(choices, (QStringList{"Top Level", "F", "G", "-", "New Folder…"}));
        QCOMPARE(checked, QStringList{"F"});
        QVERIFY(actionNamed(move, QStringLiteral("F"))->actionGroup()->isExclusive());

        actionNamed(move, choice)->trigger();
        QCOMPARE(f.describe(), sidebar);
        QCOMPARE(f.describeTree(), sidebar);
        // Choosing "New Folder…" is the one case that opens a name field, and it is for the folder
        // just made, the last in the list, not for the moved renamer.
        if (choice == QStringLiteral("New Folder…"))
            QCOMPARE(f.view().inlineEdit(), RenamerView::InlineEdit::folder(f.model->sidebarFolders().last().id));
        else
            QVERIFY(!f.view().inlineEdit());
        QCOMPARE(f.describeReloaded(), sidebar);
    }

    // Names become menu texts without turning "&" into a mnemonic.
    void ampersandsInNamesStayVisible()
    {
        SidebarFixture f({"a"}, {{"R&D", {}}});
        f.open();
        std::unique_ptr<QMenu> menu(SidebarMenus::renamerMenu(f.view(), QStringLiteral("a"), nullptr));
        // Taken by position, because the entry's text holds the escaped name: 0 is Top Level and 1
        // the first folder.
        QAction *folder = actionNamed(menu.get(), QStringLiteral("Move to Folder"))->menu()->actions().at(1);
        // Qt derives iconText() from the text with mnemonic markers removed, so "R&&D" reads "R&D"
        // here, while an unescaped "R&D" would come out as "RD".
        QCOMPARE(folder->iconText(), QStringLiteral("R&D"));
        // Each "&" is doubled, also where two already stand together: the three in "A&&B&" become
        // six.
        QCOMPARE(SidebarMenus::menuText(QStringLiteral("A&&B&")), QStringLiteral("A&&&&B&&"));
        folder->trigger();
        QCOMPARE(f.describe(), (QStringList{"R&D:", "R&D/a"}));
    }

    // A renamer added while a name field is open (the language model finishing) leaves the
    // field where it is, with what was typed.
    void libraryChangeKeepsTheOpenField()
    {
        SidebarFixture f;
        f.open();
        // The field opens on b while a is the selected renamer, so the edit is tied to an id and
        // not to the selection.
        f.view().sidebarCommands().renameRenamer(QStringLiteral("b"));
        InlineNameField *field = openField(f);
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Draft"));

        bool added = false;
        f.model->createRenamerWithAI(QStringLiteral("date first"),
                                     [&added](AIFailure failure) { added = failure == AIFailure::none; });
        QCOMPARE(f.ai->pendingRenamerRequests.size(), 1);
        // Plays the model's answer by calling the stored callback with a renamer named "Dated"
        // whose id is "z".
        f.ai->pendingRenamerRequests.takeFirst()(RenameSequence{QStringLiteral("Dated"), QStringLiteral("z"), {}});
        QTRY_VERIFY(added);
        QCOMPARE(f.describeTree(), (QStringList{"a", "b", "c", "Dated"}));
        QCOMPARE(f.model->selectedRenamerIDText(), QStringLiteral("z"));

        // Compares the pointer: a new field with the same text would not do, as it would have lost
        // the cursor and focus.
        QCOMPARE(f.tree()->findChild<InlineNameField *>(), field);
        QCOMPARE(field->text(), QStringLiteral("Draft"));
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        // The selection has moved to z in the meantime, yet the typed name goes to b, where the
        // edit began.
        QCOMPARE(f.model->renamerName(QStringLiteral("b")).value_or(QString()), QStringLiteral("Draft"));
    }

    // Delete and Backspace delete the selected renamer from the tree only, after the
    // confirmation; typed in a name field or another field of the window they delete nothing.
    void deleteKeysBelongToTheTree()
    {
        SidebarFixture f;
        RenamerViewParts parts = f.parts();
        // Puts a plain line edit into the window's content column, to stand for a text field
        // outside the sidebar.
        parts.inspector = [](RenamerView &) { return new QLineEdit; };
        f.open(std::move(parts));
        {
            // Any alert here would be a fault: it is dismissed and counted.
            AlertAnswerer never([](QMessageBox *box) { box->reject(); });

            auto *other = f.view().contentColumn()->findChild<QLineEdit *>();
            QVERIFY(other);
            other->setFocus();
            QTest::keyClick(other, Qt::Key_Delete);
            QTest::keyClick(other, Qt::Key_Backspace);

            f.view().sidebarCommands().renameRenamer(QStringLiteral("a"));
            InlineNameField *field = openField(f);
            QVERIFY(field);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::qWait(20);
            QCOMPARE(never.shown, 0);
            QCOMPARE(f.model->renamers().size(), 3);
            // Closes the field before the keys are sent to the tree. The block then ends and takes
            // its answerer with it; left alive, that one could reject the alerts which the loop
            // below wants confirmed.
            QTest::keyClick(field, Qt::Key_Escape);
        }

        // Delete removes a and the selection passes to b, which Backspace then removes; that
        // leaves c alone in the file.
        for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
            f.tree()->setFocus();
            // Read before the key press, because the deletion changes the selection. In this
            // fixture the id is also the name, so it can be used in the alert's expected text.
            const QString selected = f.model->selectedRenamerIDText();
            AlertAnswerer answer([](QMessageBox *box) { QTest::mouseClick(alertButton(box, "Delete"), Qt::LeftButton); });
            QTest::keyClick(f.tree(), key);
            // No wait is needed: the alert runs inside keyClick(), which returns after it has been
            // answered.
            QCOMPARE(answer.shown, 1);
            QCOMPARE(answer.text, QStringLiteral("Delete “") + selected + QStringLiteral("”?"));
            QVERIFY(!f.model->renamerName(selected));
        }
        QCOMPARE(f.describeReloaded(), QStringList{"c"});
    }

    // The minus button deletes the selected renamer after the confirmation, and is off
    // without a selection; an unknown id is asked about with an empty name.
    void removeButton()
    {
        SidebarFixture f;
        f.open();
        QToolButton *remove = f.bar()->removeButton();
        QVERIFY(remove->isEnabled());
        {
            // Scoped so that the answerer is gone before the next one starts; two at once would
            // compete for the same box.
            AlertAnswerer cancel([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
            QTest::mouseClick(remove, Qt::LeftButton);
            QCOMPARE(cancel.text, QStringLiteral("Delete “a”?"));
            QCOMPARE(f.model->renamers().size(), 3);
        }
        {
            AlertAnswerer unknown([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
            f.view().confirmDeleteRenamer(QStringLiteral("nope"));
            QCOMPARE(unknown.text, QStringLiteral("Delete “”?"));
        }
        // With nothing selected the button is disabled, and the Delete key, which does not go
        // through the button, must not ask anything either.
        f.model->selectRenamer(std::nullopt);
        QVERIFY(!remove->isEnabled());
        AlertAnswerer never([](QMessageBox *box) { box->reject(); });
        QTest::keyClick(f.tree(), Qt::Key_Delete);
        QTest::qWait(20);
        QCOMPARE(never.shown, 0);
        QCOMPARE(f.model->renamers().size(), 3);
    }

    // The AI button and the menu action are there only while a model answers, and come
    // and go as that changes while the program runs.
    void aiButtonFollowsTheModel()
    {
        SidebarFixture f;
        // Set before the window opens, so the first checks cover the initial state and the later
        // ones a change at run time.
        f.ai->available = false;
        f.ai->notifyAvailabilityChanged();
        RenamerViewParts parts = f.parts();
        int sheets = 0;
        // Stands in for the real sheet and counts how often the view asks for one: a single click
        // must build a single dialog.
        parts.aiAssist = [&sheets](RenamerView &view) {
            ++sheets;
            return new QDialog(&view);
        };
        f.open(std::move(parts));
        QToolButton *ai = f.bar()->aiButton();
        QVERIFY(!ai->isVisible());
        QVERIFY(!f.view().sidebarActions()->createWithAI()->isVisible());

        f.ai->available = true;
        f.ai->notifyAvailabilityChanged();
        QVERIFY(ai->isVisible());
        QVERIFY(f.view().sidebarActions()->createWithAI()->isVisible());
        QCOMPARE(ai->accessibleName(), QStringLiteral("Create a renamer with AI"));
        QTest::mouseClick(ai, Qt::LeftButton);
        QVERIFY(f.view().showAIAssist());
        QCOMPARE(sheets, 1);
        // Closes the dialog itself rather than going through the view, which has to notice and
        // reset its own flag.
        f.view().aiAssistSheet()->reject();
        QVERIFY(!f.view().showAIAssist());
    }

    void everyControlHasAName()
    {
        SidebarFixture f({"a", "b"}, {{"F", {"b"}}});
        MainWindow &window = f.open();
        // Opens a name field first, so that this short-lived control is in the window when the
        // names are audited.
        f.view().sidebarCommands().renameRenamer(QStringLiteral("b"));
        QVERIFY(openField(f));
        QCOMPARE(unnamedControls(&window), QStringList{});
        QCOMPARE(f.tree()->accessibleName(), QStringLiteral("Renamers"));
        QCOMPARE(f.bar()->addButton()->accessibleName(), QStringLiteral("Add renamer or folder"));
        QCOMPARE(f.bar()->removeButton()->accessibleName(), QStringLiteral("Remove selected renamer"));
    }
};

QTEST_MAIN(TestRenamerSidebar)
#include "tst_renamersidebar.moc"
