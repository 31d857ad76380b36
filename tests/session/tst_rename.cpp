/*
 * Drives the rename controller over real files and checks both its state and what is left on disk.
 * Jobs wait in a test runner, so a request such as rename or undo only sets state and queues work;
 * runAll then carries it out, and the checks between the two see the controller in mid-flight. The
 * guard is taken with the request and must be free once the moves are done. A batch then leaves a
 * result and an undo entry, which later calls reveal, keep, close or take back.
 */
#include "RenameFixture.h"

#include <QSignalSpy>

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, to fill the rows that QFETCH reads. Each test builds its own list, so none depends on
// another having run.
class TestRename : public QObject
{
    Q_OBJECT

private slots:
    void onlyVisibleRowsAreRenamed()
    {
        LoadedList c;
        // Each file's content is its own first name. As tree() lists files as name=content,
        // "x_a1.txt=a1.txt" proves not just that the name exists but which file ended up there.
        makeFilesWithContent(c.path(), {"a1.txt", "a2.txt", "a3.txt", "b1.txt", "b2.txt"});
        c.load(c.path());
        c.model->setFilterText("a");
        // The filter must be in force before the rows are counted, so the test clock is moved on
        // and the queue is run first. Of the five names only the three with an "a" stay visible.
        c.t.clock->advance(std::chrono::seconds(1));
        c.t.runner->runAll();
        QCOMPARE(c.model->visibleRows().size(), 3);

        c.model->rename();
        // Nothing has moved yet: these states must hold from the request on, so that no second
        // batch or undo can start between the call and the job.
        QVERIFY(c.model->isRenaming());
        QVERIFY(c.model->isBusy());
        QVERIFY(c.t.guard->isHeld());
        QVERIFY(!c.model->canUndo());
        c.t.runner->runAll();

        QVERIFY(!c.model->isRenaming());
        QVERIFY(!c.t.guard->isHeld());
        // The two rows hidden by the filter keep their names, and their content shows that they
        // were not touched.
        QCOMPARE(tree(c.path()), (QStringList{"b1.txt=b1.txt", "b2.txt=b2.txt", "x_a1.txt=a1.txt", "x_a2.txt=a2.txt",
                                              "x_a3.txt=a3.txt"}));
        QCOMPARE(c.model->lastResult()->renamed, 3);
        QCOMPARE(c.model->lastResult()->failed, 0);
        QCOMPARE(c.model->undoStack().size(), 1);
        QVERIFY(c.model->canUndo());
        // The sink is called once for the whole batch, with the same moves in the same order as
        // the result reports.
        QCOMPARE(c.t.moved->calls, QList<FileMoves>{c.model->lastResult()->operations});
        // The result screen stands in for the list until it is closed.
        c.model->rename();
        // An empty queue shows that the second call started nothing, not even a folder check.
        QCOMPARE(c.t.runner->pendingCount(), 0);
    }

    void unchangedNamesRenameNothing()
    {
        // With no actions each new name equals the old one, so the batch has no moves to make.
        LoadedList c(QList<RenameAction>{});
        auto backend = std::make_unique<ScriptedBackend>();
        // The log is fetched before the backend is moved away, since the unique_ptr is null
        // afterwards. It lets the test see later that the backend was never asked about a folder.
        const auto log = backend->log;
        useFolderCheck(c, std::move(backend));
        makeFilesWithContent(c.path(), {"a.txt", "b.txt"});
        c.load(c.path());

        c.model->rename();
        c.t.runner->runAll();
        QVERIFY(log->isEmpty());
        QCOMPARE(c.model->statusMessage(), QStringLiteral("Nothing to rename: the new names match the old ones."));
        // Finding nothing to do is no batch: no result to show, no entry to undo and no call to
        // the sink.
        QVERIFY(!c.model->lastResult());
        QVERIFY(c.model->undoStack().isEmpty());
        QVERIFY(c.t.moved->calls.isEmpty());
        QVERIFY(!c.t.guard->isHeld());
        QCOMPARE(tree(c.path()), (QStringList{"a.txt=a.txt", "b.txt=b.txt"}));
    }

    // The row, the counts and the batch follow one rule, the engine's: names are exact text.
    // A folder handed in with a trailing or doubled slash or a "." lists the same files, which
    // an unchanged list then leaves alone; a composed name typed for a decomposed file is a
    // change (two names on Linux), shown, counted and made.
    void rowsCountsAndBatchAgree_data()
    {
        QTest::addColumn<QString>("spelling"); // appended to the folder's path as it is added
        QTest::addColumn<QString>("typed");    // a name typed for the file, if any
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("after");
        // The first name ends its stem with an "e" and a combining accent, the second with one
        // accented letter. They look alike, but as exact text they differ: nine code units against
        // eight.
        const QString nfd = QStringLiteral("Cafe\u0301.txt");
        const QString nfc = QStringLiteral("Caf\u00e9.txt");
        QTest::newRow("plain folder") << "" << "" << 0 << nfd + u'=' + nfd;
        QTest::newRow("trailing slash") << "/" << "" << 0 << nfd + u'=' + nfd;
        QTest::newRow("doubled slash") << "//" << "" << 0 << nfd + u'=' + nfd;
        QTest::newRow("dot component") << "/./" << "" << 0 << nfd + u'=' + nfd;
        // After the rename the name is the composed one, while the content still holds the
        // decomposed name that the file was made with.
        QTest::newRow("composed name typed") << "" << nfc << 1 << nfc + u'=' + nfd;
    }

    void rowsCountsAndBatchAgree()
    {
        QFETCH(QString, spelling);
        QFETCH(QString, typed);
        QFETCH(int, changed);
        QFETCH(QString, after);
        LoadedList c(QList<RenameAction>{});
        const QString folder = c.path("dir");
        makeFilesWithContent(folder, {QStringLiteral("Cafe\u0301.txt")});
        c.load(folder + spelling);
        QCOMPARE(c.model->rows().size(), 1);
        // Read before the rename, so that the last check sees the path as it was listed. For "//"
        // or "/./" added to the folder, it must still come out as the plain folder, one slash and
        // the name.
        const QString path = c.model->rows().first().path();
        if (!typed.isEmpty()) {
            c.model->renameRowInline(typed, c.model->rows().first().id);
            // The typed name reaches the row's preview through the queue, so the checks below need
            // this run.
            c.t.runner->runAll();
        }
        // The row's own flag and the total count are asked separately and must agree: 0 goes with
        // a row that stays, 1 with a row that will be renamed.
        QCOMPARE(c.model->rows().first().willRename(), changed > 0);
        QCOMPARE(c.model->changedCount(), changed);

        c.model->rename();
        c.t.runner->runAll();
        if (changed == 0) {
            QCOMPARE(c.model->statusMessage(), QStringLiteral("Nothing to rename: the new names match the old ones."));
            QVERIFY(c.model->undoStack().isEmpty());
        } else {
            QCOMPARE(c.model->lastResult()->renamed, changed);
            QCOMPARE(c.model->undoStack().size(), 1);
        }
        QCOMPARE(tree(folder), QStringList{after});
        QCOMPARE(path, folder + QStringLiteral("/Cafe\u0301.txt"));
    }

    // Ten files, three of them in a folder that cannot be written: the seven others are
    // renamed and the three become failures with the folder's reason.
    void unwritableFolderBecomesFailures_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("read-only mount") << "readOnly";
        QTest::newRow("blocked by the system") << "blocked";
    }

    void unwritableFolderBecomesFailures()
    {
        QFETCH(QString, obstacle);
        LoadedList c;
        // The folder lies inside the one that is loaded, so its files come into the list together
        // with the seven others.
        const QString locked = c.path("locked");
        auto backend = std::make_unique<ScriptedBackend>();
        bool mounted = false;
        if (obstacle == QLatin1String("readOnly")) {
            QDir().mkdir(locked);
            // The mount comes before the files, which it would otherwise hide, and the folder
            // turns read-only only after they are written. The two steps can't be joined.
            if (!runProgram("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", locked}))
                QSKIP("cannot mount a tmpfs here (needs root)");
            mounted = true;
            makeFilesWithContent(locked, {"l1.txt", "l2.txt", "l3.txt"});
            QVERIFY(runProgram("mount", {"-o", "remount,ro", locked}));
        } else {
            makeFilesWithContent(locked, {"l1.txt", "l2.txt", "l3.txt"});
            // Errors are keyed by the folder's name, not its path. EPERM must come out as the
            // blocked obstacle, whose message is expected below.
            backend->errors.insert("locked", EPERM);
        }
        // A failed QCOMPARE returns from the function, so unmounting is left to a scope guard.
        // Being declared after c, it runs before c is destroyed.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                runProgram("umount", {locked});
        });
        useFolderCheck(c, std::move(backend));
        makeFilesWithContent(c.path(), numberedNames(7));
        c.load(c.path());
        QCOMPARE(c.model->rows().size(), 10);

        c.model->rename();
        c.t.runner->runAll();
        // The expected text comes from the function that words obstacles, so this test pins which
        // obstacle is reported and for which folder, not the wording.
        const QString reason = FolderAccessManager::obstacleMessage(
            locked, obstacle == QLatin1String("readOnly") ? FolderAccessManager::Obstacle::readOnly
                                                          : FolderAccessManager::Obstacle::blocked);
        const RenameResultSummary &result = *c.model->lastResult();
        QCOMPARE(result.renamed, 7);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.firstError, reason);
        QStringList failures;
        // Each failure carries its own folder and reason, while firstError holds only one for the
        // whole batch.
        for (const auto &failure : result.failures) {
            QCOMPARE(failure.folder, locked);
            QCOMPARE(failure.reason, reason);
            failures.append(failure.name);
        }
        // The order of the failures is not part of what is checked, so the names are sorted first.
        failures.sort();
        QCOMPARE(failures, (QStringList{"l1.txt", "l2.txt", "l3.txt"}));
        QCOMPARE(tree(locked), (QStringList{"l1.txt=l1.txt", "l2.txt=l2.txt", "l3.txt=l3.txt"}));
        // The numbering starts at zero, so this is the last of the seven names.
        QVERIFY(QFile::exists(c.path("x_f00006.txt")));
    }

    // When nothing is left to rename the user gets a message and no file moves.
    void refusedWithMessage_data()
    {
        QTest::addColumn<bool>("declined");
        QTest::addColumn<QString>("message");
        // Five folders are blocked, yet the message has a line for three of them, d1 to d3 in
        // order of name, and then the closing sentence.
        QTest::newRow("five blocked folders")
            << false
            << QStringLiteral("The system didn\u2019t let Quorvantile change the folder \u201cd1\u201d.\n"
                              "The system didn\u2019t let Quorvantile change the folder \u201cd2\u201d.\n"
                              "The system didn\u2019t let Quorvantile change the folder \u201cd3\u201d.\n"
                              "No files were changed.");
        QTest::newRow("access declined")
            << true << QStringLiteral("Renaming needs access to the files\u2019 folder. No files were changed.");
    }

    void refusedWithMessage()
    {
        QFETCH(bool, declined);
        QFETCH(QString, message);
        LoadedList c;
        auto backend = std::make_unique<ScriptedBackend>();
        // The folders are made out of order, so the sorted names in the expected message can't
        // come from the order of creation.
        for (const QString &folder : QStringList{"d5", "d3", "d1", "d4", "d2"}) {
            makeFilesWithContent(c.path(folder), {folder + ".txt"});
            backend->errors.insert(folder, EACCES);
            // A declined folder has the error as well. The message for declined access must win
            // over the ones that name folders.
            if (declined)
                backend->cancelled.insert(folder);
        }
        useFolderCheck(c, std::move(backend));
        c.load(c.path());
        // The spy has to exist before the call, as the first change of the flag is emitted during
        // rename() or the run that follows.
        QSignalSpy renaming(c.model.get(), &RenamePreviewViewModel::isRenamingChanged);

        c.model->rename();
        c.t.runner->runAll(); // the check runs with the batch, off the window thread
        QCOMPARE(c.model->statusMessage(), message);
        QVERIFY(!c.model->isRenaming());
        QCOMPARE(renaming.count(), 2); // on for the check, off again
        QVERIFY(c.model->undoStack().isEmpty());
        // A refusal leaves no result, so the list stays in view and there is nothing to undo.
        QVERIFY(!c.model->lastResult());
        QVERIFY(QFile::exists(c.path("d1/d1.txt")));
    }

    // Moves must go from the deepest path up. If "top" became "x_top" first, the path
    // "top/A/b.txt" would no longer exist when its own turn came. Each destination therefore still
    // names the old parent folders: b.txt goes to "top/A/x_b.txt" and reaches "x_top/x_A" only
    // through the two folder moves.
    void contentsMoveBeforeTheirFolder()
    {
        LoadedList c;
        makeFilesWithContent(c.path("top/A"), {"b.txt"});
        // The folder handed in is listed too.
        c.model->addURLs({QUrl::fromLocalFile(c.path("top"))}, true, false, true);
        c.t.runner->runAll();
        // The rows are "top", "A" and "b.txt"; folders count as renamed items like files, hence
        // the three below.
        QCOMPARE(c.model->rows().size(), 3);

        c.model->rename();
        c.t.runner->runAll();
        QCOMPARE(c.model->lastResult()->renamed, 3);
        QCOMPARE(c.model->lastResult()->operations, (FileMoves{{c.path("top/A/b.txt"), c.path("top/A/x_b.txt")},
                                                              {c.path("top/A"), c.path("top/x_A")},
                                                              {c.path("top"), c.path("x_top")}}));
        QCOMPARE(tree(c.path()), (QStringList{"x_top/", "x_top/x_A/", "x_top/x_A/x_b.txt=b.txt"}));
    }

    // A swap goes through temporary names: four moves, two files, and undo restores both.
    void swapAndItsUndo()
    {
        LoadedList c(QList<RenameAction>{});
        makeFilesWithContent(c.path(), {"a.txt", "b.txt"});
        c.load(c.path());
        c.model->renameRowInline("b.txt", rowNamed(*c.model, "a.txt").id);
        // rowNamed looks a row up by its old name, so "b.txt" finds the second row even though the
        // first may already show that as its new name.
        c.model->renameRowInline("a.txt", rowNamed(*c.model, "b.txt").id);
        c.t.runner->runAll();
        QCOMPARE(rowNames(c.model->rows()), (QStringList{"a.txt->b.txt", "b.txt->a.txt"}));

        c.model->rename();
        c.t.runner->runAll();
        QCOMPARE(tree(c.path()), (QStringList{"a.txt=b.txt", "b.txt=a.txt"}));
        // The entry is copied, because the undo below empties the stack it comes from.
        const FileMoves entry = c.model->undoStack().last();
        // Neither file can go straight to its new name while the other has it. Each takes two
        // steps, old name to temporary and temporary to final, so the entry has four moves, but
        // only two count as files and only two destinations as final.
        QCOMPARE(entry.size(), 4);
        QCOMPARE(RenamePreviewViewModel::movedFileCount(entry), 2);
        QStringList finals = RenamePreviewViewModel::finalDestinations(entry);
        finals.sort();
        QCOMPARE(finals, (QStringList{c.path("a.txt"), c.path("b.txt")}));

        c.model->undoLastRename();
        // The entry can't be undone a second time while its undo is still under way, and the guard
        // is held just as for a batch.
        QVERIFY(!c.model->canUndo());
        QVERIFY(c.t.guard->isHeld());
        c.t.runner->runAll();
        QVERIFY(!c.t.guard->isHeld());
        QCOMPARE(tree(c.path()), (QStringList{"a.txt=a.txt", "b.txt=b.txt"}));
        QVERIFY(c.model->undoStack().isEmpty());
        QVERIFY(!c.model->lastResult());
        // The file preview follows the undo's own moves: the batch's, reversed and exchanged.
        FileMoves undone;
        // Order matters as much as direction: a file's step to its final name must be taken back
        // before its step to the temporary one. Moves 1, 2, 3, 4 become 4, 3, 2, 1 with both ends
        // exchanged.
        for (auto it = entry.crbegin(); it != entry.crend(); ++it)
            undone.append({it->to, it->from});
        QCOMPARE(c.t.moved->calls.last(), undone);
    }

    void waitingActionsRunBeforeTheResult()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt"});
        c.load(c.path());
        c.model->rename();
        QList<bool> sawResult;
        // Registered while the batch is pending, the action must wait. It notes whether a result
        // is there at the moment it runs.
        c.model->whenFilesStopMoving([&] { sawResult.append(c.model->lastResult().has_value()); });
        QVERIFY(sawResult.isEmpty());
        c.t.runner->runAll();
        // One entry means it ran once, and false means that it ran before the result was set. An
        // action that relied on lastResult() here would find none.
        QCOMPARE(sawResult, QList<bool>{false});
        QVERIFY(c.model->lastResult());
    }

    // The application hands in its preview window's sink after start-up: the moves of
    // later batches and undos go there.
    void movesReachASinkHandedInLater()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt"});
        c.load(c.path());
        const auto preview = std::make_shared<RecordingMovedFiles>();
        // The new sink takes the place of the one given at construction, which must therefore
        // receive nothing, as the last check shows.
        c.model->setMovedFilesSink(preview);
        c.model->rename();
        c.t.runner->runAll();
        c.model->undoLastRename();
        c.t.runner->runAll();
        const FileMove move{c.path("a.txt"), c.path("x_a.txt")};
        // Two calls are expected: the batch's move first, then the same move with its ends
        // exchanged for the undo.
        QCOMPARE(preview->calls, (QList<FileMoves>{{move}, {{move.to, move.from}}}));
        QVERIFY(c.t.moved->calls.isEmpty());
    }

    // A controller that goes while a batch or an undo moves files: the files finish
    // moving, and the guard is released when they have.
    void controllerGoesWhileFilesMove_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("batch") << false;
        QTest::newRow("undo") << true;
    }

    void controllerGoesWhileFilesMove()
    {
        QFETCH(bool, undo);
        LoadedList c;
        makeFilesWithContent(c.path(), {"a.txt", "b.txt"});
        c.load(c.path());
        c.model->rename();
        // For the undo row the batch is finished first, so that the pending job is the undo. In
        // both rows exactly one kind of move is waiting when the controller goes.
        if (undo) {
            c.t.runner->runAll();
            c.model->undoLastRename();
        }
        QVERIFY(c.model->isMovingFiles());
        QVERIFY(c.t.guard->isHeld());
        // The queued job outlives the controller here. It must own what it needs, the guard's hold
        // included, and must not reach back into the destroyed object.
        c.model.reset();
        QVERIFY(c.t.guard->isHeld());
        c.t.runner->runAll();
        QVERIFY(!c.t.guard->isHeld());
        QCOMPARE(tree(c.path()), undo ? (QStringList{"a.txt=a.txt", "b.txt=b.txt"})
                                      : (QStringList{"x_a.txt=a.txt", "x_b.txt=b.txt"}));
    }

    void revealShowsFirstFiftyFinalNames()
    {
        LoadedList c;
        // Without a result there are no new names to show, so the call does nothing.
        c.model->revealInFileManager();
        QVERIFY(c.t.revealer->calls.isEmpty());
        // The two named files and 118 numbered ones make the 120 that the result must count.
        makeFiles(c.path(), QStringList{"a.txt", "b.txt"} + numberedNames(118));
        c.load(c.path());
        // The swap brings temporary names into the operations, which then outnumber the files.
        // Taking the first fifty operations instead of the first fifty final destinations could
        // reveal a name that no longer exists.
        c.model->renameRowInline("b.txt", rowNamed(*c.model, "a.txt").id);
        c.model->renameRowInline("a.txt", rowNamed(*c.model, "b.txt").id);
        c.t.runner->runAll();
        c.model->rename();
        c.t.runner->runAll();
        QCOMPARE(c.model->lastResult()->renamed, 120);
        QVERIFY(c.model->lastResult()->operations.size() > 120);

        c.model->revealInFileManager();
        QCOMPARE(c.t.revealer->calls.size(), 1);
        const QStringList shown = c.t.revealer->calls.first();
        QCOMPARE(shown, RenamePreviewViewModel::finalDestinations(c.model->lastResult()->operations).mid(0, 50));
        // A path holding "(renaming" would be one of the temporary names, which exist only during
        // the batch.
        for (const QString &path : shown)
            QVERIFY2(QFile::exists(path) && !path.contains("(renaming"), qPrintable(path));
    }

    // Keep Files in List shows the files under their new names with no renamer; the undo
    // then follows them back and selects the renamer again.
    void keepFilesInListThenUndo()
    {
        LoadedList c;
        makeFilesWithContent(c.path(), {"a.txt", "b.txt"});
        c.load(c.path());
        c.model->rename();
        c.t.runner->runAll();

        c.model->keepFilesInList();
        c.t.runner->runAll();
        QVERIFY(!c.model->lastResult());
        // Had the renamer stayed selected, the preview would add the prefix again to names that
        // already have it. It is remembered as just used instead, for the undo to select again.
        QVERIFY(!c.model->selectedRenamerID());
        QCOMPARE(c.model->renamerJustUsed()->id, QStringLiteral("r"));
        QCOMPARE(rowNames(c.model->rows()), (QStringList{"x_a.txt->x_a.txt", "x_b.txt->x_b.txt"}));

        c.model->undoLastRename();
        c.t.runner->runAll();
        QCOMPARE(tree(c.path()), (QStringList{"a.txt=a.txt", "b.txt=b.txt"}));
        QCOMPARE(c.model->selectedRenamerID(), QStringLiteral("r"));
        QVERIFY(!c.model->renamerJustUsed());
        // The same preview as before the batch: old names on the left, prefixed ones on the right.
        QCOMPARE(rowNames(c.model->rows()), (QStringList{"a.txt->x_a.txt", "b.txt->x_b.txt"}));
        QCOMPARE(c.model->session().items.first().path(), c.path("a.txt"));
    }

    // Closing drops the result, the list and the undo history together, but leaves the files under
    // their new names. Keeping the files in the list, by contrast, leaves the undo available.
    void doneEmptiesListAndHistory()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt"});
        c.load(c.path());
        c.model->rename();
        c.t.runner->runAll();
        c.model->closeRename();
        QVERIFY(!c.model->lastResult());
        QVERIFY(c.model->session().items.isEmpty());
        QVERIFY(!c.model->canUndo());
        QVERIFY(QFile::exists(c.path("x_a.txt")));
    }

    // A scan started before an undo would list files at paths that the undo hands to
    // others, so undo waits for it, and canUndo says so.
    void noUndoWhileScanning()
    {
        LoadedList c;
        makeFiles(c.path("one"), {"a.txt"});
        makeFiles(c.path("two"), {"b.txt"});
        // Only the first folder is loaded; the second is left for the scan that gets in the way of
        // the undo.
        c.load(c.path("one"));
        c.model->rename();
        c.t.runner->runAll();
        c.model->keepFilesInList();
        c.t.runner->runAll();
        QVERIFY(c.model->canUndo());

        // The spy starts after the batch, so it counts just the two changes caused by the scan:
        // undo turned off, then on again.
        QSignalSpy undoChanged(c.model.get(), &RenamePreviewViewModel::undoStackChanged);
        c.add(c.path("two"));
        QVERIFY(!c.model->canUndo());
        QCOMPARE(undoChanged.count(), 1);
        // The count of jobs before the call is compared with the count after it, to show that a
        // refused undo queues nothing.
        const qsizetype jobs = c.t.runner->jobCount();
        c.model->undoLastRename();
        QCOMPARE(c.t.runner->jobCount(), jobs);

        // Jobs are delivered one by one to stop between the scan and the update of the list. Undo
        // must stay off in that gap too, since the files found are not in the list yet.
        c.t.runner->deliver(c.lastJob()); // the scan
        QVERIFY(!c.model->canUndo());
        c.t.runner->deliver(c.lastJob()); // its files join the list
        QVERIFY(c.model->canUndo());
        QCOMPARE(undoChanged.count(), 2);
        // The remaining work is drained first, so that the undo starts from a settled list.
        c.t.runner->runAll();
        c.model->undoLastRename();
        c.t.runner->runAll();
        // makeFiles leaves the files empty, so nothing follows the equals sign. The folder scanned
        // later is unchanged.
        QCOMPARE(tree(c.path()), (QStringList{"one/", "one/a.txt=", "two/", "two/b.txt="}));
    }
};

// No test needs a window, so a main without a GUI application is enough. The moc include below is
// required because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestRename)
#include "tst_rename.moc"
