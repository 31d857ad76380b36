#include "LoadedListFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void setModified(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

QStringList oldNames(const QList<RenameRow> &rows)
{
    QStringList names;
    for (const RenameRow &row : rows)
        names.append(row.oldName);
    return names;
}

// Runs whatever is still under way, then expects the list to hold `count` files with their
// names, and the controller idle.
void expectListOnceSettled(LoadedList &c, qsizetype count)
{
    c.t.runner->runAll();
    QCOMPARE(c.model->session().items.size(), count);
    QCOMPARE(c.model->rows().size(), count);
    QCOMPARE(c.knownNames(), count);
    QVERIFY(!c.model->loadStatus());
    QVERIFY(!c.model->isBusy());
}

bool showsCalculating(const RenamePreviewViewModel &model)
{
    return model.loadStatus() && model.loadStatus()->kind == RenamePreviewViewModel::LoadStatus::Kind::calculating;
}

// 300 text files "f00000.txt" … and 300 others "g00000.md" …, under a renamer that numbers
// them ("001_f00000.txt"), shown with the names of the first range only.
struct NumberedList : LoadedList
{
    NumberedList() : LoadedList({RenameAction::makeAction(RenameActionType::sequence)})
    {
        makeFiles(path(), numberedNames(300));
        QStringList others;
        for (int i = 0; i < 300; ++i)
            others.append(QStringLiteral("g%1.md").arg(i, 5, 10, QLatin1Char('0')));
        makeFiles(path(), others);
    }

    void showFirstRange()
    {
        add(path());
        t.runner->deliver(0); // the scan
        t.runner->deliver(1); // the files join the list
        t.runner->deliver(lastJob()); // the first range brings the rows
        QCOMPARE(knownNames(), 250);
    }

    // Runs whatever is under way and whatever it starts, timers included.
    void settle()
    {
        t.runner->runAll();
        t.clock->advance(std::chrono::seconds(1));
        t.runner->runAll();
    }

    // The files the Rename gave a new name ("001_f00000.txt"), sorted.
    QStringList renamedOnDisk() const
    {
        QStringList names = QDir(path()).entryList(QDir::Files);
        names.removeIf([](const QString &name) { return !name.contains(u'_'); });
        names.sort();
        return names;
    }

    // The new names of the rows shown that change, sorted.
    QStringList shownNewNames() const
    {
        QStringList names;
        for (const RenameRow &row : model->visibleRows()) {
            if (row.willRename())
                names.append(row.newName);
        }
        names.sort();
        return names;
    }
};

} // namespace

using namespace std::chrono_literals;
using LoadStatus = RenamePreviewViewModel::LoadStatus;

class TestPreviewPipeline : public QObject
{
    Q_OBJECT

private slots:
    // Names range by range: 250 first, then an eighth of the list but never fewer than 250.
    // The first range's job brings the whole list, its other rows placeholders.
    void chunkRanges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qsizetype>>("ends");
        QList<qsizetype> ends2008;
        for (qsizetype end = 250; end < 2008; end += 251)
            ends2008.append(end);
        ends2008.append(2008);
        QTest::newRow("100") << 100 << QList<qsizetype>{100};
        QTest::newRow("251") << 251 << QList<qsizetype>{250, 251};
        QTest::newRow("1000") << 1000 << QList<qsizetype>{250, 500, 750, 1000};
        QTest::newRow("2008") << 2008 << ends2008;
        QTest::newRow("10000") << 10000
                               << QList<qsizetype>{250, 1500, 2750, 4000, 5250, 6500, 7750, 9000, 10000};
    }

    void chunkRanges()
    {
        QFETCH(int, count);
        QFETCH(QList<qsizetype>, ends);
        LoadedList c;
        makeFiles(c.path(), numberedNames(count));
        c.add(c.path());
        c.t.runner->deliver(0); // the scan
        c.t.runner->deliver(1); // the files join the list
        QCOMPARE(c.model->session().items.size(), count);
        QVERIFY(c.model->rows().isEmpty());
        QVERIFY(c.model->isBusy());

        QList<qsizetype> seen;
        while (c.model->isPreviewIncomplete()) {
            const qsizetype jobs = c.t.runner->jobCount();
            c.t.runner->deliver(c.lastJob());
            QVERIFY(c.t.runner->jobCount() <= jobs + 1); // one range at a time
            QCOMPARE(c.model->rows().size(), count);
            seen.append(c.knownNames());
        }
        QCOMPARE(seen, ends);
        QCOMPARE(c.t.runner->pendingCount(), 0);
        QVERIFY(!c.model->isBusy());
        QCOMPARE(c.model->rows().first().newName, QStringLiteral("x_f00000.txt"));
        QCOMPARE(c.model->rows().last().newName, QStringLiteral("x_") + numberedNames(count).last());
    }

    // A pattern that runs out of time on the first name counts as failed for the rest of
    // that preview, in the later ranges too (here the second range of 250); the next
    // computation tries it again.
    void runawayPatternFailsOncePerPreview()
    {
        RenameAction runaway = RenameAction::makeAction(RenameActionType::replace);
        runaway.find = QStringLiteral("(a+)+$");
        runaway.replace = QStringLiteral("x");
        runaway.isRegEx = true;
        runaway.applyToSelection = 0;
        LoadedList c({runaway});
        QStringList names{QString(40, u'a') + QStringLiteral("!.txt")};
        for (int i = 0; i < 300; ++i)
            names.append(QStringLiteral("b%1a.txt").arg(i, 3, 10, QLatin1Char('0')));
        makeFiles(c.path(), names);
        c.load(c.path());
        QCOMPARE(c.model->rows().size(), 301);
        QCOMPARE(c.model->rows().first().oldName, names.first());
        QVERIFY(!c.model->isPreviewIncomplete());
        QCOMPARE(c.model->changedCount(), 0);
        QCOMPARE(c.model->rows().last().newName, QStringLiteral("b299a.txt"));

        c.model->removeFiles({c.model->rows().first().id});
        c.t.runner->runAll();
        QCOMPARE(c.model->changedCount(), 300);
        QCOMPARE(c.model->rows().last().newName, QStringLiteral("b299x.txt"));
    }

    // Two recomputations in flight, completed newest first: the older one's progress and
    // result change nothing.
    void olderResultsAreDropped()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt", "b.txt", "c.txt"});
        c.load(c.path());
        QSignalSpy sortSpy(c.model.get(), &RenamePreviewViewModel::sortChanged);
        c.model->setSort(FileSortField::newName, true);
        QCOMPARE(sortSpy.count(), 1);
        const qsizetype a = c.lastJob();
        c.model->setSort(FileSortField::newName, false);
        const qsizetype b = c.lastJob();
        QVERIFY(a != b);

        c.t.runner->deliver(b);
        QStringList order;
        for (const RenameRow &row : c.model->rows())
            order.append(row.oldName);
        QCOMPARE(order, (QStringList{"c.txt", "b.txt", "a.txt"}));
        QVERIFY(!c.model->loadStatus());

        QSignalSpy state(c.model.get(), &RenamePreviewViewModel::stateChanged);
        c.t.runner->runJob(a); // reports progress
        c.t.runner->deliver(a);
        c.t.clock->advance(1s);
        QCOMPARE(state.count(), 0);
        QCOMPARE(c.model->rows().first().oldName, QStringLiteral("c.txt"));
        QVERIFY(!c.model->isBusy());
    }

    // Sorting by new name computes everything in one job, over two phases, and numbers
    // the files in new-name order.
    void sortByNewNameNumbersInNewNameOrder()
    {
        RenameAction replace = RenameAction::makeAction(RenameActionType::replace);
        replace.find = QStringLiteral("a");
        replace.replace = QStringLiteral("z");
        LoadedList c({replace, customFormat({FormatToken::metadata("File Name"), FormatToken::literal("-"),
                                             FormatToken::metadata("Sequence")})});
        makeFiles(c.path(), {"a.txt", "b.txt", "c.txt"});
        c.load(c.path());

        const qsizetype jobs = c.t.runner->jobCount();
        c.model->setSort(FileSortField::newName, true);
        QCOMPARE(c.t.runner->jobCount(), jobs + 1);
        QCOMPARE(c.knownNames(), 3); // the old rows stay until the result
        c.t.clock->advance(300ms);
        QCOMPARE(c.model->loadStatus(), (LoadStatus{LoadStatus::Kind::calculating, 0, 6, 3}));

        c.t.runner->deliver(c.lastJob());
        QStringList names;
        for (const RenameRow &row : c.model->rows())
            names.append(row.oldName + u'>' + row.newName);
        QCOMPARE(names, (QStringList{"b.txt>b-001.txt", "c.txt>c-002.txt", "a.txt>z-003.txt"}));
        QVERIFY(!c.model->loadStatus());
        QCOMPARE(c.t.runner->pendingCount(), 0);
    }

    // A Rename with a pending edit recomputes first and then waits for the last range;
    // when a row got a collision number it waits for the replan of the whole list too.
    void waitingRenameStartsWhenNamesAreKnown_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::newRow("distinct names") << false;
        QTest::newRow("colliding names") << true;
    }

    void waitingRenameStartsWhenNamesAreKnown()
    {
        QFETCH(bool, numbered);
        LoadedList c({numbered ? customFormat({FormatToken::literal("same")}) : prefixAction("x_")});
        makeFiles(c.path(), numberedNames(600));
        c.load(c.path());
        QVERIFY(!c.model->isPreviewIncomplete());

        ControllerTestAccess::schedulePreview(*c.model); // an edit of an action
        c.model->rename();
        QVERIFY(!c.model->isRenaming());
        QVERIFY(c.model->isPreviewIncomplete());

        c.t.runner->deliver(c.lastJob()); // 250
        c.t.runner->deliver(c.lastJob()); // 500
        QVERIFY(!c.model->isRenaming());
        c.t.clock->advance(300ms);
        QCOMPARE(c.model->loadStatus()->kind, LoadStatus::Kind::calculating);
        c.t.runner->deliver(c.lastJob()); // 600
        QVERIFY(!c.model->isPreviewIncomplete());
        if (numbered) {
            QVERIFY(!c.model->isRenaming());
            QCOMPARE(c.t.runner->pendingCount(), 1); // the replan
            c.t.runner->deliver(c.lastJob());
            QCOMPARE(c.model->rows()[1].newName, QStringLiteral("same 2.txt"));
        }
        QVERIFY(c.model->isRenaming());
        QCOMPARE(c.t.runner->pendingCount(), 1); // the batch
        QVERIFY(!c.model->loadStatus());
        c.t.runner->runAll();
        QCOMPARE(c.model->lastResult()->renamed, 600);
    }

    // A Rename that waits for the names goes on waiting through every recomputation that
    // no edit after its press asked for (those of a filter set just before it, whose
    // debounce the press runs, included), and through filter edits that show the same rows;
    // it then renames exactly the rows that the filter of the press shows, each to the name
    // shown.
    void waitingRenameOutlastsRecomputation_data()
    {
        QTest::addColumn<QString>("before"); // what runs when Rename is pressed
        QTest::addColumn<QString>("filter"); // set just before the press
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("shown"); // how the old names of the rows renamed begin
        QTest::addColumn<int>("renamed");
        QTest::newRow("search typed before, names in ranges") << "first range" << "g001" << "" << "g001" << 100;
        QTest::newRow("search typed before, names computed at once")
            << "sort by new name" << "g001" << "" << "g001" << 100;
        QTest::newRow("extension chosen before, names in ranges") << "first range" << "md" << "" << "g" << 300;
        QTest::newRow("re-plan finds a name still to come") << "re-plan of placeholders" << "" << "" << "g001" << 100;
        QTest::newRow("trailing space typed after") << "first range" << "g001" << "g001 " << "g001" << 100;
        QTest::newRow("Clear Filters with none active") << "first range" << "" << "clear filters" << "" << 600;
        QTest::newRow("Clear Filters with none active, names computed at once")
            << "sort by new name" << "" << "clear filters" << "" << 600;
    }

    void waitingRenameOutlastsRecomputation()
    {
        QFETCH(QString, before);
        QFETCH(QString, filter);
        QFETCH(QString, meanwhile);
        QFETCH(QString, shown);
        QFETCH(int, renamed);
        NumberedList c;
        c.showFirstRange();
        if (before == QLatin1String("sort by new name")) {
            c.settle();
            c.model->setSort(FileSortField::newName, true);
        } else if (before == QLatin1String("re-plan of placeholders")) {
            // The rows keep the placeholders of the ranges that a sort by new name ended,
            // and the overlay's Cancel ended that sort's computation in turn.
            c.model->setSort(FileSortField::newName, true);
            c.model->cancelLoading();
            QVERIFY(c.model->rows().last().isNamePending);
            c.model->setFilterText(QStringLiteral("g001"));
            c.t.clock->advance(150ms); // re-plans from the rows shown
        }
        // The filter's debounce is still pending: the press runs it.
        if (filter == QLatin1String("md"))
            c.model->toggleExtensionFilter(filter);
        else if (!filter.isEmpty())
            c.model->setFilterText(filter);
        c.model->rename();
        QVERIFY(!c.model->isRenaming());
        if (meanwhile == QLatin1String("clear filters"))
            c.model->clearFilters();
        else if (!meanwhile.isEmpty())
            c.model->setFilterText(meanwhile);
        c.t.clock->advance(300ms);
        QVERIFY(!c.model->isRenaming());
        QVERIFY(showsCalculating(*c.model));

        c.settle();
        QVERIFY(c.model->lastResult());
        QCOMPARE(c.model->lastResult()->renamed, renamed);
        QCOMPARE(c.model->visibleRows().size(), renamed);
        QCOMPARE(c.renamedOnDisk().size(), renamed);
        QCOMPARE(c.renamedOnDisk(), c.shownNewNames());
        for (const RenameRow &row : c.model->visibleRows())
            QVERIFY2(row.oldName.startsWith(shown), qPrintable(row.oldName));
    }

    // An edit of the renamer, of the list or of a filter while a Rename waits ends the wait
    // where the user sees it: the calculating status goes, nothing is renamed, and Rename,
    // pressed again, renames what is shown then. A filter edit counts when it shows other
    // rows, also when no user made it: a choice that no row has any more is dropped.
    void userEditEndsAWaitingRename_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("a recomputation asked for by an edit") << "recompute";
        QTest::newRow("action added") << "add action";
        QTest::newRow("action's field edited") << "edit action";
        QTest::newRow("renamer duplicated and chosen") << "duplicate renamer";
        QTest::newRow("file removed") << "remove file";
        QTest::newRow("name typed for a file") << "type name";
        QTest::newRow("sort changed") << "sort";
        QTest::newRow("files added") << "add files";
        QTest::newRow("last rename undone") << "undo";
        QTest::newRow("search typed") << "filter: search typed";
        QTest::newRow("search typed, names computed at once") << "filter: search typed at once";
        QTest::newRow("search typed, every name known") << "filter: search typed at the re-plan";
        QTest::newRow("more of the search typed") << "filter: search extended";
        QTest::newRow("search emptied") << "filter: search emptied";
        QTest::newRow("Clear Filters (Escape)") << "filter: clear filters";
        QTest::newRow("kind chosen") << "filter: kind";
        QTest::newRow("extension chosen") << "filter: extension";
        QTest::newRow("extension dropped with its files") << "filter: extension dropped";
        QTest::newRow("collision-number filter turned off") << "filter: adjusted off";
        QTest::newRow("list filter set") << "filter: list";
    }

    void userEditEndsAWaitingRename()
    {
        QFETCH(QString, edit);
        NumberedList c;
        QStringList before;
        if (edit == QLatin1String("undo")) {
            // The list of a rename kept, named anew under the renamer.
            c.load(c.path());
            c.model->rename();
            c.t.runner->runAll();
            c.model->keepFilesInList();
            c.t.runner->runAll();
            before = QDir(c.path()).entryList(QDir::Files);
            c.model->selectRenamer(QStringLiteral("r"));
            c.t.runner->deliver(c.lastJob());
            QVERIFY(c.model->isPreviewIncomplete());
        } else {
            before = QDir(c.path()).entryList(QDir::Files);
            c.showFirstRange();
        }
        // The filter of the press; the press runs its debounce.
        if (edit == QLatin1String("filter: search typed at once")) {
            c.settle();
            c.model->setSort(FileSortField::newName, true);
        } else if (edit == QLatin1String("filter: search typed at the re-plan")) {
            c.settle();
            c.model->setFilterText(QStringLiteral("g0"));
        } else if (edit == QLatin1String("filter: search extended") || edit == QLatin1String("filter: search emptied")
                   || edit == QLatin1String("filter: clear filters")) {
            c.model->setFilterText(QStringLiteral("g0"));
        } else if (edit == QLatin1String("filter: adjusted off")) {
            c.model->setFilterAdjustedOnly(true);
        } else if (edit == QLatin1String("filter: extension dropped")) {
            // The rows shown stay those of the list before the removal until its first range.
            c.model->toggleExtensionFilter(QStringLiteral("md"));
            QSet<QUuid> others;
            for (const RenameRow &row : c.model->rows()) {
                if (row.oldName.endsWith(QLatin1String(".md")))
                    others.insert(row.id);
            }
            c.model->removeFiles(others);
            QCOMPARE(c.model->visibleRows().size(), 300);
        }
        c.model->rename();
        if (edit == QLatin1String("filter: search typed at the re-plan"))
            QCOMPARE(c.t.runner->pendingCount(), 1); // the re-plan that the Rename waits for
        c.t.clock->advance(300ms);
        QVERIFY(showsCalculating(*c.model));

        const QUuid first = c.model->rows().first().id;
        if (edit == QLatin1String("recompute")) {
            ControllerTestAccess::recomputePreview(*c.model);
        } else if (edit == QLatin1String("add action")) {
            c.model->addAction(RenameActionType::addSuffix);
        } else if (edit == QLatin1String("edit action")) {
            RenameAction action = c.model->renamers().first().actions.first();
            action.sequenceStartFrom = 7;
            c.model->actionBinding(QStringLiteral("r"), action.id).set(action);
        } else if (edit == QLatin1String("duplicate renamer")) {
            c.model->duplicateRenamer(QStringLiteral("r"));
        } else if (edit == QLatin1String("remove file")) {
            c.model->removeFiles({first});
        } else if (edit == QLatin1String("type name")) {
            c.model->renameRowInline(QStringLiteral("typed.txt"), first);
        } else if (edit == QLatin1String("sort")) {
            c.model->setSort(FileSortField::name, false);
        } else if (edit == QLatin1String("add files")) {
            makeFiles(c.path("more"), {"h.txt"});
            c.add(c.path("more"));
        } else if (edit == QLatin1String("undo")) {
            c.model->undoLastRename();
        } else if (edit.startsWith(QLatin1String("filter: search typed"))) {
            c.model->setFilterText(QStringLiteral("g001"));
        } else if (edit == QLatin1String("filter: search extended")) {
            c.model->setFilterText(QStringLiteral("g00"));
        } else if (edit == QLatin1String("filter: search emptied")) {
            c.model->setFilterText(QString());
        } else if (edit == QLatin1String("filter: clear filters")) {
            c.model->clearFilters();
        } else if (edit == QLatin1String("filter: kind")) {
            c.model->toggleKindFilter(FileKind::document);
        } else if (edit == QLatin1String("filter: extension")) {
            c.model->toggleExtensionFilter(QStringLiteral("md"));
        } else if (edit == QLatin1String("filter: extension dropped")) {
            c.t.runner->deliver(c.lastJob()); // the first range: no row is a .md file any more
            QVERIFY(c.model->filterExtensions().isEmpty());
        } else if (edit == QLatin1String("filter: adjusted off")) {
            c.model->setFilterAdjustedOnly(false);
        } else if (edit == QLatin1String("filter: list")) {
            c.model->setFilterListIDs(QSet<QUuid>{first, c.model->rows().last().id});
        }
        c.t.clock->advance(300ms);
        QVERIFY(!showsCalculating(*c.model));
        c.settle();
        QVERIFY(!c.model->isRenaming());
        QVERIFY(!c.model->lastResult());
        QVERIFY(!c.model->loadStatus());
        if (edit == QLatin1String("undo"))
            QCOMPARE(c.renamedOnDisk(), QStringList());
        else
            QCOMPARE(QDir(c.path()).entryList(QDir::Files), before);

        c.model->rename();
        c.settle();
        QVERIFY(c.model->lastResult());
        QCOMPARE(c.model->lastResult()->renamed, c.model->changedCount());
        QVERIFY(c.model->lastResult()->renamed > 0);
        if (edit.startsWith(QLatin1String("filter: ")))
            QCOMPARE(c.renamedOnDisk(), c.shownNewNames());
    }

    // The load's overlay shows from 0.3 s until its files are in the list with their first
    // names; the rest of the names follow without it.
    void overlayAppearsAfterThreeTenths()
    {
        LoadedList c;
        makeFiles(c.path(), numberedNames(400));
        QSignalSpy loadSpy(c.model.get(), &RenamePreviewViewModel::loadStatusChanged);
        c.add(c.path());
        c.t.clock->advance(290ms);
        QVERIFY(!c.model->loadStatus());
        c.t.clock->advance(10ms);
        QCOMPARE(c.model->loadStatus(), (LoadStatus{LoadStatus::Kind::scanning, 0, {}, {}}));
        QVERIFY(!loadSpy.isEmpty());
        c.t.runner->runJob(0); // progress at 32 and at the end: shown at once now
        QCOMPARE(c.model->loadStatus()->count, 400);
        c.t.runner->deliver(0);
        QCOMPARE(c.model->loadStatus()->count, 400); // the files join the list
        c.t.runner->deliver(1);
        QCOMPARE(c.model->loadStatus()->count, 400); // the first range brings the rows
        c.t.runner->deliver(2);
        QCOMPARE(c.model->rows().size(), 400);
        QVERIFY(!c.model->loadStatus()); // names follow in ranges, without an overlay
        QVERIFY(c.model->isBusy());
    }

    // A second drop joins the load: counts add up, and Cancel goes back to the list from
    // before the first drop, also after one of the scans has delivered.
    void overlappingScansAndCancel()
    {
        LoadedList c;
        makeFiles(c.path("A"), numberedNames(10));
        makeFiles(c.path("B"), numberedNames(40));
        makeFiles(c.path("C"), numberedNames(50));
        c.load(c.path("A"));
        const qsizetype before = c.t.runner->jobCount();
        c.add(c.path("B"));
        c.add(c.path("C"));
        c.t.runner->runJob(before);
        c.t.runner->runJob(before + 1);
        c.t.clock->advance(300ms);
        QCOMPARE(c.model->loadStatus()->count, 90);

        c.t.runner->deliver(before);
        c.t.runner->deliver(c.lastJob()); // B's files join the list
        QCOMPARE(c.model->session().items.size(), 50);
        QCOMPARE(c.model->loadStatus()->count, 90);
        c.model->cancelLoading();
        QCOMPARE(c.model->session().items.size(), 10);
        expectListOnceSettled(c, 10);
    }

    // Cancel while the load card shows, at each step of the load, puts back the list from
    // before it; nothing that was under way brings the files in afterwards.
    void cancelAtEachStepOfTheLoad_data()
    {
        QTest::addColumn<int>("delivered"); // the load's jobs delivered before Cancel
        QTest::newRow("while scanning") << 0;
        QTest::newRow("while the files join the list") << 1;
        QTest::newRow("while the first names are computed") << 2;
    }
    void cancelAtEachStepOfTheLoad()
    {
        QFETCH(int, delivered);
        LoadedList c;
        makeFiles(c.path("A"), numberedNames(10));
        makeFiles(c.path("B"), numberedNames(400));
        c.load(c.path("A"));
        const qsizetype first = c.t.runner->jobCount();
        c.add(c.path("B"));
        c.t.runner->runJob(first);
        c.t.clock->advance(300ms);
        QVERIFY(c.model->loadStatus());
        for (int step = 0; step < delivered; ++step) {
            c.t.runner->deliver(c.lastJob());
            QVERIFY(c.model->loadStatus());
        }
        QCOMPARE(c.t.runner->jobCount(), first + delivered + 1); // the next step is under way
        c.model->cancelLoading();
        QVERIFY(!c.model->loadStatus());
        expectListOnceSettled(c, 10);
    }

    void scanEndingAfterClearAddsNothing()
    {
        LoadedList c;
        makeFiles(c.path(), numberedNames(5));
        c.add(c.path());
        c.model->setFilterText("f");
        c.model->clearFiles();
        QVERIFY(c.model->filterText().isEmpty());
        c.t.runner->runAll();
        QVERIFY(c.model->session().items.isEmpty());
        QVERIFY(c.model->rows().isEmpty());
        QVERIFY(!c.model->isBusy());
    }

    // Whenever a slot sees new rows, the counts already describe them.
    void countsMatchRowsOnTheSignal()
    {
        LoadedList c;
        makeFiles(c.path(), numberedNames(600));
        int checks = 0;
        connect(c.model.get(), &RenamePreviewViewModel::rowsChanged, this, [&] {
            const RenamePreviewViewModel &m = *c.model;
            QCOMPARE(m.visibleRows(), m.currentRowFilter().filter(m.rows()));
            QCOMPARE(m.changedCount(), std::count_if(m.visibleRows().cbegin(), m.visibleRows().cend(),
                                                     [](const RenameRow &r) { return r.willRename(); }));
            ++checks;
        });
        c.model->setFilterText("f001");
        c.load(c.path());
        QVERIFY(checks >= 3);
        QCOMPARE(c.model->changedCount(), 100);
    }

    // The search and the list filters re-plan after 0.15 s (not for trailing spaces); the
    // kind and extension filters recompute after 0.25 s.
    void filterChangesScheduleTheirWork()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt", "b.txt", "c.jpg"});
        c.load(c.path());
        const auto jobsAfter = [&](auto delay) {
            const qsizetype before = c.t.runner->jobCount();
            c.t.clock->advance(delay);
            const qsizetype started = c.t.runner->jobCount() - before;
            c.t.runner->runAll();
            return started;
        };
        c.model->setFilterText("a");
        QCOMPARE(c.model->visibleRows().size(), 1);
        QCOMPARE(jobsAfter(149ms), 0);
        QCOMPARE(jobsAfter(1ms), 1);
        c.model->setFilterText("a ");
        QCOMPARE(jobsAfter(1s), 0);
        c.model->setFilterText("ab");
        QCOMPARE(jobsAfter(150ms), 1);
        c.model->setFilterText(QString());
        jobsAfter(1s);

        c.model->toggleExtensionFilter("jpg");
        QCOMPARE(c.model->visibleRows().size(), 1);
        QCOMPARE(jobsAfter(249ms), 0);
        QCOMPARE(jobsAfter(1ms), 1);
        c.model->toggleExtensionFilter("jpg");
        QVERIFY(c.model->filterExtensions().isEmpty());
        QCOMPARE(c.model->visibleRows().size(), 3);
    }

    // A list loaded in name order has not read its files' dates. Sorting it by a date reads
    // them in the background first, and the file's information shows them.
    void sortByDateReadsDatesOfAListSortedByName()
    {
        LoadedList c;
        c.model->setSort(FileSortField::name, true);
        makeFiles(c.path("d"), {"a.txt", "b.txt", "c.txt"});
        setModified(c.path("d/a.txt"), 1'200'000'000);
        setModified(c.path("d/b.txt"), 1'300'000'000);
        setModified(c.path("d/c.txt"), 1'100'000'000);
        c.load(c.path("d"));
        QCOMPARE(oldNames(c.model->rows()), (QStringList{"a.txt", "b.txt", "c.txt"}));
        const auto shown = c.model->rowAndItem(c.model->rows().first().id);
        QVERIFY(shown);
        FileItem information = shown->second;
        information.loadStatus();
        QCOMPARE(information.dateModified, QDateTime::fromSecsSinceEpoch(1'200'000'000, QTimeZone::utc()));

        c.model->setSort(FileSortField::dateModified, true);
        c.t.runner->runAll();
        QCOMPARE(oldNames(c.model->rows()), (QStringList{"c.txt", "a.txt", "b.txt"}));
        QCOMPARE(c.model->rows().first().dateModified, QDateTime::fromSecsSinceEpoch(1'100'000'000, QTimeZone::utc()));
        c.model->setSort(FileSortField::dateModified, false);
        c.t.runner->runAll();
        QCOMPARE(oldNames(c.model->rows()), (QStringList{"b.txt", "a.txt", "c.txt"}));
    }

    // The list's default sort (by date modified) reads the dates while it scans.
    void defaultSortByDateShowsFilesInDateOrder()
    {
        LoadedList c;
        makeFiles(c.path("d"), {"a.txt", "b.txt"});
        setModified(c.path("d/a.txt"), 1'300'000'000);
        setModified(c.path("d/b.txt"), 1'200'000'000);
        c.load(c.path("d"));
        QCOMPARE(oldNames(c.model->rows()), (QStringList{"b.txt", "a.txt"}));
    }
};

QTEST_GUILESS_MAIN(TestPreviewPipeline)
#include "tst_previewpipeline.moc"
