#include "ControllerFixtures.h"
#include "support/SessionTestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using KindFacet = RenamePreviewViewModel::KindFacet;
using ExtensionFacet = RenamePreviewViewModel::ExtensionFacet;

RenameRow row(const QString &name, const QString &newName = {}, bool isDirectory = false)
{
    RenameRow r;
    r.id = QUuid::createUuid();
    r.url = QUrl::fromLocalFile(QStringLiteral("/tmp/list/") + name);
    r.oldName = name;
    r.newName = newName.isEmpty() ? name : newName;
    r.proposedName = r.newName;
    r.isDirectory = isDirectory;
    return r;
}

RenameRow numbered(const QString &name)
{
    RenameRow r = row(name, QStringLiteral("n ") + name);
    r.isDuplicate = true;
    return r;
}

RenameRow missing(const QString &name, const QStringList &labels)
{
    RenameRow r = row(name, QStringLiteral("m ") + name);
    r.missingInfo = labels;
    return r;
}

} // namespace

class TestVisibleRows : public QObject
{
    Q_OBJECT

private slots:
    void facets_data()
    {
        QTest::addColumn<QList<RenameRow>>("rows");
        QTest::addColumn<QList<KindFacet>>("kinds");
        QTest::addColumn<QList<ExtensionFacet>>("extensions");
        QTest::newRow("case folded, kinds in their order")
            << QList<RenameRow>{row("notes"), row("photo.JPG"), row("photo2.jpg")}
            << QList<KindFacet>{{FileKind::image, 2}, {FileKind::other, 1}}
            << QList<ExtensionFacet>{{"jpg", 2}, {"", 1}};
        QTest::newRow("equal counts by text")
            << QList<RenameRow>{row("b.png"), row("a.jpg"), row("Dir", {}, true)}
            << QList<KindFacet>{{FileKind::folder, 1}, {FileKind::image, 2}}
            << QList<ExtensionFacet>{{"", 1}, {"jpg", 1}, {"png", 1}};
    }

    void facets()
    {
        QFETCH(QList<RenameRow>, rows);
        QFETCH(QList<KindFacet>, kinds);
        QFETCH(QList<ExtensionFacet>, extensions);
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{}, t.env());
        ControllerTestAccess::setRows(model, rows);
        QCOMPARE(model.kindFacets(), kinds);
        QCOMPARE(model.extensionFacets(), extensions);
    }

    // Choices no row has any more are dropped with the new rows.
    void filtersArePruned()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{}, t.env());
        ControllerTestAccess::setRows(model, {row("a.jpg"), row("b.mp3")});
        model.setFilterKinds({FileKind::image, FileKind::audio});
        model.setFilterExtensions({"jpg", "mp3"});
        QSignalSpy filters(&model, &RenamePreviewViewModel::filtersChanged);
        ControllerTestAccess::setRows(model, {row("c.jpg"), row("d.txt")});
        QCOMPARE(model.filterKinds(), QSet<FileKind>{FileKind::image});
        QCOMPARE(model.filterExtensions(), QSet<QString>{"jpg"});
        QCOMPARE(model.visibleRows().size(), 1);
        QCOMPARE(filters.count(), 1);
    }

    void countsAndLabels()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{}, t.env());
        RenameRow blocked = row("e.txt", "");
        blocked.nameProblem = RenameEngine::UnusableName::blank;
        ControllerTestAccess::setRows(model, {missing("a.jpg", {"Year", "Camera Model"}), missing("b.jpg", {"Year"}),
                                              numbered("c.txt"), row("d.txt"), blocked});
        QCOMPARE(model.missingInfoLabels(), (QStringList{"Year", "Camera Model"}));
        QCOMPARE((QList<int>{model.changedCount(), model.duplicateCount(), model.blockedNameCount(),
                             model.missingInfoCount()}),
                 (QList<int>{3, 1, 1, 2}));
        model.setFilterText("a");
        QCOMPARE(model.visibleRows().size(), 1);
        QCOMPARE(model.changedCount(), 1);
        QCOMPARE(model.missingInfoLabels(), (QStringList{"Year", "Camera Model"}));
    }

    // The collision filter keeps the files it showed when turned on; with a list filter
    // only files in both show; an empty list shows nothing.
    void adjustedAndListFilters()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{}, t.env());
        const QList<RenameRow> rows{numbered("a"), numbered("b"), numbered("c"), row("d")};
        ControllerTestAccess::setRows(model, rows);
        model.setFilterAdjustedOnly(true);
        QCOMPARE(model.visibleRows(), rows.mid(0, 3));

        QList<RenameRow> replanned = rows;
        for (RenameRow &r : replanned)
            r.isDuplicate = false;
        ControllerTestAccess::setRows(model, replanned);
        QCOMPARE(model.visibleRows(), replanned.mid(0, 3));

        model.setFilterListIDs(QSet<QUuid>{rows[1].id, rows[3].id});
        QCOMPARE(model.visibleRows(), QList<RenameRow>{replanned[1]});
        model.setFilterListIDs(QSet<QUuid>{});
        QVERIFY(model.visibleRows().isEmpty());
        QVERIFY(model.hasActiveFilter());
        model.clearFilters();
        QCOMPARE(model.visibleRows(), replanned);
        QVERIFY(!model.hasActiveFilter());
        QCOMPARE(model.currentRowFilter().onlyIDs, std::nullopt);
    }

    void textFilterAffectsSequence()
    {
        SessionTestEnvironment t;
        RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
        action.format = {FormatToken::metadata("Sequence")};
        RenamePreviewViewModel model(QList<RenameSequence>{{"s", "s", {action}}, {"p", "p", {}}}, t.env());
        model.setFilterText(" \t");
        QVERIFY(!model.textFilterAffectsSequence());
        model.setFilterText("x");
        QVERIFY(model.textFilterAffectsSequence());
        model.selectRenamer("p");
        QVERIFY(!model.textFilterAffectsSequence());
    }

    void loadStatusFraction_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<std::optional<qsizetype>>("total");
        QTest::addColumn<std::optional<double>>("fraction");
        QTest::newRow("half") << qsizetype(5) << std::optional<qsizetype>(10) << std::optional<double>(0.5);
        QTest::newRow("capped") << qsizetype(12) << std::optional<qsizetype>(10) << std::optional<double>(1.0);
        QTest::newRow("zero total") << qsizetype(0) << std::optional<qsizetype>(0) << std::optional<double>();
        QTest::newRow("no total") << qsizetype(3) << std::optional<qsizetype>() << std::optional<double>();
    }

    void loadStatusFraction()
    {
        QFETCH(qsizetype, count);
        QFETCH(std::optional<qsizetype>, total);
        QFETCH(std::optional<double>, fraction);
        const RenamePreviewViewModel::LoadStatus status{RenamePreviewViewModel::LoadStatus::Kind::calculating, count,
                                                        total, total};
        QCOMPARE(status.fraction(), fraction);
    }
};

QTEST_GUILESS_MAIN(TestVisibleRows)
#include "tst_visiblerows.moc"
