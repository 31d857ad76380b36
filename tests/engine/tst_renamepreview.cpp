/*
 * Follows a rename preview from a list of items to the rows shown for it. proposals computes a
 * name per item, numbered by list index, filter position or shared index; rows then settles those
 * names against the disk and each other, at once, while chunkRows does it range by range with a
 * planner carried along. Sorting, progress, cancelling and the late reading of dates and metadata
 * are tested beside that path. Tests of naming alone use made-up paths under /t, and those that
 * depend on existing files create them in a temporary folder.
 */
#include "engine/RenamePreview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "engine/FileScanner.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"

#include <fcntl.h>
#include <sys/stat.h>

// Lets a RenameAction be a column of a test table. The macro has to stand at global scope, before
// the first use of the type in a column.
Q_DECLARE_METATYPE(RenameAction)

using namespace RenamePreview;

namespace {

// Noon UTC on a day of January 2024. The fixed zone keeps the dates equal on machines with
// different local times.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 1, d), QTime(12, 0), QTimeZone::utc());
}

// Builds an item without touching the disk. The id is random, so two items made from the same path
// differ, and a test that compares items must compare with the list it passed in. day(1) is the
// date added, and the dates of creation and modification stay unset.
FileItem item(const QString &path, bool isDirectory = false)
{
    return FileItem(QUuid::createUuid(), QUrl::fromLocalFile(path), std::nullopt, std::nullopt, std::nullopt,
                    day(1), isDirectory, false);
}

// A name may contain a slash, which puts the item in a subfolder: “x/a.jpg” in /t becomes
// /t/x/a.jpg.
QList<FileItem> items(const QString &folder, const QStringList &names)
{
    QList<FileItem> list;
    for (const QString &name : names)
        list << item(folder + u'/' + name);
    return list;
}

// Real files in a temporary folder: the planner looks at the disk.
QList<FileItem> filesIn(const QTemporaryDir &dir, const QStringList &names)
{
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        // QVERIFY returns without a value on failure, which a function returning a list can't do,
        // so a failure here ends the program instead.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create a test file");
    }
    return items(dir.path(), names);
}

QList<ProposedName> named(const QStringList &names)
{
    QList<ProposedName> list;
    for (const QString &name : names)
        list << ProposedName{name, {}};
    return list;
}

QStringList newNames(const QList<RenameRow> &rows)
{
    QStringList names;
    for (const RenameRow &row : rows)
        names << row.newName;
    return names;
}

using Calls = QList<std::pair<qsizetype, qsizetype>>;

// A metadata source that counts the files it reads and finds a date taken in each.
struct CountingMetadata
{
    // File names in the order they were read, added up over every run that uses this object.
    QStringList imageReads;
    // The second function keeps a pointer to this object, so the object must outlive the source.
    // The properties it returns hold nothing but a date taken, which makes a field such as Camera
    // Model count as missing. Audio reads are not recorded.
    MetadataSource source()
    {
        return {[](const QUrl &) { return AudioTags{}; },
                [this](const QUrl &url) {
                    imageReads << url.fileName();
                    ImageProperties p;
                    p.dateTaken = day(20);
                    return p;
                }};
    }
};

// A renamer whose format is the given fields and texts ("[Sequence]" is a field).
RenameSequence formatRenamer(const QStringList &parts, bool sharedByName = false)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    // Drops whatever format the new action came with, so that the name is built from the given
    // parts alone.
    action.format.clear();
    for (const QString &part : parts) {
        // Takes off the brackets: “[Sequence]” has 10 characters, and the 8 from index 1 on are
        // “Sequence”. A part without a leading bracket goes in as literal text.
        action.format.append(part.startsWith(u'[') ? FormatToken::metadata(part.mid(1, part.size() - 2))
                                                   : FormatToken::literal(part));
    }
    action.sequenceSharedByName = sharedByName;
    return RenameSequence{QStringLiteral("test"), QStringLiteral("T"), {action}};
}

QStringList nameTexts(const QList<ProposedName> &names)
{
    QStringList texts;
    for (const ProposedName &name : names)
        texts << name.name;
    return texts;
}

} // namespace

class TestRenamePreview : public QObject
{
    Q_OBJECT

private slots:
    // The arguments are done, total, phase (counted from 1) and number of phases. Finished phases
    // count in full: 50 of 100 in phase 2 of 2 gives 100 + 50 = 150 of 200. Values out of range
    // are pulled back in, so 500 of 100 counts as 100 and phase 7 of 2 as phase 2. A negative
    // total gives 0 of 0.
    void phaseProgress_data()
    {
        QTest::addColumn<QList<qsizetype>>("args");
        QTest::addColumn<qsizetype>("done");
        QTest::addColumn<qsizetype>("total");
        QTest::newRow("first of two") << QList<qsizetype>{50, 100, 1, 2} << qsizetype(50) << qsizetype(200);
        QTest::newRow("second of two") << QList<qsizetype>{50, 100, 2, 2} << qsizetype(150) << qsizetype(200);
        QTest::newRow("done past total") << QList<qsizetype>{500, 100, 2, 2} << qsizetype(200) << qsizetype(200);
        QTest::newRow("negative done") << QList<qsizetype>{-3, 100, 1, 1} << qsizetype(0) << qsizetype(100);
        QTest::newRow("phase past the end") << QList<qsizetype>{10, 100, 7, 2} << qsizetype(110) << qsizetype(200);
        QTest::newRow("no phases, negative total") << QList<qsizetype>{5, -1, 0, 0} << qsizetype(0) << qsizetype(0);
    }
    void phaseProgress()
    {
        QFETCH(QList<qsizetype>, args);
        QFETCH(qsizetype, done);
        QFETCH(qsizetype, total);
        // The qualifier is needed: this slot has the same name and hides the function that the
        // using directive brings in. The same holds for sortItems, pendingRows and
        // preloadImageProperties.
        QCOMPARE(RenamePreview::phaseProgress(args[0], args[1], args[2], args[3]), std::make_pair(done, total));
    }

    // With a renamer, progress comes in steps of a hundredth of the list, rounded down but at
    // least 1: 250 items report 2, 4, 6 and so on up to 250. An empty list then reports nothing.
    // Without a renamer there is a single call with the full count, even when that is 0.
    void progressCalls_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("withRenamer");
        QTest::addColumn<Calls>("expected");
        Calls every2;
        for (int i = 2; i <= 250; i += 2)
            every2 << std::make_pair(qsizetype(i), qsizetype(250));
        Calls every1;
        for (int i = 1; i <= 99; ++i)
            every1 << std::make_pair(qsizetype(i), qsizetype(99));
        Calls uneven; // 101 items: a step of 1
        for (int i = 1; i <= 101; ++i)
            uneven << std::make_pair(qsizetype(i), qsizetype(101));
        QTest::newRow("250") << 250 << true << every2;
        QTest::newRow("99") << 99 << true << every1;
        QTest::newRow("101") << 101 << true << uneven;
        QTest::newRow("0") << 0 << true << Calls{};
        QTest::newRow("0, no renamer") << 0 << false << Calls{{0, 0}};
        QTest::newRow("3, no renamer") << 3 << false << Calls{{3, 3}};
    }
    void progressCalls()
    {
        QFETCH(int, count);
        QFETCH(bool, withRenamer);
        QFETCH(Calls, expected);
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("f%1.txt").arg(i);
        Calls calls;
        const auto renamer = withRenamer ? std::optional(formatRenamer({"[Sequence]"})) : std::nullopt;
        // The last argument, the question whether to stop, is an empty function here, which must
        // be accepted and means the run goes to its end.
        proposals(items(QStringLiteral("/t"), names), renamer, 0, std::nullopt, std::nullopt,
                  [&](qsizetype d, qsizetype t) { calls << std::make_pair(d, t); }, {});
        QCOMPARE(calls, expected);
    }

    // A missing renamer and one without actions behave alike: a typed name wins, otherwise the
    // item's current name is used and not its original one. The items come back unchanged.
    void namesWithoutRenamer()
    {
        QList<FileItem> list = items(QStringLiteral("/t"), {"a.txt", "b.txt"});
        list[1].manualName = QStringLiteral("typed.txt");
        list[0].currentName = QStringLiteral("now.txt");
        const RenameSequence empty{QStringLiteral("empty"), QStringLiteral("E"), {}};
        for (const auto &renamer : {std::optional<RenameSequence>(), std::optional(empty)}) {
            const Proposals result = proposals(list, renamer, 0, std::nullopt, std::nullopt, {}, {});
            QCOMPARE(result.names, (QList<ProposedName>{{QStringLiteral("now.txt"), {}}, {QStringLiteral("typed.txt"), {}}}));
            QCOMPARE(result.items, list);
        }
    }

    // Metadata is read only where a name is computed, and a cancelled run gives the items
    // back untouched with their current names.
    void metadataAndCancellation()
    {
        QList<FileItem> list = items(QStringLiteral("/t"), {"a.jpg", "b.txt", "c.jpg", "d.jpg"});
        // A typed name needs no computing, so this file is not read. It still takes up its place
        // in the numbering.
        list[2].manualName = QStringLiteral("manual.jpg");
        const RenameSequence renamer = formatRenamer({"[Camera Model]", "-", "[Sequence]"});
        const RowFilter images{{}, {FileKind::image}};
        CountingMetadata metadata;
        // The positions are 0, none, 1 and 2, so a.jpg gets 001 and d.jpg gets 003, with 002 used
        // up by the typed name. The offset of 10 has no effect once positions are given.
        const Proposals result = proposals(list, renamer, 10, filterPositions(list, images), std::nullopt, {}, {},
                                           metadata.source());
        QCOMPARE(metadata.imageReads, (QStringList{"a.jpg", "d.jpg"}));
        // The missing camera model leaves an empty text, so the name starts with the dash. The
        // field is reported in missingInfo.
        QCOMPARE(nameTexts(result.names), (QStringList{"-001.jpg", "b.txt", "manual.jpg", "-003.jpg"}));
        QCOMPARE(result.names[0].missingInfo, QStringList{"Camera Model"});
        QVERIFY(result.items[0].imageProperties);
        QVERIFY(!result.items[1].imageProperties);
        QVERIFY(!result.items[2].imageProperties);

        // Without filter positions the offset is added to the index.
        QCOMPARE(nameTexts(proposals(list, formatRenamer({"[Sequence]"}), 10, std::nullopt, std::nullopt, {}, {}).names),
                 (QStringList{"011.jpg", "012.txt", "manual.jpg", "014.jpg"}));

        CountingMetadata cancelledMetadata;
        int asked = 0;
        // The question is asked once before each item. With 0 allowed, the run stops before it
        // reads anything; with 2, it reads a.jpg and b.txt and stops at the third item. Even the
        // typed name is dropped: c.jpg comes back under its current name.
        for (const int allowed : {0, 2}) {
            asked = 0;
            const Proposals cancelled = proposals(list, renamer, 0, std::nullopt, std::nullopt, {},
                                                  [&] { return ++asked > allowed; }, cancelledMetadata.source());
            QCOMPARE(cancelled.items, list);
            QCOMPARE(nameTexts(cancelled.names), (QStringList{"a.jpg", "b.txt", "c.jpg", "d.jpg"}));
            for (const ProposedName &name : cancelled.names)
                QVERIFY(name.missingInfo.isEmpty());
        }
        // One object served both runs, so this also proves that the first run read nothing. b.txt
        // is on the list because there was no filter and the kind of file doesn't limit what is
        // read.
        QCOMPARE(cancelledMetadata.imageReads, (QStringList{"a.jpg", "b.txt"}));
    }

    // A filter by kind numbers the matching files among themselves: the positions are 0, none, 1,
    // none, 2, and the photos get 001, 002 and 003 with no gaps for the texts between them.
    void kindFilterNumbering()
    {
        const QList<FileItem> list =
            items(QStringLiteral("/t"), {"p1.jpg", "n1.txt", "p2.png", "n2.txt", "p3.heic"});
        const RowFilter images{{}, {FileKind::image}};
        const RenameSequence renamer = formatRenamer({"[Sequence]"});
        const auto positions = filterPositions(list, images);
        const Proposals result = proposals(list, renamer, 0, positions, std::nullopt, {}, {});
        QCOMPARE(nameTexts(result.names), (QStringList{"001.jpg", "n1.txt", "002.png", "n2.txt", "003.heic"}));
        // The texts keep their names and are rows outside the filter.
        const QList<RenameRow> rows = RenamePreview::rows(result.items, result.names, false, images);
        QCOMPARE(rows[1].isOutsideFilter, true);
        QCOMPARE(rows[1].newName, QStringLiteral("n1.txt"));
        QCOMPARE(rows[2].isOutsideFilter, false);
        // A search text alone never changes a number; positions of another length are ignored.
        const RowFilter text{QStringLiteral("p")};
        QCOMPARE(nameTexts(proposals(list, renamer, 0, filterPositions(list, text), std::nullopt, {}, {}).names),
                 (QStringList{"001.jpg", "002.txt", "003.png", "004.txt", "005.heic"}));
        QCOMPARE(nameTexts(proposals(list, renamer, 0, FilterPositions{0}, std::nullopt, {}, {}).names),
                 (QStringList{"001.jpg", "002.txt", "003.png", "004.txt", "005.heic"}));
    }

    // Files whose names differ only in extension or case share a number, so a photo and its
    // sidecar stay a pair. Here a.jpg, a.xmp and A.JPG get 001 and b.jpg gets 002. Given indices
    // count from 0, so 5 becomes 006, and the list must have one for each item to be used.
    void sharedByName()
    {
        const QList<FileItem> list = items(QStringLiteral("/t"), {"a.jpg", "a.xmp", "b.jpg", "A.JPG"});
        const RenameSequence shared = formatRenamer({"[Sequence]"}, true);
        QCOMPARE(nameTexts(proposals(list, shared, 0, std::nullopt, std::nullopt, {}, {}).names),
                 (QStringList{"001.jpg", "001.xmp", "002.jpg", "001.JPG"}));
        // Indices given for the list are used; of another length they are recomputed.
        QCOMPARE(nameTexts(proposals(list, shared, 0, std::nullopt, QList<qsizetype>{5, 5, 6, 7}, {}, {}).names),
                 (QStringList{"006.jpg", "006.xmp", "007.jpg", "008.JPG"}));
        QCOMPARE(nameTexts(proposals(list, shared, 0, std::nullopt, QList<qsizetype>{5}, {}, {}).names),
                 (QStringList{"001.jpg", "001.xmp", "002.jpg", "001.JPG"}));
        // A renamer that does not share numbers ignores them.
        QCOMPARE(nameTexts(proposals(list, formatRenamer({"[Sequence]"}), 0, std::nullopt, QList<qsizetype>{5, 5, 6, 7},
                                     {}, {}).names),
                 (QStringList{"001.jpg", "002.xmp", "003.jpg", "004.JPG"}));
    }

    void filterPositionsAndSharedIndices()
    {
        const QList<FileItem> list = items(QStringLiteral("/t"), {"a.jpg", "n.txt", "b.JPG", "m.txt", "c.png"});
        // No positions means that the whole list is numbered. A search text or a set of ids gives
        // none, even when the set is empty, while a filter by kind does.
        QVERIFY(!filterPositions(list, RowFilter{QStringLiteral("a")}));
        QVERIFY(!filterPositions(list, RowFilter{{}, {}, {}, QSet<QUuid>{}}));
        const auto images = filterPositions(list, RowFilter{{}, {FileKind::image}});
        QCOMPARE(*images, (FilterPositions{0, std::nullopt, 1, std::nullopt, 2}));
        // Extensions narrow the kind and ignore case: b.JPG keeps position 1 and c.png loses its
        // position.
        const auto jpg = filterPositions(list, RowFilter{{}, {FileKind::image}, {QStringLiteral("jpg")}});
        QCOMPARE(*jpg, (FilterPositions{0, std::nullopt, 1, std::nullopt, std::nullopt}));

        const QList<FileItem> shared = items(QStringLiteral("/t"), {"a.jpg", "a.xmp", "b.jpg", "A.JPG"});
        QCOMPARE(sharedSequenceIndices(shared, std::nullopt), (QList<qsizetype>{0, 0, 1, 0}));
        // Outside the filter positions: 0, and the key is not counted.
        const FilterPositions positions{std::nullopt, 0, 1, 2};
        QCOMPARE(sharedSequenceIndices(shared, positions), (QList<qsizetype>{0, 0, 1, 0}));
        // This order shows that an item outside the filter is not counted. x.jpg comes first and
        // gets 0, yet a.jpg gets 0 as well; had x.jpg been counted, a.jpg would have got 1.
        QCOMPARE(sharedSequenceIndices(items(QStringLiteral("/t"), {"x.jpg", "a.jpg", "b.jpg", "a.xmp"}),
                                       FilterPositions{std::nullopt, 0, 1, 2}),
                 (QList<qsizetype>{0, 0, 1, 0}));
        // Positions of another length are ignored.
        QCOMPARE(sharedSequenceIndices(shared, FilterPositions{std::nullopt}), (QList<qsizetype>{0, 0, 1, 0}));
        // Folders of the same name in different places do not share.
        QCOMPARE(sharedSequenceIndices(items(QStringLiteral("/t"), {"x/a.jpg", "y/a.jpg", "x/./A.png"}), std::nullopt),
                 (QList<qsizetype>{0, 1, 0}));
    }

    void sortItems()
    {
        QCOMPARE(RenamePreview::sortItems({}, FileSortField::name, true).size(), 0);
        QList<FileItem> list = items(QStringLiteral("/t"), {"img 10.jpg", "IMG 2.jpg", "a.txt", "b.txt"});
        list[0].dateModified = day(3);
        list[2].dateModified = day(2);
        list[1].currentName = QStringLiteral("z");
        // Ranks belong to ids, so both items with this id share one place, in list order. By
        // current name the id first ranks at b.txt, ahead of “img 10.jpg”. “IMG 2.jpg” therefore
        // lands there too, although its current name is “z”.
        list[3].id = list[1].id; // a repeated id stays with the first of its rank
        // Lists the original names, since those still tell the items apart after one of them got
        // another current name.
        auto order = [](const QList<FileItem> &sorted) {
            QStringList names;
            for (const FileItem &i : sorted)
                names << i.originalName;
            return names;
        };
        // An item without a date sorts as the distant past, so it comes first in rising order.
        QCOMPARE(order(RenamePreview::sortItems(list, FileSortField::dateModified, true)),
                 (QStringList{"IMG 2.jpg", "b.txt", "a.txt", "img 10.jpg"}));
        // Items of equal rank keep their list order in this direction too. Reversing the rising
        // result would put b.txt before “IMG 2.jpg”.
        QCOMPARE(order(RenamePreview::sortItems(list, FileSortField::dateModified, false)),
                 (QStringList{"img 10.jpg", "a.txt", "IMG 2.jpg", "b.txt"}));
        // By the names the items have now.
        QCOMPARE(order(RenamePreview::sortItems(list, FileSortField::newName, true)),
                 (QStringList{"a.txt", "IMG 2.jpg", "b.txt", "img 10.jpg"}));
        // The date taken falls back to the creation date, then to the distant past.
        list[0].imageProperties = ImageProperties{};
        list[0].imageProperties->dateTaken = day(9);
        list[2].dateCreated = day(5);
        QCOMPARE(order(RenamePreview::sortItems(list, FileSortField::dateTaken, true)),
                 (QStringList{"IMG 2.jpg", "b.txt", "a.txt", "img 10.jpg"}));
    }

    // A scan leaves the files' dates unread; only a renamer that reads dates, and a sort by
    // a date, read them (all of them, before the first name).
    void datesAreReadWhenARenamerOrSortNeedsThem_data()
    {
        QTest::addColumn<RenameAction>("action");
        QTest::addColumn<bool>("readsDates");
        QTest::addColumn<QString>("firstName");
        RenameAction prefix = RenameAction::makeAction(RenameActionType::addPrefix);
        prefix.format = {FormatToken::literal(QStringLiteral("x_"))};
        RenameAction year = RenameAction::makeAction(RenameActionType::customFormat);
        year.format = {FormatToken::metadata(QStringLiteral("Year")), FormatToken::literal(QStringLiteral(" ")),
                       FormatToken::metadata(QStringLiteral("File Name"))};
        year.dateFormatType = 1; // date modified
        RenameAction date = RenameAction::makeAction(RenameActionType::dateFormat);
        date.dateFormatType = 1;
        date.format = {FormatToken::metadata(QStringLiteral("Month"))};
        QTest::newRow("prefix") << prefix << false << QStringLiteral("x_a.txt");
        QTest::newRow("year field") << year << true << QStringLiteral("2004 a.txt");
        QTest::newRow("date action") << date << true << QStringLiteral("01.txt");
    }

    void datesAreReadWhenARenamerOrSortNeedsThem()
    {
        QFETCH(RenameAction, action);
        QFETCH(bool, readsDates);
        QFETCH(QString, firstName);
        QTemporaryDir dir;
        // The first value is 23:33 UTC on 1 January 2004. It falls in January 2004 in every time
        // zone, so the expected year and month don't depend on where the test runs.
        const qint64 seconds[] = {1'073'000'000, 1'000'000'000, 1'100'000'000}; // a.txt: January 2004
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.txt").arg(QChar(u'a' + i)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Closed before the times are set, so that nothing done to the open file can change
            // them again.
            file.close();
            // The first entry is the access time and the second the modification time, which is
            // the one the tests look at.
            const struct timespec times[2] = {{seconds[i], 0}, {seconds[i], 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        }
        const QList<FileItem> scanned = FileScanner::scan({QUrl::fromLocalFile(dir.path())});
        QCOMPARE(scanned.size(), 3);
        // Pending statuses are the starting point for the checks below. If the scan read the dates
        // itself, they could not show who needed them.
        QVERIFY(anyFileStatusPending(scanned));

        // This variable hides the helper function of the same name for the rest of the test.
        const Proposals named = proposals(scanned, RenameSequence{"r", "r", {action}}, 0, std::nullopt,
                                          std::nullopt, {}, {});
        QCOMPARE(named.names.first().name, firstName);
        // With a renamer that reads dates, not one item may stay pending, including those after
        // the first.
        QCOMPARE(anyFileStatusPending(named.items), !readsDates);
        QVERIFY(named.names.first().missingInfo.isEmpty());

        // Sorting by name reads nothing; by a date, every date.
        QVERIFY(anyFileStatusPending(RenamePreview::sortItems(scanned, FileSortField::name, true)));
        const QList<FileItem> byDate = RenamePreview::sortItems(scanned, FileSortField::dateModified, true);
        QStringList order;
        for (const FileItem &item : byDate)
            order << item.originalName;
        // The dates are from 2001 for b.txt, January 2004 for a.txt and November 2004 for c.txt,
        // so this order can't come from the names.
        QCOMPARE(order, (QStringList{"b.txt", "a.txt", "c.txt"}));
        QVERIFY(!anyFileStatusPending(byDate));
    }

    // Reading many statuses stops when asked to, with what was read so far.
    void loadingStatusesStopsWhenCancelled()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 5000; ++i) {
            QFile file(dir.filePath(QStringLiteral("f%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QList<FileItem> list = FileScanner::scan({QUrl::fromLocalFile(dir.path())});
        QCOMPARE(list.size(), 5000);
        // Statuses are filled in on the given list itself. The check asks only that something is
        // left unread, not how much, and the next call completes the same list.
        loadFileStatuses(list, [] { return true; });
        QVERIFY(anyFileStatusPending(list));
        loadFileStatuses(list, [] { return false; });
        QVERIFY(!anyFileStatusPending(list));
        for (const FileItem &item : list)
            QVERIFY(item.dateModified);
    }

    // Folders have no image properties. They are never read and don't count as needing a read, but
    // progress includes them: three items report 3 of 3 although two files were read.
    void preloadImageProperties()
    {
        QList<FileItem> list = items(QStringLiteral("/t"), {"a.jpg", "dir", "b.jpg"});
        list[1].isDirectory = true;
        QVERIFY(needsImagePropertiesForSort(list, FileSortField::dateTaken));
        QVERIFY(!needsImagePropertiesForSort(list, FileSortField::dateModified));
        QVERIFY(!needsImagePropertiesForSort({}, FileSortField::dateTaken));

        CountingMetadata metadata;
        Calls calls;
        const QList<FileItem> loaded = RenamePreview::preloadImageProperties(
            list, [&](qsizetype d, qsizetype t) { calls << std::make_pair(d, t); }, [] { return false; },
            metadata.source());
        QCOMPARE(metadata.imageReads, (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(calls, (Calls{{1, 3}, {2, 3}, {3, 3}}));
        QCOMPARE(dateTakenOf(loaded[0]), day(20));
        QVERIFY(!loaded[1].imageProperties);
        QVERIFY(!needsImagePropertiesForSort(loaded, FileSortField::dateTaken));
        // Loaded records are not read again.
        RenamePreview::preloadImageProperties(loaded, {}, {}, metadata.source());
        // Still the two reads from the first call, since records that are already there are kept.
        QCOMPARE(metadata.imageReads.size(), 2);

        // Cancelled after the first item: the items come back as they were given.
        int asked = 0;
        // The first question is answered with no and the second with yes, so one item is handled
        // before the stop. What was read for it is not in the returned list.
        const QList<FileItem> cancelled = RenamePreview::preloadImageProperties(
            list, {}, [&] { return ++asked > 1; }, metadata.source());
        QCOMPARE(cancelled, list);
    }

    // Rows shown while names are still being computed. They carry the old name and the dates known
    // so far, with the distant past for an unknown date taken, and they never count as a rename.
    void pendingRows()
    {
        QList<FileItem> list = items(QStringLiteral("/t"), {"a.jpg", "b"});
        list[1].isDirectory = true;
        list[1].dateModified = day(4);
        list[1].manualName = QStringLiteral("m");
        QVERIFY(RenamePreview::pendingRows(std::span<const FileItem>()).isEmpty());
        // The span points into the list's own storage, so the list must not change while it is in
        // use. cbegin and cend avoid a detach, which would move that storage.
        const QList<RenameRow> rows = RenamePreview::pendingRows(std::span(list.cbegin() + 1, list.cend()));
        QCOMPARE(rows.size(), 1);
        // The whole row is compared, so a field not set here must still have its default. The
        // typed name “m” must not show up in it.
        RenameRow expected;
        expected.id = list[1].id;
        expected.url = list[1].url();
        expected.oldName = QStringLiteral("b");
        expected.isDirectory = true;
        expected.dateAdded = day(1);
        expected.dateModified = day(4);
        expected.dateTaken = FileItem::distantPast();
        expected.isNamePending = true;
        QCOMPARE(rows[0], expected);
        QVERIFY(!rows[0].willRename());
    }

    // Shows what happens to a proposed name in each kind of row. Outside the filter it is kept as
    // proposedName and nothing counts as rejected; inside the filter, a name turned down for
    // missing information or a leading dot moves to rejectedName. In these cases newName is the
    // name the file has already.
    void rowKinds()
    {
        QTemporaryDir dir;
        QList<FileItem> list = filesIn(dir, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
        list[1].manualName = QStringLiteral("Manual.txt");
        const QList<ProposedName> names{{QStringLiteral("x/y.txt"), {}},
                                        {QStringLiteral("Manual.txt"), {}},
                                        {QStringLiteral("photo.jpg"), {QStringLiteral("Camera Model")}},
                                        {QStringLiteral(".hidden"), {}},
                                        {QStringLiteral("keep.txt"), {}}};
        // The ids let c.txt, d.txt and e.txt through, which leaves the first two rows outside the
        // filter.
        const RowFilter filter{{}, {}, {}, QSet<QUuid>{list[2].id, list[3].id, list[4].id}};
        const QList<RenameRow> rows = RenamePreview::rows(list, names, true, filter);
        QCOMPARE(rows.size(), 5);

        QCOMPARE(rows[0].isOutsideFilter, true);
        QCOMPARE(rows[0].newName, QStringLiteral("a.txt"));
        QCOMPARE(rows[0].rejectedName, std::nullopt);
        QCOMPARE(rows[0].proposedName, QStringLiteral("x/y.txt"));

        QCOMPARE(rows[1].isOutsideFilter, true);
        QCOMPARE(rows[1].isManualName, true);

        // Skipped and unusable rows keep their names; the name they were refused is kept.
        const RenameRow unfiltered = RenamePreview::rows(list, names, true, RowFilter{})[0];
        QCOMPARE(unfiltered.newName, QStringLiteral("x:y.txt"));

        QCOMPARE(rows[2].isSkippedForMissingInfo, true);
        QCOMPARE(rows[2].newName, QStringLiteral("c.txt"));
        QCOMPARE(rows[2].rejectedName, QStringLiteral("photo.jpg"));
        QCOMPARE(rows[2].missingInfo, QStringList{"Camera Model"});

        QCOMPARE(rows[3].nameProblem, RenameEngine::UnusableName::hidden);
        QCOMPARE(rows[3].newName, QStringLiteral("d.txt"));
        QCOMPARE(rows[3].rejectedName, QStringLiteral(".hidden"));

        QCOMPARE(rows[4].newName, QStringLiteral("keep.txt"));
        QVERIFY(rows[4].willRename());
        // Row 4 is the one real rename. The others stay as they are for three different reasons:
        // the filter, missing information and an unusable name.
        for (qsizetype i = 0; i < 4; ++i)
            QVERIFY(!rows[i].willRename());

        // With skipping off the row with missing information is planned.
        const QList<RenameRow> unskipped = RenamePreview::rows(list, names, false, RowFilter{});
        QCOMPARE(unskipped[2].newName, QStringLiteral("photo.jpg"));
        QCOMPARE(unskipped[2].missingInfo, QStringList{"Camera Model"});
        QVERIFY(unskipped[2].willRename());
    }

    // Rows that keep their name hold on to it: a later file that wants it gets a number.
    void heldNames()
    {
        QTemporaryDir dir;
        const QList<FileItem> list = filesIn(dir, {"a.txt", "b.txt", "c.txt", "d.txt"});
        const QList<ProposedName> names{{QStringLiteral(".a"), {}},
                                        {QStringLiteral("new.txt"), {QStringLiteral("Year")}},
                                        {QStringLiteral("a.txt"), {}},
                                        {QStringLiteral("b.txt"), {}}};
        QCOMPARE(newNames(RenamePreview::rows(list, names, true, RowFilter{})),
                 (QStringList{"a.txt", "b.txt", "a 2.txt", "b 2.txt"}));
        // Outside the filter, the file stays as well.
        const RowFilter onlyLast{{}, {}, {}, QSet<QUuid>{list[2].id, list[3].id}};
        QCOMPARE(newNames(RenamePreview::rows(list, named({"x.txt", "y.txt", "a.txt", "b.txt"}), false, onlyLast)),
                 (QStringList{"a.txt", "b.txt", "a 2.txt", "b 2.txt"}));
    }

    // The same list planned all at once and range by range, with a swap, collisions across a
    // range boundary and a skipped file.
    void chunkedAgainstAllAtOnce()
    {
        QTemporaryDir dir;
        const QList<FileItem> list =
            filesIn(dir, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"});
        // The first two files swap names, three files want “x.txt” from different ranges, and the
        // last one wants “e.txt”, whose owner is skipped and keeps it.
        QList<ProposedName> names = named({"b.txt", "a.txt", "x.txt", "x.txt", "e-new.txt", "x.txt", "e.txt"});
        names[4].missingInfo = {QStringLiteral("Artist")};

        const QList<RenameRow> all = RenamePreview::rows(list, names, true, RowFilter{});
        // Planned at once, the swap works because both names are known to become free. The wishes
        // for “x.txt” are served in list order: x, x 2, x 3.
        QCOMPARE(newNames(all), (QStringList{"b.txt", "a.txt", "x.txt", "x 2.txt", "e.txt", "x 3.txt", "e 2.txt"}));
        QCOMPARE(all[0].isDuplicate, false);
        QCOMPARE(all[3].isDuplicate, true);
        QCOMPARE(all[4].isSkippedForMissingInfo, true);

        // One planner serves all the ranges and remembers the names it has given out. With a new
        // one for each range, “x.txt” would be handed out again in the second. The ranges must
        // also come in list order for the numbers to match.
        RenameEngine::DestinationPlanner planner;
        QList<RenameRow> chunked;
        for (const auto &[from, to] : {std::pair{0, 3}, std::pair{3, 5}, std::pair{5, 7}})
            chunked += chunkRows(list.mid(from, to - from), names.mid(from, to - from), true, RowFilter{}, planner);
        // Without the vacated names the swap is numbered; everything else is the same.
        QCOMPARE(newNames(chunked), (QStringList{"b 2.txt", "a 2.txt", "x.txt", "x 2.txt", "e.txt", "x 3.txt", "e 2.txt"}));
        QCOMPARE(chunked[0].isDuplicate, true);
        // The first two rows are left out because the swap is where the two ways of planning
        // differ.
        for (qsizetype i = 2; i < all.size(); ++i)
            QCOMPARE(chunked[i], all[i]);

        // The final replan on the kept names gives the all-at-once rows.
        QCOMPARE(RenamePreview::rows(list, names, true, RowFilter{}), all);

        // Rows pair items and names by index, as many as the shorter list.
        QCOMPARE(RenamePreview::rows(list, names.mid(0, 2), true, RowFilter{}).size(), 2);
    }

    // A folder big enough that the planner lists it at some point: the first ranges look
    // names up one by one and later ones read the listing, with the same answers. Every file
    // wants its neighbour's name: taken on disk range by range, freed when planned at once.
    void bigFolderChain()
    {
        QTemporaryDir dir;
        QStringList files;
        QStringList wanted;
        for (int i = 0; i < 400; ++i) {
            files << QStringLiteral("f%1.txt").arg(i, 3, 10, QChar(u'0'));
            // The last file wants the first one's name, which closes the chain into a ring:
            // f399.txt wants f000.txt. No name is free until the whole list is taken into account.
            wanted << QStringLiteral("f%1.txt").arg((i + 1) % 400, 3, 10, QChar(u'0'));
        }
        const QList<FileItem> list = filesIn(dir, files);
        const QList<ProposedName> names = named(wanted);

        RenameEngine::DestinationPlanner planner;
        QList<RenameRow> chunked;
        // 400 files in ranges of 25 make 16 calls on one planner.
        for (qsizetype from = 0; from < list.size(); from += 25)
            chunked += chunkRows(list.mid(from, 25), names.mid(from, 25), false, RowFilter{}, planner);
        QStringList numbered;
        // Takes “.txt” off and puts the number before it, so f001.txt becomes “f001 2.txt”.
        for (const QString &name : wanted)
            numbered << name.chopped(4) + QStringLiteral(" 2.txt");
        QCOMPARE(newNames(chunked), numbered);

        // With the whole list known, each wanted name is given up by another file in it, so none
        // needs a number.
        QCOMPARE(newNames(RenamePreview::rows(list, names, false, RowFilter{})), wanted);
    }
};

QTEST_GUILESS_MAIN(TestRenamePreview)
#include "tst_renamepreview.moc"
