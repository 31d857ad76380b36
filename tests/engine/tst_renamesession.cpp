/*
 * Checks how a RenameSession looks after its list of files: adding without duplicates, moving,
 * reordering, naming, merging loaded metadata, removing and clearing. Apart from newSession() and
 * addItemsDropsKnownKeys(), the tests start from fiveItems(), call the session's methods and look
 * at the items left. Where order matters, sequence() turns the list into one string to compare.
 * The paths under /list are only text, while the adding test makes real files because it goes
 * through FileScanner. Each test builds its own session, so none depends on another.
 */
#include "engine/FileScanner.h"
#include "engine/RenameSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives each record a fresh id, so two calls with the same path differ in id and can only be
// recognised as the same file by their path.
FileItem item(const QString &path)
{
    return FileItem(QUuid::createUuid(), QUrl::fromLocalFile(path), std::nullopt, std::nullopt, std::nullopt,
                    FileItem::distantPast(), false, false);
}

// A session holding a, b, c, d, e (names and paths "/list/a" ...).
RenameSession fiveItems()
{
    RenameSession session;
    // One-letter names let sequence() spell the whole order, so the untouched list reads "abcde".
    for (const char *name : {"a", "b", "c", "d", "e"})
        session.items.append(item(QStringLiteral("/list/") + QLatin1String(name)));
    return session;
}

QString sequence(const RenameSession &session)
{
    QString result;
    for (const FileItem &i : session.items)
        result += i.originalName;
    return result;
}

// Looks an id up by name, since ids are random on each run. A name not in the list, such as "?" in
// the reorder rows, gives an id that matches no item.
QUuid idOf(const RenameSession &session, const QString &name)
{
    for (const FileItem &i : session.items) {
        if (i.originalName == name)
            return i.id;
    }
    return QUuid::createUuid(); // a stranger
}

} // namespace

class TestRenameSession : public QObject
{
    Q_OBJECT

private slots:
    void newSession()
    {
        RenameSession session;
        QVERIFY(session.items.isEmpty() && !session.renamer && session.scope.accessed().isEmpty());
        QCOMPARE(session.scanOptions, ScanOptions{});
        QVERIFY(session.scanOptions.includeSubfolders && !session.scanOptions.wantsFolders());
    }

    void addItemsDropsKnownKeys()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("sub"));
        for (const char *name : {"sub/x.txt", "y.txt", "sub/z.txt"})
            QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
        RenameSession session;
        // z.txt goes in first by itself. The folder scan then finds x, y and z, and only x and y
        // are appended; scanning the folder again adds nothing.
        session.addItems(FileScanner::scan({QUrl::fromLocalFile(dir.filePath("sub/z.txt"))}));
        session.addItems(FileScanner::scan({QUrl::fromLocalFile(dir.path())}));
        session.addItems(FileScanner::scan({QUrl::fromLocalFile(dir.path())}));
        // Inside one batch too: the same file twice keeps the first.
        const FileItem y = item(dir.filePath("y.txt"));
        // new.txt is not created on disk, so a record need not have a file behind it to be
        // compared. Of these three, y is already in the session and the second new.txt repeats the
        // first, so one item is added.
        session.addItems({item(dir.filePath("new.txt")), y, item(dir.filePath("new.txt"))});
        QCOMPARE(sequence(session), QStringLiteral("z.txtx.txty.txtnew.txt"));
    }

    void moveItems_data()
    {
        QTest::addColumn<QList<qsizetype>>("offsets");
        QTest::addColumn<qsizetype>("destination");
        QTest::addColumn<QString>("expected");
        // The destination is a gap in the list as it was before the move. Here a and c leave
        // "bde", and gap 4, before e, becomes index 2 because two items ahead of it were taken
        // out: "bdace".
        QTest::newRow("two forward") << QList<qsizetype>{0, 2} << qsizetype(4) << "bdace";
        QTest::newRow("last to front") << QList<qsizetype>{4} << qsizetype(0) << "eabcd";
        QTest::newRow("to the end") << QList<qsizetype>{1} << qsizetype(5) << "acdeb";
        QTest::newRow("onto itself") << QList<qsizetype>{1, 2} << qsizetype(2) << "abcde";
        // Only items taken from before the gap shift it. Gap 3 lies before d; b was ahead of it
        // and e was not, so b and e go in at index 2 of "acd", giving "acbed".
        QTest::newRow("backwards around") << QList<qsizetype>{1, 4} << qsizetype(3) << "acbed";
        QTest::newRow("nothing") << QList<qsizetype>{} << qsizetype(1) << "abcde";
        // A destination beyond the list counts as its end, so 99 acts like 5.
        QTest::newRow("destination past the end") << QList<qsizetype>{0} << qsizetype(99) << "bcdea";
        // Offset 7 names no item and is skipped, while a still moves to the gap before c.
        QTest::newRow("offset out of range") << QList<qsizetype>{7, 0} << qsizetype(2) << "bacde";
    }
    void moveItems()
    {
        QFETCH(QList<qsizetype>, offsets);
        QFETCH(qsizetype, destination);
        QFETCH(QString, expected);
        RenameSession session = fiveItems();
        // A set has no order, so the moved items keep the order they had in the list, not the
        // order in which the offsets were given.
        session.moveItems(QSet<qsizetype>(offsets.begin(), offsets.end()), destination);
        QCOMPARE(sequence(session), expected);
    }

    void reorder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("expected");
        // Listed items come first in the order given, and the rest follow in their old order: d
        // and b, then a, c, e.
        QTest::newRow("some listed") << QStringList{"d", "b"} << "dbace";
        QTest::newRow("empty list") << QStringList{} << "abcde";
        // The unknown id is skipped and the second c is ignored, so c and a lead and b, d, e
        // follow.
        QTest::newRow("repeats and strangers") << QStringList{"?", "c", "a", "c"} << "cabde";
        QTest::newRow("full reversal") << QStringList{"e", "d", "c", "b", "a"} << "edcba";
    }
    void reorder()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, expected);
        RenameSession session = fiveItems();
        QList<QUuid> ids;
        for (const QString &name : order)
            ids << idOf(session, name);
        session.reorder(ids);
        QCOMPARE(sequence(session), expected);
    }

    void names()
    {
        RenameSession session = fiveItems();
        session.items[0].manualName = QStringLiteral("kept");
        // An empty map changes nothing: the name already set on the first item must survive this
        // call and the next, which does not mention that item.
        session.setManualNames({});
        session.setManualNames({{idOf(session, "b"), "B"}, {idOf(session, "c"), "C"}, {QUuid::createUuid(), "?"}});
        session.setManualName(QStringLiteral("D"), idOf(session, "d"));
        // Passing no name clears the one set just above, so c ends without a manual name. The
        // unknown id in the next call must leave the list as it is.
        session.setManualName(std::nullopt, idOf(session, "c"));
        session.setManualName(QStringLiteral("x"), QUuid::createUuid());
        QList<std::optional<QString>> manual;
        for (const FileItem &i : session.items)
            manual << i.manualName;
        QCOMPARE(manual, (QList<std::optional<QString>>{"kept", "B", std::nullopt, "D", std::nullopt}));

        session.setAIName(QStringLiteral("beach"), idOf(session, "a"));
        session.setAIName(QStringLiteral("x"), idOf(session, "b"));
        session.setAIName(std::nullopt, idOf(session, "b"));
        // b had its name set and then cleared, so it counts as unnamed again, along with c, d and
        // e.
        QCOMPARE(session.itemsWithoutAIName().size(), 4);
        QCOMPARE(session.itemsWithoutAIName().first().originalName, QStringLiteral("b"));
        session.setAIName(QStringLiteral("dune"), idOf(session, "c"));
        // Now c has a name and a loses its own, so the unnamed items are a, b, d and e: four
        // again, but not the same four.
        session.clearAINames({idOf(session, "a"), idOf(session, "b"), QUuid::createUuid()});
        QCOMPARE(session.itemsWithoutAIName().size(), 4);
        QCOMPARE(session.items.at(2).aiName, std::optional<QString>(QStringLiteral("dune")));
    }

    void mergeLoadedMetadata()
    {
        RenameSession session = fiveItems();
        ImageProperties mine, theirs;
        mine.cameraModel = QStringLiteral("mine");
        theirs.cameraModel = QStringLiteral("theirs");
        session.items[0].imageProperties = mine;

        // These are copies, so the changes below do not reach the session until the merge. The
        // second item is in the list twice to give the merge a repeated id.
        QList<FileItem> loaded{session.items[0], session.items[1], session.items[1]};
        loaded[0].imageProperties = theirs;
        loaded[0].audioTags = AudioTags{};
        loaded[0].manualName = QStringLiteral("not merged");
        loaded[1].imageProperties = theirs;
        loaded[2].imageProperties = mine; // a repeated id: the first wins
        const FileItem untouched = session.items[2];
        session.mergeLoadedMetadata(loaded);

        // Merging only fills gaps: properties the session already holds stay, while the missing
        // audio tags are taken over, even though they are empty.
        QCOMPARE(session.items[0].imageProperties, std::optional(mine));
        QVERIFY(session.items[0].audioTags);
        QVERIFY(!session.items[0].manualName);
        QCOMPARE(session.items[1].imageProperties, std::optional(theirs));
        QVERIFY(session.items[2] == untouched);
    }

    void removeClearAndAccess()
    {
        RenameSession session = fiveItems();
        session.removeItems({idOf(session, "b"), idOf(session, "d"), QUuid::createUuid()});
        QCOMPARE(sequence(session), QStringLiteral("ace"));

        const QUrl a = QUrl::fromLocalFile("/a"), b = QUrl::fromLocalFile("/b");
        session.grantAccess({a, b});
        session.grantAccess({a});
        // Granting a second time adds no second entry, and the order of the first grants is kept.
        QCOMPARE(session.scope.accessed(), (QList<QUrl>{a, b}));
        session.renamer = RenameSequence{};
        session.scanOptions.foldersOnly = true;
        session.clear();
        QVERIFY(session.items.isEmpty() && session.scope.accessed().isEmpty());
        // Clearing empties the files and the access list but leaves the chosen renamer and scan
        // options for the next batch.
        QVERIFY(session.renamer && session.scanOptions.foldersOnly);
    }
};

// This main creates a QCoreApplication and needs no display. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRenameSession)
#include "tst_renamesession.moc"
