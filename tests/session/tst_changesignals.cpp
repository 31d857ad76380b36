// What the controller announces: a signal only when its values changed, the notice of
// the visible rows that lets a table update in place, the language model's availability,
// and lists handed out earlier that edits never reach.
#include "support/FakeAIServices.h"
#include "LoadedListFixture.h"

#include "model/AINaming.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

using Operation = std::function<void(RenamePreviewViewModel &)>;

// Keeps a copy of the visible rows up to date from the notices alone, as a table model
// does, and counts the rows it had to copy. A range is clamped to the rows there are: an
// earlier listener may have changed the list again, whose notice then follows.
struct MirrorTable
{
    const RenamePreviewViewModel &model;
    QList<RenameRow> rows;
    QList<VisibleRowsChange> notices;
    qsizetype copied = 0;

    explicit MirrorTable(RenamePreviewViewModel &m) : model(m), rows(m.visibleRows())
    {
        QObject::connect(&m, &RenamePreviewViewModel::rowsChanged, &m, [this] { apply(); });
    }
    void apply()
    {
        const VisibleRowsChange change = model.visibleRowsChange();
        notices.append(change);
        const QList<RenameRow> &now = model.visibleRows();
        if (change.kind == VisibleRowsChange::Kind::listChanged) {
            rows = QList<RenameRow>(now.cbegin(), now.cend()); // a copy of its own
            copied += rows.size();
            return;
        }
        const qsizetype end = std::min({change.end, now.size(), rows.size()});
        for (qsizetype i = change.first; i < end; ++i)
            rows[i] = now[i];
        copied += change.end - change.first;
    }
};

} // namespace

class TestChangeSignals : public QObject
{
    Q_OBJECT

private slots:
    // A list taken before an edit keeps what it held: a view comparing it with the new
    // list sees the change.
    void earlierCopiesKeepTheirValues_data()
    {
        QTest::addColumn<Operation>("edit");
        QTest::newRow("rename renamer") << Operation([](RenamePreviewViewModel &m) { m.renameRenamer("r", "s"); });
        QTest::newRow("add action")
            << Operation([](RenamePreviewViewModel &m) { m.addAction(RenameActionType::addSuffix); });
        QTest::newRow("edit action") << Operation([](RenamePreviewViewModel &m) {
            const QUuid id = m.renamers()[0].actions[0].id;
            m.setAction("r", id, prefixAction("edited_"));
        });
        QTest::newRow("remove action")
            << Operation([](RenamePreviewViewModel &m) { m.removeAction(m.renamers()[0].actions[0].id); });
        QTest::newRow("move action")
            << Operation([](RenamePreviewViewModel &m) { m.moveAction(m.renamers()[0].actions[0].id, 2); });
    }

    void earlierCopiesKeepTheirValues()
    {
        QFETCH(Operation, edit);
        SessionTestEnvironment t;
        const QList<RenameAction> actions{prefixAction("a_"), prefixAction("b_")};
        RenamePreviewViewModel model(QList<RenameSequence>{{"r", "r", actions}}, t.env());
        const QList<RenameSequence> before = model.renamers();
        QSignalSpy renamers(&model, &RenamePreviewViewModel::renamersChanged);

        edit(model);
        QCOMPARE(renamers.count(), 1);
        QCOMPARE(before, (QList<RenameSequence>{{"r", "r", actions}}));
        QCOMPARE(before[0].actions[0].id, actions[0].id);
        QVERIFY(model.renamers() != before);
    }

    // Calls that leave every value as it was announce nothing.
    void unchangedValuesSignalNothing_data()
    {
        QTest::addColumn<Operation>("call");
        QTest::newRow("same search") << Operation([](RenamePreviewViewModel &m) { m.setFilterText({}); });
        QTest::newRow("same kinds") << Operation([](RenamePreviewViewModel &m) { m.setFilterKinds({}); });
        QTest::newRow("same list filter")
            << Operation([](RenamePreviewViewModel &m) { m.setFilterListIDs(std::nullopt); });
        QTest::newRow("clear clear filters") << Operation([](RenamePreviewViewModel &m) { m.clearFilters(); });
        QTest::newRow("same sort")
            << Operation([](RenamePreviewViewModel &m) { m.setSort(FileSortField::dateModified, true); });
        QTest::newRow("same selection") << Operation([](RenamePreviewViewModel &m) { m.selectRenamer("r"); });
        QTest::newRow("same name") << Operation([](RenamePreviewViewModel &m) { m.renameRenamer("r", " r "); });
        QTest::newRow("action moved in place")
            << Operation([](RenamePreviewViewModel &m) { m.moveAction(m.renamers()[0].actions[0].id, 0); });
        QTest::newRow("unknown action removed")
            << Operation([](RenamePreviewViewModel &m) { m.removeAction(QUuid::createUuid()); });
        QTest::newRow("no message") << Operation([](RenamePreviewViewModel &m) { m.setStatusMessage(std::nullopt); });
        QTest::newRow("same subfolder option")
            << Operation([](RenamePreviewViewModel &m) { m.setIncludeSubfolders(true); });
        QTest::newRow("same skip option") << Operation([](RenamePreviewViewModel &m) { m.setSkipMissingInfo(false); });
        QTest::newRow("sheet already hidden")
            << Operation([](RenamePreviewViewModel &m) { m.setRenameFromListPresented(false); });
        QTest::newRow("empty list cleared") << Operation([](RenamePreviewViewModel &m) { m.clearFiles(); });
    }

    void unchangedValuesSignalNothing()
    {
        QFETCH(Operation, call);
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{{"r", "r", {prefixAction("a_")}}}, t.env());
        QSignalSpy state(&model, &RenamePreviewViewModel::stateChanged);
        call(model);
        t.runner->runAll();
        t.clock->advance(1s);
        QCOMPARE(state.count(), 0);
    }

    // A refused toggle announces the value it kept, so the check box turns back.
    void refusedToggleIsAnnouncedAgain()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt"});
        c.load(c.path());
        c.model->rename(); // the batch waits in the manual runner
        QVERIFY(c.model->isRenaming());
        QSignalSpy options(c.model.get(), &RenamePreviewViewModel::scanOptionsChanged);
        c.model->setSkipMissingInfo(true);
        QCOMPARE(options.count(), 1);
        QVERIFY(!c.model->skipMissingInfo());
        c.t.runner->runAll();
    }

    // Names arriving range by range: the filters never change; the list comes with its
    // first range, and each later range reaches the table as the changed rows of an
    // unchanged list, so the table copies each row once, and the first range's rows once
    // less.
    void rangesOfNamesUpdateInPlace()
    {
        LoadedList c;
        makeFiles(c.path(), numberedNames(2000));
        QSignalSpy filters(c.model.get(), &RenamePreviewViewModel::filtersChanged);
        MirrorTable table(*c.model);
        c.load(c.path());

        QCOMPARE(c.knownNames(), 2000);
        QCOMPARE(filters.count(), 0);
        QCOMPARE(table.rows, c.model->visibleRows());
        QCOMPARE(table.notices.first(), (VisibleRowsChange{VisibleRowsChange::Kind::listChanged, 0, 2000}));
        QList<VisibleRowsChange> ranges;
        for (qsizetype start = 250; start < 2000; start += 250)
            ranges.append({VisibleRowsChange::Kind::sameIDs, start, start + 250});
        QCOMPARE(table.notices.mid(1), ranges);
        QCOMPARE(table.copied, 3750);

        // A search changes the list itself (worked out by a job at this length); an edit of
        // one name changes one row.
        c.model->setFilterText("f0001");
        c.t.runner->runAll();
        QCOMPARE(table.notices.last().kind, VisibleRowsChange::Kind::listChanged);
        QCOMPARE(table.rows, c.model->visibleRows());
        QCOMPARE(c.model->visibleRows().size(), 10);
        QCOMPARE(filters.count(), 1);
    }

    // Listeners hear the notices in the order the changes happened, also when one of them
    // changes the controller while a notice goes out.
    void changesMadeByASlotFollowTheNotice()
    {
        LoadedList c;
        makeFiles(c.path(), numberedNames(300));
        QList<VisibleRowsChange::Kind> heard;
        bool searched = false;
        connect(c.model.get(), &RenamePreviewViewModel::rowsChanged, c.model.get(), [&] {
            if (!searched && c.knownNames() > 0) {
                searched = true;
                c.model->setFilterText("f0000");
            }
        });
        MirrorTable table(*c.model);
        c.load(c.path());
        QCOMPARE(table.notices.size(), 4);
        QCOMPARE(table.notices[0].kind, VisibleRowsChange::Kind::listChanged); // the list, its first range named
        QCOMPARE(table.notices[1].kind, VisibleRowsChange::Kind::listChanged); // the search
        QVERIFY(table.notices[2].isEmpty()); // the second range: none of it is shown
        QVERIFY(table.notices[3].isEmpty()); // every row planned under the search
        QCOMPARE(table.rows, c.model->visibleRows());
        QCOMPARE(table.rows.size(), 10);
    }

    // A model server that starts answering later: the change is announced once, and the
    // files that wait for generated names are named.
    void languageModelComingOnline()
    {
        SessionTestEnvironment t;
        auto ai = std::make_shared<FakeAIServices>();
        ai->available = false;
        SessionEnvironment env = t.env();
        env.ai = ai;
        const RenameAction aiName = customFormat({FormatToken::metadata(AINaming::tokenName())});
        RenamePreviewViewModel model(QList<RenameSequence>{{"ai", "ai", {aiName}}}, env);
        QTemporaryDir dir;
        makeFiles(dir.path(), {"a.txt", "b.txt"});
        model.addFiles({QUrl::fromLocalFile(dir.path())});
        t.runner->runAll();
        QVERIFY(!model.isAINamingActive());

        QSignalSpy available(&model, &RenamePreviewViewModel::isAIAvailableChanged);
        ai->notifyAvailabilityChanged(); // nothing turned
        QCOMPARE(available.count(), 0);
        ai->available = true;
        ai->notifyAvailabilityChanged();
        QCOMPARE(available.count(), 1);
        QVERIFY(model.isAIAvailable());
        QVERIFY(model.isAINamingActive());
        t.runner->runAll();
        QCOMPARE(ai->asked().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestChangeSignals)
#include "tst_changesignals.moc"
