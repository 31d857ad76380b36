/*
 * Checks the rows of the rename preview: when a row will be renamed, when two rows are equal, and
 * how rows are filtered and sorted. makeRow fills in the path and the names, and the cases add the
 * flags and dates they are about. Filtering is checked on a row and on the matching file item, and
 * sorting is checked directly and through the separate comparators, where both ways must agree.
 * Order is compared by old name, since the ids are random.
 */
#include "engine/FileSortField.h"
#include "engine/RenameRow.h"
#include "engine/RowFilter.h"
#include "model/FileItem.h"
#include "platform/NameCollator.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Each call makes a new id, so a test that needs the same row twice copies it. Flags, dates and
// optional names keep their defaults until the caller sets them.
RenameRow makeRow(const QString &path, const QString &oldName, const QString &newName)
{
    RenameRow row;
    row.id = QUuid::createUuid();
    row.url = QUrl::fromLocalFile(path);
    row.oldName = oldName;
    row.newName = newName;
    return row;
}

// Noon in UTC, so that neither the time zone of the machine nor a change of clocks can shift a
// date. The argument is a day of January and must lie between 1 and 31.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 1, d), QTime(12, 0), QTimeZone::utc());
}

// Keeps the order of the rows, so comparing the result checks order as well as content.
QStringList oldNames(const QList<RenameRow> &rows)
{
    QStringList names;
    for (const RenameRow &row : rows)
        names << row.oldName;
    return names;
}

} // namespace

class TestPreviewRows : public QObject
{
    Q_OBJECT

private slots:
    void willRename_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("renames");
        // Both spellings look the same on screen, but the first has one character for the accented
        // letter and the second has two, so QString treats them as different.
        const QString nfc = QStringLiteral("Caf\u00e9.txt");
        const QString nfd = QStringLiteral("Cafe\u0301.txt");
        QTest::newRow("planned change") << "a.txt" << "b.txt" << "" << true;
        QTest::newRow("same name") << "a.txt" << "a.txt" << "" << false;
        // The engine moves a file whose name changes only its normalisation form (two names on
        // Linux), so the row says so too.
        QTest::newRow("composed to decomposed") << nfc << nfd << "" << true;
        QTest::newRow("decomposed to composed") << nfd << nfc << "" << true;
        QTest::newRow("case change") << "readme.txt" << "README.txt" << "" << true;
        QTest::newRow("pending") << "a.txt" << "" << "pending" << false;
        // In this row and the two after it the names differ, so it is the state alone that holds
        // the rename back.
        QTest::newRow("name problem") << "a.txt" << "b.txt" << "problem" << false;
        QTest::newRow("skipped") << "a.txt" << "b.txt" << "skipped" << false;
        QTest::newRow("outside filter") << "a.txt" << "b.txt" << "outside" << false;
    }
    void willRename()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, state);
        QFETCH(bool, renames);
        RenameRow row = makeRow(QStringLiteral("/tmp/") + oldName, oldName, newName);
        // The state sets at most one of these fields; the empty state sets none, which leaves the
        // names to decide.
        row.isNamePending = state == QLatin1String("pending");
        if (state == QLatin1String("problem"))
            row.nameProblem = RenameEngine::UnusableName::hidden;
        row.isSkippedForMissingInfo = state == QLatin1String("skipped");
        row.isOutsideFilter = state == QLatin1String("outside");
        QCOMPARE(row.willRename(), renames);
    }

    void equality()
    {
        RenameRow a = makeRow(QStringLiteral("/tmp/x.txt"), QStringLiteral("Caf\u00e9"), QStringLiteral("n"));
        a.proposedName = QStringLiteral("Caf\u00e9");
        a.missingInfo = {QStringLiteral("Caf\u00e9")};
        RenameRow b = a;
        // The proposed name and the missing info are compared by canonical equivalence, so a
        // composed and a decomposed accent leave the rows equal.
        b.proposedName = QStringLiteral("Cafe\u0301");
        b.missingInfo = {QStringLiteral("Cafe\u0301")};
        QVERIFY(a == b);
        // The names decide willRename and compare exactly.
        b.oldName = QStringLiteral("Cafe\u0301");
        QVERIFY(!(a == b));
        // Starting again from a copy of a leaves one difference at a time, so each failed
        // comparison has a single cause.
        b = a;
        b.proposedName.reset();
        QVERIFY(!(a == b));
        b = a;
        b.oldName = QStringLiteral("caf\u00e9");
        QVERIFY(!(a == b));
        b = a;
        b.dateTaken = day(1);
        QVERIFY(!(a == b));
        b = a;
        // This stores an empty string in the optional, which is not equal to having no rejected
        // name at all.
        b.rejectedName = QString();
        QVERIFY(!(a == b));
    }

    void kind()
    {
        // The directory flag comes before the extension, so the .2024 at the end of the name plays
        // no part.
        RenameRow row = makeRow(QStringLiteral("/tmp/Photos.2024"), QStringLiteral("Photos.2024"), QString());
        row.isDirectory = true;
        QCOMPARE(row.kind(), FileKind::folder);
        // The old name is empty here, so the kind has to come from the URL. The case of the
        // extension does not matter.
        QCOMPARE(makeRow(QStringLiteral("/tmp/a.JPG"), QString(), QString()).kind(), FileKind::image);
        QCOMPARE(makeRow(QStringLiteral("/tmp/README"), QString(), QString()).kind(), FileKind::other);
    }

    void filterActivity_data()
    {
        QTest::addColumn<RowFilter>("filter");
        QTest::addColumn<bool>("active");
        // The braces fill the filter by position: search text, kinds, extensions, then ids. A part
        // left out sets no condition.
        QTest::newRow("default") << RowFilter{} << false;
        QTest::newRow("three spaces") << RowFilter{QStringLiteral("   ")} << false;
        QTest::newRow("a tab") << RowFilter{QStringLiteral("\t")} << false;
        QTest::newRow("no-break space") << RowFilter{QStringLiteral("\u00a0 ")} << false;
        // Spaces, tabs and no-break spaces around the text are ignored, but a line break is not,
        // so this filter searches for one.
        QTest::newRow("line break is text") << RowFilter{QStringLiteral("\n")} << true;
        QTest::newRow("text") << RowFilter{QStringLiteral(" a ")} << true;
        QTest::newRow("kinds") << RowFilter{{}, {FileKind::image}} << true;
        QTest::newRow("extensions") << RowFilter{{}, {}, {QStringLiteral("jpg")}} << true;
        // An empty set of ids is a condition that no row meets, unlike a missing set. Empty kinds
        // or extensions set no condition.
        QTest::newRow("empty onlyIDs") << RowFilter{{}, {}, {}, QSet<QUuid>{}} << true;
    }
    void filterActivity()
    {
        QFETCH(RowFilter, filter);
        QFETCH(bool, active);
        QCOMPARE(filter.isActive(), active);
        const QList<RenameRow> rows{makeRow(QStringLiteral("/tmp/a.txt"), QStringLiteral("a.txt"), QStringLiteral("b"))};
        // An inactive filter must hand back the same rows in the same order.
        if (!active)
            QCOMPARE(filter.filter(rows), rows);
    }

    void rowMatches_data()
    {
        QTest::addColumn<RowFilter>("filter");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("proposed"); // "-" for none
        QTest::addColumn<bool>("passes");
        const RowFilter jpg{{}, {}, {QStringLiteral("jpg")}};
        const RowFilter images{{}, {FileKind::image}};
        QTest::newRow("extension in other case") << jpg << "/t/photo.JPG" << false << "-" << true;
        QTest::newRow("no extension") << jpg << "/t/photo" << false << "-" << false;
        // The extension test also applies to folders, while the kind test treats a folder as a
        // folder whatever its name ends in.
        QTest::newRow("folder extension") << RowFilter{{}, {}, {QStringLiteral("2024")}} << "/t/Photos.2024" << true
                                          << "-" << true;
        QTest::newRow("kind image") << images << "/t/a.png" << false << "-" << true;
        QTest::newRow("kind of folder named like a photo") << images << "/t/a.png" << true << "-" << false;
        // The space and the tab around the text are trimmed, and img is then found without regard
        // to case.
        QTest::newRow("text in old name") << RowFilter{QStringLiteral(" IMG\t")} << "/t/img_0042.jpg" << false << "-"
                                          << true;
        QTest::newRow("accent counts") << RowFilter{QStringLiteral("cafe")} << "/t/caf\u00e9.jpg" << false << "-"
                                       << false;
        // The new name of this row is "new.txt" but its proposed name wins.
        QTest::newRow("text in proposed name") << RowFilter{QStringLiteral("wanted")} << "/t/a.txt" << false
                                               << "Wanted.txt" << true;
        QTest::newRow("new name ignored when proposed") << RowFilter{QStringLiteral("new")} << "/t/a.txt" << false
                                                        << "Wanted.txt" << false;
        QTest::newRow("new name when none proposed") << RowFilter{QStringLiteral("new")} << "/t/a.txt" << false
                                                     << "-" << true;
        // The text does occur in a.txt, but a row must meet every condition that is set, and this
        // file is not audio.
        QTest::newRow("kind fails before text") << RowFilter{QStringLiteral("a"), {FileKind::audio}} << "/t/a.txt"
                                                << false << "-" << false;
    }
    void rowMatches()
    {
        QFETCH(RowFilter, filter);
        QFETCH(QString, path);
        QFETCH(bool, isDirectory);
        QFETCH(QString, proposed);
        QFETCH(bool, passes);
        // Takes what follows the last slash. Without a slash lastIndexOf gives -1, and the whole
        // path would be the name.
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        RenameRow row = makeRow(path, name, QStringLiteral("new.txt"));
        row.isDirectory = isDirectory;
        if (proposed != QLatin1String("-"))
            row.proposedName = proposed;
        QCOMPARE(filter.matches(row), passes);
        // Filtering a list of one row must agree with asking about the row itself.
        QCOMPARE(filter.filter({row}).size(), passes ? 1 : 0);

        // The same tests on the file and the name computed for it.
        FileItem item(row.id, row.url, name, {}, {}, day(1), isDirectory, false);
        // The item does not carry the planned name, so it is passed in, chosen as for a row: the
        // proposed name if there is one, otherwise the new name.
        QCOMPARE(filter.matches(item, row.proposedName.value_or(row.newName)), passes);
    }

    void onlyIDs()
    {
        const QList<RenameRow> rows{makeRow(QStringLiteral("/t/a"), QStringLiteral("a"), QStringLiteral("x")),
                                    makeRow(QStringLiteral("/t/b"), QStringLiteral("b"), QStringLiteral("y")),
                                    makeRow(QStringLiteral("/t/c"), QStringLiteral("c"), QStringLiteral("z"))};
        const RowFilter none{{}, {}, {}, QSet<QUuid>{}};
        QVERIFY(none.filter(rows).isEmpty());
        // The ids are given as c, a, but the result is a, c: the set decides which rows stay, and
        // the list decides their order.
        const RowFilter some{{}, {}, {}, QSet<QUuid>{rows[2].id, rows[0].id}};
        QCOMPARE(oldNames(some.filter(rows)), (QStringList{"a", "c"}));
    }

    void sortFields()
    {
        // The order of the fields is part of the check, and the titles below are compared in that
        // same order.
        QCOMPARE(FileSortFields::allCases(),
                 (QList<FileSortField>{FileSortField::name, FileSortField::newName, FileSortField::dateAdded,
                                       FileSortField::dateModified, FileSortField::dateTaken}));
        QStringList titles;
        for (FileSortField field : FileSortFields::allCases())
            titles << FileSortFields::title(field);
        QCOMPARE(titles, (QStringList{"Name", "New Name", "Date Added", "Date Modified", "Date Taken"}));
    }

    void sorting_data()
    {
        QTest::addColumn<FileSortField>("field");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");
        // Rows (old name, new name, added, modified, taken):
        //   "img 10.jpg"  "b"   day 3  day 1         day 5
        //   "IMG 2.jpg"   "A 9" day 1  unknown       day 5
        //   "file 9"      "a 10" day 2 day 2         unknown
        //   "Alpha"       "c"   day 1  day 4         day 5
        QTest::newRow("name") << FileSortField::name << true
                              << QStringList{"Alpha", "file 9", "IMG 2.jpg", "img 10.jpg"};
        QTest::newRow("name descending") << FileSortField::name << false
                                         << QStringList{"img 10.jpg", "IMG 2.jpg", "file 9", "Alpha"};
        // The same rules apply to the new names: A 9, a 10, b, c.
        QTest::newRow("new name") << FileSortField::newName << true
                                  << QStringList{"IMG 2.jpg", "file 9", "img 10.jpg", "Alpha"};
        // Equal dates keep list order in both directions.
        QTest::newRow("date added") << FileSortField::dateAdded << true
                                    << QStringList{"IMG 2.jpg", "Alpha", "file 9", "img 10.jpg"};
        // IMG 2.jpg and Alpha share day 1 and stay in that order. Reversing the ascending result
        // would swap them, so the comparison has to be turned round instead.
        QTest::newRow("date added descending") << FileSortField::dateAdded << false
                                               << QStringList{"img 10.jpg", "file 9", "IMG 2.jpg", "Alpha"};
        // An unknown date is stored as the distant past, so it sorts as earlier than any real
        // date: first when ascending and last when descending.
        QTest::newRow("unknown modification first") << FileSortField::dateModified << true
                                                    << QStringList{"IMG 2.jpg", "img 10.jpg", "file 9", "Alpha"};
        QTest::newRow("unknown modification last") << FileSortField::dateModified << false
                                                   << QStringList{"Alpha", "file 9", "img 10.jpg", "IMG 2.jpg"};
        // Three rows share day 5, and the name settles their order: Alpha, IMG 2, img 10. When
        // descending, the name order is reversed along with the date.
        QTest::newRow("date taken then name") << FileSortField::dateTaken << true
                                              << QStringList{"file 9", "Alpha", "IMG 2.jpg", "img 10.jpg"};
        QTest::newRow("date taken then name, descending")
            << FileSortField::dateTaken << false << QStringList{"img 10.jpg", "IMG 2.jpg", "Alpha", "file 9"};
    }
    void sorting()
    {
        QFETCH(FileSortField, field);
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        const QDateTime past = FileItem::distantPast();
        struct RowCase { const char *oldName, *newName; QDateTime added, modified, taken; };
        // The list order matters for the expected results: rows with equal dates must come out in
        // the order given here.
        const RowCase cases[] = {{"img 10.jpg", "b", day(3), day(1), day(5)},
                              {"IMG 2.jpg", "A 9", day(1), past, day(5)},
                              {"file 9", "a 10", day(2), day(2), past},
                              {"Alpha", "c", day(1), day(4), day(5)}};
        QList<RenameRow> rows;
        for (const RowCase &s : cases) {
            RenameRow row = makeRow(QStringLiteral("/t/") + s.oldName, s.oldName, s.newName);
            row.dateAdded = s.added;
            row.dateModified = s.modified;
            row.dateTaken = s.taken;
            rows << row;
        }
        // A fixed locale keeps the order of names the same on machines with other language
        // settings.
        const NameCollator collator(QStringLiteral("en_US"));
        // sortRows works in place, so it gets a copy, and the unsorted rows remain for the second
        // pass.
        QList<RenameRow> sorted = rows;
        FileSortFields::sortRows(sorted, field, ascending, collator);
        QCOMPARE(oldNames(sorted), expected);

        // The comparators give the same order when applied one after the other.
        const auto comparators = FileSortFields::comparators(field, ascending, collator);
        // The date taken needs a second comparator for the name; the other fields have one.
        QCOMPARE(comparators.size(), FileSortFields::isDateTaken(field) ? 2 : 1);
        QList<RenameRow> bySlowPath = rows;
        // The sort has to be stable because rows that tie on all comparators must keep their list
        // order, as sortRows does for equal dates.
        std::stable_sort(bySlowPath.begin(), bySlowPath.end(), [&](const RenameRow &a, const RenameRow &b) {
            for (const auto &compare : comparators) {
                // The first comparator that sees a difference decides. The direction is already
                // part of the result, so the sign is used as it is.
                if (const int order = compare(a, b))
                    return order < 0;
            }
            // Equal rows must give false both ways round, as the standard sort requires of its
            // comparison.
            return false;
        });
        QCOMPARE(oldNames(bySlowPath), expected);
    }
};

QTEST_GUILESS_MAIN(TestPreviewRows)
#include "tst_previewrows.moc"
