/*
 * Drives the main window's menu bar and checks which items are enabled, what their keys and clicks
 * do, and how titles and check marks follow the state behind them. The tests build a fresh fixture
 * with a view model, a window, a hand-driven job runner and a clock. Background work stands still
 * until a test delivers its jobs, and timed work until the clock is advanced, so passing states
 * such as "renaming" can be held and looked at. Items are found by their path of titles, as in
 * "File > Rename", and requests that would leave the window are counted by name instead.
 */
#include "MenuBarFixture.h"

#include "app/ApplicationParts.h"
#include "app/WindowParts.h"
#include "editor/TemplateGallery.h"
#include "support/OnScreen.h"
#include "window/files/FilesPane.h"
#include "window/files/FilterBar.h"
#include "window/files/LoadOverlay.h"
#include "window/preview/PreviewPane.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolBar>

namespace {

// Short names of the items whose enabling the table checks.
const QList<QPair<QString, QString>> &checkedItems()
{
    // The codes are the words of the "enabled" column below. A code must be unique and must not
    // contain a space, because the column is split at spaces.
    static const QList<QPair<QString, QString>> items = {
        {"NR", "File > New Renamer"},
        {"NF", "File > New Folder"},
        {"NT", "File > New Renamer from Template\u2026"},
        {"NA", "File > New Renamer with AI\u2026"},
        {"AF", "File > Add Files\u2026"},
        {"RL", "File > Rename from List\u2026"},
        {"IS", "File > Include Subfolders"},
        {"RS", "File > Remove Selected Files"},
        {"CA", "File > Clear All Files"},
        {"R", "File > Rename"},
        {"U", "File > Undo Last Rename"},
        {"IM", "File > Import Renamers\u2026"},
        {"EX", "File > Export Renamers\u2026"},
        {"PP", "View > Show Preview Pane"},
        {"SO", "View > Sort Files By"},
        {"AA", "Renamer > Add Action"},
        {"RR", "Renamer > Rename\u2026"},
        {"D", "Renamer > Duplicate"},
        {"MF", "Renamer > Move to Folder"},
        {"RE", "Renamer > Export\u2026"},
        {"DE", "Renamer > Delete\u2026"},
    };
    return items;
}

QStringList codes(const QString &text)
{
    // Splitting into whole words matters: "R" is then found only where it stands alone, not inside
    // "RL" or "RR".
    return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name without it, which runs once
// for each row with its own fixture. Nothing carries over from one row or test to the next.
class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    // Which items can be chosen in each state; every item not named is disabled. Each
    // state is reached by steps on a list of "a.txt" and "b.txt".
    void enablingFollowsTheState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("enabled");
        // The usual state with files that can be renamed. It leaves out RS, U and MF, which need a
        // selected file, a rename to take back, and a folder in the sidebar; the rows that meet
        // such a condition add the code.
        const QString idle = QStringLiteral("NR NF NT NA AF RL IS CA R IM EX PP SO AA RR D RE DE");
        QTest::newRow("empty list") << QStringList{} << "NR NF NT NA AF IS IM EX AA RR D RE DE";
        QTest::newRow("files to rename") << QStringList{"load"} << idle;
        // Rename stays enabled although names are still missing, since it can wait for them;
        // renameKeyWaitsForTheNames checks that wait.
        QTest::newRow("names still being computed") << QStringList{"load first range"} << idle;
        QTest::newRow("files selected") << QStringList{"load", "select"} << idle + " RS";
        // The renamer has to be chosen before the files are loaded here. Only R is gone compared
        // with the idle state: there is a list, but nothing in it would change.
        QTest::newRow("new names equal the old") << QStringList{"select same", "load"} << "NR NF NT NA AF RL IS CA IM EX PP SO AA RR D RE DE";
        QTest::newRow("no renamer selected") << QStringList{"load", "select none", "finish"} << "NR NF NT NA AF RL IS CA IM EX PP SO";
        QTest::newRow("a sidebar folder") << QStringList{"folder", "load"} << idle + " MF";
        QTest::newRow("scanning more files") << QStringList{"load", "add more"} << "NR NF NT NA AF RL IS CA IM EX PP SO AA RR D RE DE";
        QTest::newRow("naming by content") << QStringList{"select ai", "load"} << "NR NF NT NA AF RL IS CA IM EX PP SO AA RR D RE DE";
        // While files are being moved, the items that change the list are off, and so is Remove
        // Selected Files in spite of the selection made before.
        QTest::newRow("renaming") << QStringList{"load", "select", "rename"} << "NR NF NT NA IS IM EX PP SO AA RR D RE DE";
        // The result takes the place of the list, so the preview pane item is off along with the
        // list items, while Undo comes on.
        QTest::newRow("result shown") << QStringList{"load", "select", "rename", "finish"} << "NR NF NT NA IS U IM EX SO AA RR D RE DE";
        QTest::newRow("undoing") << QStringList{"load", "rename", "finish", "undo"} << "NR NF NT NA IS IM EX SO AA RR D RE DE";
        // Leaves the same items as "no renamer selected", with Undo still offered on top of them.
        QTest::newRow("kept in list after a rename") << QStringList{"load", "rename", "finish", "keep"} << "NR NF NT NA AF RL IS CA U IM EX PP SO";
        // Items that work on the sidebar or edit in place, such as New Renamer, Rename… and
        // Delete…, go off while another window is in front; Add Files and Rename stay on.
        QTest::newRow("another window active") << QStringList{"load", "select", "other window"} << "AF RL IS CA R IM EX PP SO AA D RE";
        QTest::newRow("back in the main window") << QStringList{"load", "select", "other window", "main window"} << idle + " RS";
    }

    void enablingFollowsTheState()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, enabled);
        MenuBarFixture f;
        f.open();
        // Declared outside the loop so that it is still open and active when the items are read
        // after the last step.
        QWidget other;
        for (const QString &step : steps) {
            // This branch has to come before the plain "load": naming by content would not stop at
            // a state to look at if all jobs were simply run.
            if (step == QLatin1String("load") && f.model->selectedRenamerID() == QStringLiteral("ai")) {
                // The scan and the preview, and then the naming by content waits.
                makeFiles(f.folder(), {"a.txt", "b.txt"});
                f.model->addFiles({QUrl::fromLocalFile(f.folder())});
                // Jobs are delivered one at a time and counted anew in each round, because a
                // delivered job may queue the next. The loop ends as soon as naming by content is
                // under way.
                for (qsizetype job = 0; job < f.t.runner->jobCount() && !f.model->isAINamingActive(); ++job)
                    f.t.runner->deliver(job);
                QVERIFY(f.model->isAINamingActive());
            } else if (step == QLatin1String("load")) {
                f.load({"a.txt", "b.txt"});
            } else if (step == QLatin1String("load first range")) {
                f.showFirstRange(600);
                QVERIFY(f.model->isBusy());
            } else if (step == QLatin1String("select")) {
                // An exact match, tested before the prefix below. That prefix ends in a space, so
                // "select" alone picks a file and "select ai" picks a renamer.
                f.window->view()->setSelectedRows({f.model->rows().first().id});
            } else if (step.startsWith(QLatin1String("select "))) {
                // Cuts off the seven characters of "select ", so "select same" gives "same";
                // "none" clears the selection.
                const QString id = step.mid(7);
                f.model->selectRenamer(id == QLatin1String("none") ? std::nullopt : std::optional<QString>(id));
            } else if (step == QLatin1String("folder")) {
                f.model->newFolder(QStringLiteral("Photos"));
            } else if (step == QLatin1String("add more")) {
                makeFiles(f.dir.filePath("more"), {"c.txt"});
                f.model->addFiles({QUrl::fromLocalFile(f.dir.filePath("more"))});
                QVERIFY(f.model->isBusy());
            } else if (step == QLatin1String("rename")) {
                // The moving job is left waiting in the runner, which holds the state at
                // "renaming" until a "finish" step runs it.
                f.model->rename();
                QVERIFY(f.model->isRenaming());
            } else if (step == QLatin1String("undo")) {
                // Needs a finished rename before it, so the rows that use it have "rename" and
                // "finish" first.
                f.model->undoLastRename();
                QVERIFY(f.model->isMovingFiles());
            } else if (step == QLatin1String("finish")) {
                f.t.runner->runAll();
            } else if (step == QLatin1String("keep")) {
                f.model->keepFilesInList();
                f.t.runner->runAll();
            } else if (step == QLatin1String("other window")) {
                other.setWindowTitle(QStringLiteral("Help"));
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
            } else if (step == QLatin1String("main window")) {
                f.window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        // Read without opening any menu: the shortcuts go by the same state.
        QStringList wrong;
        // Goes through the whole table and gathers what is wrong, so that one failure message
        // names every item that differs, for instance "R enabled, U disabled".
        for (const auto &[code, path] : checkedItems()) {
            QAction *action = f.item(path);
            QVERIFY(action);
            if (action->isEnabled() != codes(enabled).contains(code))
                wrong.append(code + (action->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled")));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    // Each key does its item's work in the main window, without a menu ever opened, and
    // no key belongs to two actions of the window (it would then do nothing).
    void keysDoTheirItemsWork_data()
    {
        // An effect is either one of the words that the test checks on the model or the window, or
        // else the name under which the fixture counts a request, such as "help".
        QTest::addColumn<QString>("path");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("New Renamer") << "File > New Renamer" << QKeySequence("Ctrl+N") << "renamer added";
        QTest::newRow("New Folder") << "File > New Folder" << QKeySequence("Ctrl+Shift+N") << "folder added";
        QTest::newRow("Add Files") << "File > Add Files\u2026" << QKeySequence("Ctrl+O") << "add files";
        QTest::newRow("Rename") << "File > Rename" << QKeySequence("Ctrl+R") << "renaming";
        QTest::newRow("Duplicate") << "Renamer > Duplicate" << QKeySequence("Ctrl+D") << "renamer added";
        QTest::newRow("Preview pane") << "View > Show Preview Pane" << QKeySequence("Ctrl+Shift+P") << "pane shown";
        QTest::newRow("Help") << "Help > Quorvantile Help" << QKeySequence(Qt::Key_F1) << "help";
        QTest::newRow("Quit") << "File > Quit" << QKeySequence("Ctrl+Q") << "quit";
    }

    void keysDoTheirItemsWork()
    {
        QFETCH(QString, path);
        QFETCH(QKeySequence, key);
        QFETCH(QString, effect);
        MenuBarFixture f;
        f.open();
        f.load({"a.txt"});
        QCOMPARE(f.item(path)->shortcut(), key);

        QHash<QKeySequence, QString> owners;
        // Three sources are joined because an action can be attached to the window without being
        // its child. The same action may therefore turn up twice, which is why an owner with the
        // same text is accepted below.
        const QList<QAction *> actions = f.window->findChildren<QAction *>() + f.commands->findChildren<QAction *>() +
                                         f.window->actions();
        for (QAction *action : actions) {
            // A shortcut limited to its own widget does not compete with the window's keys, and an
            // empty one would make all actions without a key look like rivals.
            if (action->shortcut().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut)
                continue;
            const QString owner = owners.value(action->shortcut());
            QVERIFY2(owner.isEmpty() || owner == action->text(),
                     qPrintable(action->shortcut().toString() + ": " + owner + " and " + action->text()));
            owners.insert(action->shortcut(), action->text());
        }

        // Counted before the key is sent, as the fixture starts with renamers of its own; the
        // check is for exactly one more.
        const qsizetype renamers = f.model->renamers().size();
        const qsizetype folders = f.model->sidebarFolders().size();
        QTest::keySequence(f.window.get(), key);
        // The jobs are not run after the key, so "renaming" can be seen while it lasts. The pane
        // gets time to appear, and words not handled here are looked up among the counted
        // requests.
        if (effect == QLatin1String("renamer added"))
            QCOMPARE(f.model->renamers().size(), renamers + 1);
        else if (effect == QLatin1String("folder added"))
            QCOMPARE(f.model->sidebarFolders().size(), folders + 1);
        else if (effect == QLatin1String("renaming"))
            QVERIFY(f.model->isRenaming());
        else if (effect == QLatin1String("pane shown"))
            QTRY_VERIFY(isOnScreen(f.window->findChild<PreviewPane *>()));
        else if (effect == QLatin1String("quit"))
            QCOMPARE(f.quits, 1);
        else
            QCOMPARE(f.asked.value(effect), 1);
    }

    // Ctrl+R while names are still being computed, right after the list shows or after an
    // undo, waits for them with the calculating card over the list, and renames every
    // file once the last name is known.
    void renameKeyWaitsForTheNames_data()
    {
        QTest::addColumn<bool>("afterUndo");
        QTest::newRow("right after the list shows") << false;
        QTest::newRow("after an undo") << true;
    }

    void renameKeyWaitsForTheNames()
    {
        QFETCH(bool, afterUndo);
        MenuBarFixture f;
        f.open();
        // Only the first part of the 600 names is known after this; the rest waits in the runner,
        // which makes the preview incomplete.
        f.showFirstRange(600);
        if (afterUndo) {
            f.t.runner->runAll();
            f.model->rename();
            f.t.runner->runAll();
            f.model->undoLastRename();
            // The newest job is picked by its index. Running everything instead would also work
            // out all the names, and the incomplete state that this row is about would be gone.
            f.t.runner->deliver(f.t.runner->jobCount() - 1); // the undo; the names follow
            f.t.runner->deliver(f.t.runner->jobCount() - 1); // their first range
            // The undo has put the old names back on disk, so the 600 files counted at the end can
            // only come from the key press below.
            QCOMPARE(QDir(f.folder()).entryList({"x_*"}, QDir::Files), QStringList());
        }
        QVERIFY(f.model->isPreviewIncomplete());
        QVERIFY(f.item(QStringLiteral("File > Rename"))->isEnabled());

        QTest::keySequence(f.window.get(), QKeySequence("Ctrl+R"));
        // The key was accepted but nothing moves yet. The card comes up only after a delay on the
        // fixture's clock, so the clock is advanced before looking for it.
        QVERIFY(!f.model->isRenaming());
        f.t.clock->advance(std::chrono::milliseconds(300));
        auto *overlay = f.window->findChild<LoadOverlay *>();
        QVERIFY(isOnScreen(overlay->card()));
        QCOMPARE(overlay->titleLabel()->text(), QStringLiteral("Calculating names\u2026"));

        // Delivers the remaining names and then the rename that was waiting for them, with no
        // second key press.
        f.t.runner->runAll();
        QVERIFY(f.model->lastResult());
        QCOMPARE(f.model->lastResult()->renamed, 600);
        QCOMPARE(QDir(f.folder()).entryList({"x_*"}, QDir::Files).size(), 600);
    }

    // Ctrl+R pressed in the filter field while names are computed renames, once they are
    // known, the files that the filter shows. Keys that change the filter after it, before
    // the calculating card comes up or while it shows, end that Rename instead: nothing is
    // renamed, the card goes, every letter typed is in the field, and Ctrl+R renames what
    // the filter shows then.
    void filterTypedAfterTheRenameKey_data()
    {
        QTest::addColumn<QString>("keys"); // after Ctrl+R, as a key sequence
        QTest::addColumn<bool>("cardUp");  // the keys come while the card shows
        QTest::addColumn<QString>("text"); // the field's text after them
        // The only row in which the waiting Rename is carried out; in the others a changed filter
        // ends it.
        QTest::newRow("no more keys") << "" << true << "f000";
        QTest::newRow("Escape before the card") << "Escape" << false << "";
        QTest::newRow("Escape with the card") << "Escape" << true << "";
        QTest::newRow("Ctrl+A Backspace before the card") << "Ctrl+A, Backspace" << false << "";
        QTest::newRow("Ctrl+A Backspace with the card") << "Ctrl+A, Backspace" << true << "";
        QTest::newRow("Backspace with the card") << "Backspace" << true << "f00";
        // The letters extend "f000" to "f00012", which shows that neither the waiting Rename nor
        // the card swallows or reorders typed keys.
        QTest::newRow("letters before the card") << "1, 2" << false << "f00012";
        QTest::newRow("letters with the card") << "1, 2" << true << "f00012";
    }

    void filterTypedAfterTheRenameKey()
    {
        QFETCH(QString, keys);
        QFETCH(bool, cardUp);
        QFETCH(QString, text);
        MenuBarFixture f;
        f.open();
        f.showFirstRange(600);
        QVERIFY(f.model->isPreviewIncomplete());
        // Keys are sent to the window and not to a chosen widget, so focus and shortcuts decide
        // who gets them. If the card took the focus, letters would be missing from the field.
        QWindow *window = f.window->windowHandle();
        FilesPane *pane = f.window->findChild<FilesPane *>();
        FilterField *field = pane->filterBar()->field();
        LoadOverlay *overlay = pane->loadOverlay();
        // What lies on top where the card stands, in the middle of the pane.
        const auto cardThere = [&] {
            // Pending events are handled first so that a card just shown or hidden is in its final
            // state. The hit may be a label inside the card, hence the test for its children as
            // well.
            QApplication::processEvents();
            QWidget *top = f.window->childAt(pane->mapTo(f.window.get(), pane->rect().center()));
            return top && (top == overlay->card() || overlay->card()->isAncestorOf(top));
        };
        // Reads the folder anew at each call; a new name starts with "x_", so the list is empty as
        // long as nothing was renamed.
        const auto renamedOnDisk = [&] { return QDir(f.folder()).entryList({"x_*"}, QDir::Files); };
        // The names expected on disk, taken from the rows that the filter leaves and that would
        // change. They are sorted to match the order of the directory listing.
        const auto shownNewNames = [&] {
            QStringList names;
            for (const RenameRow &row : f.model->visibleRows()) {
                if (row.willRename())
                    names.append(row.newName);
            }
            names.sort();
            return names;
        };

        // A real click gives the field the focus as a user would, and the letters that follow
        // depend on it.
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        for (char c : QByteArrayLiteral("f000"))
            QTest::keyClick(window, c);
        QCOMPARE(field->text(), QStringLiteral("f000"));
        QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+R")));
        QVERIFY(!f.model->isRenaming());
        if (cardUp) {
            // The delay before the card lies between the two times used here: after 300 ms it is
            // up, after 100 ms it is not yet.
            f.t.clock->advance(std::chrono::milliseconds(300));
            QVERIFY(cardThere());
        } else {
            f.t.clock->advance(std::chrono::milliseconds(100));
            QVERIFY(!cardThere());
        }
        if (!keys.isEmpty())
            QTest::keySequence(window, QKeySequence(keys));
        // Checked before any job runs, so the keys must have reached the field while the names
        // were still being computed.
        QCOMPARE(field->text(), text);

        if (keys.isEmpty()) {
            f.t.runner->runAll();
            QVERIFY(f.model->lastResult());
            // The filter "f000" leaves f00000.txt to f00099.txt, thus 100 of the 600 files, and
            // the loop below builds their new names: 7 gives x_f00007.txt.
            QCOMPARE(f.model->lastResult()->renamed, 100);
            QStringList expected;
            for (int i = 0; i < 100; ++i)
                expected.append(QStringLiteral("x_f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
            QCOMPARE(renamedOnDisk(), expected);
            return;
        }
        QVERIFY(!cardThere());
        // Goes past the delay for the rows that typed early: 100 ms and these 300 ms would bring
        // up a card that was still due.
        f.t.clock->advance(std::chrono::milliseconds(300));
        QVERIFY(!cardThere());
        // Works out all the names, lets a second pass for anything delayed, and runs what that
        // queued. A Rename that had only been put off would happen here and show in the checks
        // below.
        f.t.runner->runAll();
        f.t.clock->advance(std::chrono::seconds(1));
        f.t.runner->runAll();
        QVERIFY(!cardThere());
        QVERIFY(!f.model->lastResult());
        QCOMPARE(renamedOnDisk(), QStringList());
        QCOMPARE(field->text(), text);

        // The names are known by now, so this press renames without waiting. With an empty filter
        // that is all 600 files; otherwise the count and the names on disk must match what the
        // filter shows.
        QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+R")));
        f.t.runner->runAll();
        QVERIFY(f.model->lastResult());
        QCOMPARE(f.model->lastResult()->renamed, text.isEmpty() ? 600 : f.model->changedCount());
        QCOMPARE(renamedOnDisk(), shownNewNames());
    }

    // A disabled item takes its key and does nothing with it; once the state allows the
    // item, the key works at once.
    void aDisabledItemSwallowsItsKey()
    {
        // The finished rename is shown and not yet dismissed, a state in which both items are
        // disabled, as the "result shown" row of the table has it.
        MenuBarFixture f;
        f.open();
        f.load({"a.txt"});
        f.model->rename();
        f.t.runner->runAll();
        QVERIFY(f.model->lastResult());
        QAction *pane = f.item(QStringLiteral("View > Show Preview Pane"));
        QAction *rename = f.item(QStringLiteral("File > Rename"));
        QSignalSpy paneTriggered(pane, &QAction::triggered);
        QSignalSpy renameTriggered(rename, &QAction::triggered);

        // A focused text field does not get the keys either.
        auto *field = new QLineEdit;
        // The toolbar takes ownership of the field, so it goes with the window.
        f.window->view()->toolBar()->addWidget(field);
        f.window->view()->toolBar()->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keySequence(f.window.get(), QKeySequence("Ctrl+Shift+P"));
        QTest::keySequence(f.window.get(), QKeySequence("Ctrl+R"));
        QCOMPARE(paneTriggered.size(), 0);
        QCOMPARE(renameTriggered.size(), 0);
        QVERIFY(!f.window->view()->showPreviewPane());
        // Beyond the silent actions, nothing may have been queued: a Rename started by another
        // route would leave a job here.
        QCOMPARE(f.t.runner->pendingCount(), 0);
        QVERIFY(field->text().isEmpty());

        // Leaves the result and returns to the list, which enables the preview pane item again.
        // The same key that did nothing above must now work without a menu being opened first.
        f.model->keepFilesInList();
        f.t.runner->runAll();
        QVERIFY(pane->isEnabled());
        QTest::keySequence(f.window.get(), QKeySequence("Ctrl+Shift+P"));
        QCOMPARE(paneTriggered.size(), 1);
        QVERIFY(f.window->view()->showPreviewPane());
        QTRY_VERIFY(isOnScreen(f.window->findChild<PreviewPane *>()));
    }

    // The preview pane item is titled after the setting, whoever changes it.
    void previewPaneTitleFollowsTheSetting()
    {
        MenuBarFixture f;
        f.open();
        f.load({"a.txt"});
        f.window->view()->setShowPreviewPane(true);
        // The lookup goes by the present title, so after the change one path finds the item and
        // the other finds nothing.
        QVERIFY(f.commands->action(QStringLiteral("View > Hide Preview Pane")));
        QVERIFY(!f.commands->action(QStringLiteral("View > Show Preview Pane")));
        f.commands->action(QStringLiteral("View > Hide Preview Pane"))->trigger();
        QVERIFY(!f.window->view()->showPreviewPane());
        QVERIFY(f.commands->action(QStringLiteral("View > Show Preview Pane")));
    }

    // "Move to Folder" offers the locations with the current one checked; choosing it
    // moves nothing, choosing another moves the renamer there. Folder names are shown as
    // they are, "&" included.
    void moveToFolderChoosesTheLocation()
    {
        MenuBarFixture f;
        f.open();
        // The id is kept because the renamer's place is compared by id later, not by the folder's
        // title.
        const QString photos = f.model->newFolder(QStringLiteral("Photos & Music"));
        f.model->newFolder(QStringLiteral("Work"));
        f.model->selectRenamer(QStringLiteral("same"));
        // Taken after the folders are made, since they are part of the layout; only a move could
        // make it differ from here on.
        const RenamerLayout before = f.model->layout();

        QMenu *menu = f.prepared(QStringLiteral("Renamer > Move to Folder"));
        QStringList titles;
        QStringList checked;
        for (QAction *action : menu->actions()) {
            titles.append(action->text());
            if (action->isChecked())
                checked.append(action->text());
        }
        // In a menu text "&&" stands for one visible "&", while a single one would mark a shortcut
        // letter. The path used for the lookup below has the plain name with one "&".
        QCOMPARE(titles, (QStringList{"Top Level", "Photos && Music", "Work"}));
        QCOMPARE(checked, QStringList{"Top Level"});
        QVERIFY(f.commands->action(QStringLiteral("Renamer > Move to Folder > Photos & Music")));

        QSignalSpy layoutChanged(f.model.get(), &RenamePreviewViewModel::layoutChanged);
        // Entry 0 is the top level, where the renamer already is. Neither a signal nor a changed
        // layout may follow, so that an idle choice is not treated as an edit.
        menu->actions().at(0)->trigger();
        QCOMPARE(layoutChanged.size(), 0);
        QCOMPARE(f.model->layout(), before);

        menu->actions().at(1)->trigger();
        QCOMPARE(f.model->folderOfRenamer(QStringLiteral("same")), photos);
        // The menu is prepared again before it is read, as its entries and check marks belong to
        // the moment it opens.
        menu = f.prepared(QStringLiteral("Renamer > Move to Folder"));
        QVERIFY(menu->actions().at(1)->isChecked());

        // Without a selected renamer the submenu is empty (and disabled).
        f.model->selectRenamer(std::nullopt);
        menu = f.prepared(QStringLiteral("Renamer > Move to Folder"));
        QVERIFY(menu->actions().isEmpty());
        QVERIFY(!f.item(QStringLiteral("Renamer > Move to Folder"))->isEnabled());
    }

    // The AI item is there only while a language model answers.
    void newRenamerWithAIFollowsTheModel()
    {
        MenuBarFixture f;
        f.open();
        QAction *item = f.item(QStringLiteral("File > New Renamer with AI\u2026"));
        QVERIFY(item->isVisible());
        // Changing the flag has no effect by itself; the item follows the notification after it.
        // It is hidden and not just disabled, unlike the items of the enabling table.
        f.ai->available = false;
        f.ai->notifyAvailabilityChanged();
        QVERIFY(!item->isVisible());
        f.ai->available = true;
        f.ai->notifyAvailabilityChanged();
        QVERIFY(item->isVisible());
        item->trigger();
        QVERIFY(f.window->view()->showAIAssist());
    }

    // Items that act on the selected renamer or on all renamers, and the Help windows.
    void itemsReachTheirTargets()
    {
        MenuBarFixture f;
        f.open();
        f.model->selectRenamer(QStringLiteral("same"));
        f.item(QStringLiteral("Renamer > Export\u2026"))->trigger();
        f.item(QStringLiteral("File > Export Renamers\u2026"))->trigger();
        f.item(QStringLiteral("File > Import Renamers\u2026"))->trigger();
        for (const QString &path : {"Help > Quorvantile Help", "Help > Feedback & More Apps",
                                    "Help > What's New in Quorvantile", "Help > About Quorvantile"})
            f.item(path)->trigger();
        // The whole table is compared, so a request made twice, or one nobody asked for, fails as
        // surely as a missing one. The first entry shows that the single export carries the
        // selected renamer's id.
        QCOMPARE(f.asked, (QHash<QString, int>{{"export same alone same", 1},
                                               {"export all with folders Quorvantile Renamers", 1},
                                               {"import", 1},
                                               {"help", 1},
                                               {"feedback", 1},
                                               {"what's new", 1},
                                               {"about", 1}}));

        QMenu *addAction = f.prepared(QStringLiteral("Renamer > Add Action"));
        QCOMPARE(addAction->actions().size(), 12);
        QCOMPARE(addAction->actions().at(1)->text(), QStringLiteral("Find && Replace"));
        addAction->actions().at(1)->trigger();
        // The renamer had no actions before, so the count of one also shows that the action went
        // to the selected renamer.
        QCOMPARE(f.model->selectedRenamer()->actions.size(), 1);
        QCOMPARE(f.model->selectedRenamer()->actions.first().type, RenameActionType::replace);

        f.item(QStringLiteral("Renamer > Rename\u2026"))->trigger();
        // This item renames the renamer itself by opening its title for editing, unlike "File >
        // Rename", which renames files.
        QCOMPARE(f.window->view()->inlineEdit(), RenamerView::InlineEdit::renamer(QStringLiteral("same")));
        f.item(QStringLiteral("File > Include Subfolders"))->trigger();
        // The setting is on at the start, so one click turns it off, and the check mark must
        // follow.
        QVERIFY(!f.model->includeSubfolders());
        QVERIFY(!f.item(QStringLiteral("File > Include Subfolders"))->isChecked());
    }

    // Include Subfolders shows what the preferences file holds, also after another window
    // changed it there; the user's click on it is written.
    void includeSubfoldersFollowsThePreferencesFile()
    {
        QTemporaryDir prefs;
        const QString path = prefs.filePath("preferences.plist");
        MenuBarFixture f(std::make_shared<PreferencesStore>(path));
        f.open();
        QMenuBar *bar = f.commands->menuBar();
        QMenu *file = nullptr;
        for (QAction *title : bar->actions()) {
            // The "&" that marks a shortcut letter is taken out before the title is compared.
            if (title->menu() && title->menu()->title().remove(u'&') == QLatin1String("File"))
                file = title->menu();
        }
        QVERIFY(file);
        QAction *item = f.item(QStringLiteral("File > Include Subfolders"));
        // The File menu as the user opens it: a click on its title.
        const auto openFile = [&] {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
            QTRY_VERIFY(QApplication::activePopupWidget() == file);
            // Takes the highlight off the items. The two pictures are compared below, and a
            // highlight in one of them would make them differ even with the same check mark.
            file->setActiveAction(nullptr);
            QApplication::processEvents();
        };
        openFile();
        const QImage checked = file->grab(file->actionGeometry(item)).toImage();
        file->close();

        {
            // A second store on the same file plays the other window. It is flushed so that the
            // change is on disk, where the first store has to notice it by itself.
            PreferencesStore other(path);
            other.setValue("ScanIncludeSubfolders", false);
            other.flush();
        }
        // The change comes through the real file and not through the fixture's clock, so it gets
        // up to 20 seconds of real time.
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->includeSubfolders(), 20000);
        openFile();
        const QImage unchecked = file->grab(file->actionGeometry(item)).toImage();
        if (qEnvironmentVariableIsSet("QV_KEEP_PICTURES")) {
            checked.save(QDir::temp().filePath("include-subfolders-checked.png"));
            unchecked.save(QDir::temp().filePath("include-subfolders-unchecked.png"));
        }
        // Compares what is drawn, not only the item's state: a mark that was set but not painted
        // would pass the check after this one.
        QVERIFY(checked != unchecked);
        QVERIFY(!item->isChecked());

        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item).center());
        QTRY_VERIFY(!file->isVisible());
        QVERIFY(f.model->includeSubfolders());
        QVERIFY(item->isChecked());
        // Written out first, because the store opened next reads the file and not the memory of
        // this one.
        f.model->store()->flush();
        PreferencesStore stored(path);
        QCOMPARE(stored.value("ScanIncludeSubfolders"), QVariant(true));
    }

    // The template item opens the editor's gallery in the application's window.
    void newRenamerFromTemplateShowsTheGallery()
    {
        MenuBarFixture f;
        // Takes the window parts the application uses, as the cast below needs the real gallery
        // and not a substitute.
        f.open(f.parts(), applicationWindowParts());
        f.item(QStringLiteral("File > New Renamer from Template\u2026"))->trigger();
        QVERIFY(f.window->view()->showTemplates());
        QVERIFY(qobject_cast<TemplateGallery *>(f.window->view()->templateGallerySheet()));
        QTRY_VERIFY(f.window->view()->templateGallerySheet()->isVisible());
        // Closing the sheet must also reset the view's flag; otherwise the view would still count
        // the gallery as open.
        f.window->view()->templateGallerySheet()->reject();
        QTRY_VERIFY(!f.window->view()->showTemplates());
    }

    // Without the window's panels their items are disabled, not silent.
    void itemsWithoutTheirPartAreDisabled()
    {
        MenuBarFixture f;
        // An empty set of parts leaves these items with nothing to call, and they have to show it
        // by being disabled.
        f.open(MenuBarParts{});
        for (const QString &path : {"File > Add Files\u2026", "File > Import Renamers\u2026", "File > Export Renamers\u2026",
                                    "Renamer > Export\u2026", "Help > About Quorvantile"})
            QVERIFY2(!f.item(path)->isEnabled(), qPrintable(path));
    }

    // The Edit menu works on the focused text field.
    void editMenuActsOnTheFocusedField()
    {
        MenuBarFixture f;
        f.open();
        auto *field = new QLineEdit(QStringLiteral("Holiday"));
        f.window->view()->toolBar()->addWidget(field);
        f.window->view()->toolBar()->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QMenu *edit = f.item(QStringLiteral("Edit"))->menu();
        // Stands for opening the menu, which is when its items are matched to the focused field.
        // It is repeated after each step whose effect on the enabling is checked.
        emit edit->aboutToShow();
        // Nothing is selected yet, so there is nothing to cut, but the field holds text that can
        // be selected.
        QVERIFY(!f.item(QStringLiteral("Edit > Cut"))->isEnabled());
        QVERIFY(f.item(QStringLiteral("Edit > Select All"))->isEnabled());
        f.item(QStringLiteral("Edit > Select All"))->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("Holiday"));

        emit edit->aboutToShow();
        QVERIFY(f.item(QStringLiteral("Edit > Cut"))->isEnabled());
        f.item(QStringLiteral("Edit > Cut"))->trigger();
        QVERIFY(field->text().isEmpty());
        // The cut text has to be on the clipboard, as Paste below puts it back from there.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Holiday"));
        emit edit->aboutToShow();
        QVERIFY(f.item(QStringLiteral("Edit > Undo"))->isEnabled());
        f.item(QStringLiteral("Edit > Paste"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("Holiday"));
    }
};

// Needs the full widget application, since the tests show windows, move the focus and use the
// clipboard.
QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
