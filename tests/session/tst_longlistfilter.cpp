// The search of a long list: worked out off the window thread, the newest text winning,
// narrowed as the names of a preview arrive, and renamed exactly as shown.
#include "LoadedListFixture.h"

#include <QDir>

using namespace std::chrono_literals;

namespace {

constexpr int fileCount = 2500;
static_assert(fileCount >= RenamePreviewViewModel::filterInBackgroundFrom);

// The ids of the rows whose old or proposed name holds `text` (plain ASCII names: case
// folding agrees with the list's search), in row order.
QList<QUuid> matchingIDs(const RenamePreviewViewModel &model, const QString &text)
{
    QList<QUuid> ids;
    for (const RenameRow &row : model.rows()) {
        if (row.oldName.contains(text, Qt::CaseInsensitive)
            || row.proposedName.value_or(row.newName).contains(text, Qt::CaseInsensitive))
            ids.append(row.id);
    }
    return ids;
}

QList<QUuid> shownIDs(const RenamePreviewViewModel &model)
{
    QList<QUuid> ids;
    for (const RenameRow &row : model.visibleRows())
        ids.append(row.id);
    return ids;
}

// The rows shown are exactly the rows that match, and the counts are theirs.
void expectShowsMatches(const RenamePreviewViewModel &model, const QString &text)
{
    QVERIFY(!model.isFilteringRows());
    QCOMPARE(shownIDs(model), matchingIDs(model, text));
    const auto renaming = std::count_if(model.visibleRows().cbegin(), model.visibleRows().cend(),
                                        [](const RenameRow &row) { return row.willRename(); });
    QCOMPARE(model.changedCount(), int(renaming));
}

struct PartyList : LoadedList
{
    PartyList() : LoadedList({partyAction()}) { makeFiles(path(), numberedNames(fileCount)); }
};

} // namespace

class TestLongListFilter : public QObject
{
    Q_OBJECT

private slots:
    // Each letter starts a job and outdates the one before; until the newest is back the
    // rows shown stay as they were, and an older job that ends late changes nothing.
    void newestTextWins()
    {
        PartyList c;
        c.load(c.path());
        const QList<RenameRow> all = c.model->visibleRows();
        QCOMPARE(all.size(), fileCount);

        c.model->setFilterText(QStringLiteral("part"));
        const qsizetype older = c.lastJob();
        QVERIFY(c.model->isFilteringRows());
        QVERIFY(c.model->visibleRows().isSharedWith(all));
        c.model->setFilterText(QStringLiteral("party_00"));
        const qsizetype newer = c.lastJob();
        QVERIFY(newer != older);
        QVERIFY(c.t.runner->token(older).isCancelled());

        c.t.runner->deliver(newer);
        expectShowsMatches(*c.model, QStringLiteral("party_00"));
        QCOMPARE(c.model->visibleRows().size(), 100);
        c.t.runner->deliver(older);
        expectShowsMatches(*c.model, QStringLiteral("party_00"));

        // The replan that follows plans from the names shown and keeps the same rows.
        c.t.clock->advance(150ms);
        c.t.runner->runAll();
        expectShowsMatches(*c.model, QStringLiteral("party_00"));
        QCOMPARE(c.model->changedCount(), 100);

        // Back to no text: every row at once, no job.
        const qsizetype jobs = c.t.runner->jobCount();
        c.model->setFilterText(QString());
        QCOMPARE(c.model->visibleRows().size(), fileCount);
        QVERIFY(!c.model->isFilteringRows());
        QCOMPARE(c.t.runner->jobCount(), jobs);
    }

    // Typed while names are computed range by range: the rows whose names are known and
    // match show first, more as each range arrives, and once every name is known exactly
    // those that match, planned under the filter. The names known are not computed again.
    void narrowsAsRangesArrive_data()
    {
        QTest::addColumn<bool>("letterByLetter");
        QTest::newRow("whole word") << false;
        QTest::newRow("letter by letter, a range between") << true;
    }

    void narrowsAsRangesArrive()
    {
        QFETCH(bool, letterByLetter);
        PartyList c;
        c.add(c.path());
        c.t.runner->deliver(0); // the scan
        c.t.runner->deliver(1); // the files join the list
        c.t.runner->deliver(c.lastJob()); // the first range
        QCOMPARE(c.knownNames(), 250);
        const qsizetype secondRange = c.lastJob();

        const QString text = QStringLiteral("party");
        if (letterByLetter) {
            c.model->setFilterText(text.left(2));
            c.t.clock->advance(150ms); // the replan's moment: nothing is named again
            c.t.runner->deliver(secondRange);
            QCOMPARE(c.knownNames(), 250 + fileCount / 8);
            for (qsizetype n = 3; n <= text.size(); ++n)
                c.model->setFilterText(text.left(n));
        } else {
            c.model->setFilterText(text);
        }
        c.t.runner->deliver(c.lastJob()); // the rows shown
        expectShowsMatches(*c.model, text);
        const qsizetype known = c.knownNames();
        QCOMPARE(c.model->visibleRows().size(), known / 10);
        QVERIFY(c.model->isPreviewIncomplete());

        c.t.clock->advance(150ms);
        QVERIFY(!c.t.runner->token(secondRange).isCancelled());
        c.t.runner->runAll();
        c.t.clock->advance(1s);
        c.t.runner->runAll();
        QVERIFY(!c.model->isPreviewIncomplete());
        QCOMPARE(c.knownNames(), fileCount);
        expectShowsMatches(*c.model, text);
        QCOMPARE(c.model->visibleRows().size(), fileCount / 10);
        QCOMPARE(c.model->changedCount(), fileCount / 10);
        // Every row is planned under the filter: the rows it hides are outside it.
        const QList<QUuid> shown = shownIDs(*c.model);
        for (const RenameRow &row : c.model->rows())
            QCOMPARE(row.isOutsideFilter, !shown.contains(row.id));
    }

    // A Rename pressed right after typing renames exactly the files the text shows, on
    // disk: also when a trailing space (which plans nothing anew) leaves a job working out
    // the rows shown. More typed while it waits for the re-plan ends the wait: nothing is
    // renamed until Rename is pressed again, for the files the new text shows.
    void renameTakesTheRowsTheTextShows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("settleBefore");
        QTest::addColumn<QString>("after");
        QTest::newRow("at once") << QStringLiteral("party_00") << false << QString();
        QTest::newRow("more typed while it waits") << QStringLiteral("party_0") << false << QStringLiteral("party_00");
        QTest::newRow("trailing space") << QStringLiteral("party_00") << true << QStringLiteral("party_00 ");
    }

    void renameTakesTheRowsTheTextShows()
    {
        QFETCH(QString, before);
        QFETCH(bool, settleBefore);
        QFETCH(QString, after);
        PartyList c;
        c.load(c.path());
        c.model->setFilterText(before);
        if (settleBefore) {
            c.t.runner->runAll();
            c.t.clock->advance(1s);
            c.t.runner->runAll();
            c.model->setFilterText(after);
            QVERIFY(c.model->isFilteringRows());
        }
        c.model->rename();
        if (!settleBefore && !after.isEmpty()) {
            c.model->setFilterText(after);
            c.t.runner->runAll();
            c.t.clock->advance(1s);
            c.t.runner->runAll();
            QVERIFY(!c.model->lastResult());
            QCOMPARE(QDir(c.path()).entryList({QStringLiteral("party_*")}, QDir::Files), QStringList());
            c.model->rename();
        }
        c.t.runner->runAll();
        c.t.clock->advance(1s);
        c.t.runner->runAll();
        QVERIFY(c.model->lastResult());
        QCOMPARE(c.model->lastResult()->renamed, 100);
        const QStringList renamed = QDir(c.path()).entryList({QStringLiteral("party_*")}, QDir::Files);
        QCOMPARE(renamed.size(), 100);
        QVERIFY(renamed.contains(QStringLiteral("party_00997.txt")));
        QVERIFY(!renamed.contains(QStringLiteral("party_01007.txt")));
    }

    // The collision filter turned on while the rows shown are still being worked out keeps
    // the numbered files that the text shows, not every numbered file shown before it.
    void numberedFilterWhileFiltering()
    {
        RenameAction same = RenameAction::makeAction(RenameActionType::customFormat);
        same.format = {FormatToken::literal("same")};
        LoadedList c({same});
        makeFiles(c.path(), numberedNames(fileCount));
        c.load(c.path());
        QCOMPARE(c.model->duplicateCount(), fileCount - 1);
        QSet<QUuid> expected;
        for (const RenameRow &row : c.model->rows()) {
            if (row.isDuplicate && row.oldName.startsWith(QStringLiteral("f01")))
                expected.insert(row.id);
        }
        QVERIFY(expected.size() >= 999);

        c.model->setFilterText(QStringLiteral("f01"));
        QVERIFY(c.model->isFilteringRows());
        c.model->setFilterAdjustedOnly(true);
        c.model->setFilterText(QString()); // the numbered files stay those taken
        c.t.runner->runAll();
        c.t.clock->advance(1s);
        c.t.runner->runAll();
        QVERIFY(!c.model->isFilteringRows());
        const QList<QUuid> shown = shownIDs(*c.model);
        QCOMPARE(QSet<QUuid>(shown.cbegin(), shown.cend()), expected);
    }
};

QTEST_MAIN(TestLongListFilter)
#include "tst_longlistfilter.moc"
