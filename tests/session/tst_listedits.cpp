/*
 * Checks which changes to the working list are accepted or refused as a rename runs, shows its
 * result or has been partly undone, and what the accepted ones do to names, rows and filters.
 * Background jobs wait in the test runner until runAll, so a rename started without it stays under
 * way for as long as a test needs. Most edits are likewise followed by runAll before the rows are
 * compared.
 */
#include "RenameFixture.h"

#include <QSignalSpy>

namespace {

bool listHolds(const RenamePreviewViewModel &model, const QString &name)
{
    return std::any_of(model.session().items.cbegin(), model.session().items.cend(),
                       [&](const FileItem &item) { return item.currentName == name; });
}

// Renames a.txt and b.txt in `list`, then blocks the undo of a.txt with a new file there.
void partlyUndone(LoadedList &c, const QString &list)
{
    c.model->rename();
    c.t.runner->runAll();
    // Has to come after the rename has run: only then is the old name free for the blocking file.
    // The undo can then restore b.txt but not a.txt, hence exactly one failure.
    QVERIFY(writeFile(list + QStringLiteral("/a.txt"), "blocker"));
    c.model->undoLastRename();
    c.t.runner->runAll();
    QCOMPARE(c.model->lastResult()->undoFailures, 1);
    // Clears whatever the undo reported, so that a message seen later comes from the caller's own
    // next step.
    c.model->setStatusMessage(std::nullopt);
}

} // namespace

class TestListEdits : public QObject
{
    Q_OBJECT

private slots:
    void filesHandedOver_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("undoEntries");
        QTest::newRow("idle") << "idle" << QString() << true << 0;
        // The files are refused while the rename runs, but the undo entries are counted after it
        // has finished, hence 1 and not 0.
        QTest::newRow("renaming") << "renaming"
                                  << QStringLiteral("Wait for the current rename to finish, then try again.") << false
                                  << 1;
        QTest::newRow("result shown") << "result" << QString() << true << 1;
        // The entry stays on the stack after a partial undo, since Undo can be retried for the
        // file that was not restored.
        QTest::newRow("undo failures")
            << "undoFailures"
            << QStringLiteral(
                   "Some files weren\u2019t restored yet. Retry Undo or close this rename, then add the files again.")
            << false << 1;
    }

    void filesHandedOver()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        QFETCH(bool, added);
        QFETCH(int, undoEntries);
        LoadedList c;
        makeFilesWithContent(c.path("list"), {"a.txt", "b.txt"});
        makeFiles(c.path("more"), {"c.txt"});
        c.load(c.path("list"));
        if (state == QLatin1String("renaming")) {
            // Without runAll the rename's jobs stay queued, which keeps the controller in the
            // moving state.
            c.model->rename();
        } else if (state == QLatin1String("result")) {
            c.model->rename();
            c.t.runner->runAll();
        } else if (state == QLatin1String("undoFailures")) {
            partlyUndone(c, c.path("list"));
        }

        c.model->addFilesIfAllowed({QUrl::fromLocalFile(c.path("more"))});
        // Read before the runner goes on: a refusal is told at once, and the rename finishing
        // later plays no part in it.
        QCOMPARE(c.model->statusMessage().value_or(QString()), message);
        c.t.runner->runAll();
        QCOMPARE(listHolds(*c.model, "c.txt"), added);
        QCOMPARE(c.model->undoStack().size(), undoEntries);
        if (state == QLatin1String("result")) {
            // The result closed and its list made way for the new files.
            QVERIFY(!c.model->lastResult());
            // Only c.txt is left. Had the new file joined the old list, there would be three
            // items.
            QCOMPARE(c.model->session().items.size(), 1);
        }
    }

    void editsRefusedWhileFilesMoveOrAResultIsShown_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::newRow("renaming") << false;
        QTest::newRow("result shown") << true;
    }

    void editsRefusedWhileFilesMoveOrAResultIsShown()
    {
        QFETCH(bool, finished);
        LoadedList c;
        makeFiles(c.path(), {"a.txt", "b.txt"});
        c.load(c.path());
        const QUuid id = c.model->rows().first().id;
        c.model->rename();
        if (finished)
            c.t.runner->runAll();
        // Taken after the rename was started or finished, so that the comparison covers the edits
        // below and not the rename's own changes.
        const QList<FileItem> before = c.model->session().items;

        // Each edit gets the id of a file that is in the list, so it can only be refused because
        // of the state, not for an unknown id.
        c.model->removeFiles({id});
        c.model->renameRowInline("typed.txt", id);
        c.model->applyListNames({{id, "listed.txt"}});
        c.model->resetNames({id});
        QCOMPARE(c.model->session().items, before);
        // An accepted list of names also filters the rows to the files it names; a refused one
        // must not leave that filter behind.
        QVERIFY(!c.model->filterListIDs());
        QVERIFY(!c.model->rowAndItem(id));
    }

    void editsChangeTheList()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
        c.load(c.path());
        // The ids are collected once, in list order, and serve as fixed handles: 0 gets a typed
        // name, 1 to 3 get names from a list, and 4 is removed.
        QList<QUuid> ids;
        for (const FileItem &item : c.model->session().items)
            ids.append(item.id);
        QCOMPARE(c.model->fileNamesForList().first(), qMakePair(ids.first(), QStringLiteral("a.txt")));

        // A typed name is stored trimmed; blanks only clear it.
        c.model->renameRowInline("  typed.txt \n", ids[0]);
        QCOMPARE(c.model->session().items[0].manualName, QStringLiteral("typed.txt"));
        c.model->renameRowInline("   ", ids[0]);
        QVERIFY(!c.model->session().items[0].manualName);

        // Created after the typed names, so their signals are not counted; applying an empty list
        // must return without any.
        QSignalSpy state(c.model.get(), &RenamePreviewViewModel::stateChanged);
        c.model->applyListNames({});
        QCOMPARE(state.count(), 0);
        c.model->applyListNames({{ids[1], "one.txt"}, {ids[2], "two.txt"}, {ids[3], "three.txt"}});
        c.t.runner->runAll();
        QCOMPARE(c.model->filterListIDs(), (QSet<QUuid>{ids[1], ids[2], ids[3]}));
        QCOMPARE(rowNames(c.model->visibleRows()), (QStringList{"b.txt->one.txt", "c.txt->two.txt", "d.txt->three.txt"}));

        // Reset files fall back to the name the renamer computes, as b.txt to x_b.txt. They stay
        // visible, because the list filter still holds all three ids.
        c.model->resetNames({ids[1], ids[2]});
        c.t.runner->runAll();
        QCOMPARE(rowNames(c.model->visibleRows()), (QStringList{"b.txt->x_b.txt", "c.txt->x_c.txt", "d.txt->three.txt"}));

        c.model->removeFiles({ids[4]});
        c.t.runner->runAll();
        // Counts all rows, not the visible ones: e.txt was already hidden by the list filter, so
        // only the full list shows the drop from 5 to 4.
        QCOMPARE(c.model->rows().size(), 4);
    }

    // The pane's file is found again after a re-sort, when its remembered position misses.
    void rowAndItemAfterResort()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt", "b.txt", "c.txt"});
        c.load(c.path());
        c.model->setSort(FileSortField::name, true);
        c.t.runner->runAll();
        const QUuid id = c.model->visibleRows().first().id;
        // The first lookup finds a.txt at position 0. Sorting the other way then moves it to
        // position 2 and puts c.txt in its place, so the next lookup must go by id.
        QCOMPARE(c.model->rowAndItem(id)->first.oldName, QStringLiteral("a.txt"));

        c.model->setSort(FileSortField::name, false);
        c.t.runner->runAll();
        QCOMPARE(c.model->visibleRows().last().id, id);
        const auto found = c.model->rowAndItem(id);
        QCOMPARE(found->first.oldName, QStringLiteral("a.txt"));
        QCOMPARE(found->second.id, id);
        // An id that is not in the list and no id at all both give an empty result.
        QVERIFY(!c.model->rowAndItem(QUuid::createUuid()));
        QVERIFY(!c.model->rowAndItem(std::nullopt));
    }
};

QTEST_GUILESS_MAIN(TestListEdits)
#include "tst_listedits.moc"
