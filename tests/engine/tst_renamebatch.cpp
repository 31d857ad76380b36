/*
 * Renames real files in temporary folders through renameBatch, moveItem and undoBatch, then checks
 * what was moved, what failed and where the contents ended up. A typical test builds a Fixture,
 * turns name pairs into a MoveList, runs the batch and compares the result with short strings made
 * by describe, failureKinds and tree. An undo takes the batch's performed moves together with
 * their stamps, which run in parallel by position. Failures are provoked by passing a
 * FaultyFileOperations in place of the system's, or by changing the folder between batch and undo.
 * Tests that need a case-insensitive volume ask for an exFAT one.
 */
#include "engine/RenameEngine.h"
#include "platform/FileOperations.h"
#include "platform/Text.h"

#include "support/FaultyFileOperations.h"
#include "support/RunProgram.h"
#include "support/TestVolume.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include <fcntl.h>
#include <sys/stat.h>

using namespace RenameEngine;

using NamePairs = QList<std::pair<QString, QString>>;

namespace {

// A folder of files whose content is their first name, so every file can be traced.
struct Fixture
{
    // The base folder must already exist, because QTemporaryDir creates just the last path
    // component and replaces the six X's with random characters. Tests pass another base to put
    // the files on an exFAT volume or a mount point of their own.
    explicit Fixture(const QString &base = QDir::tempPath())
        : dir(base + QStringLiteral("/batch-XXXXXX"))
    {
    }
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    // The content is the name at the time of creation, so after a swap the file A reads "B". Stops
    // at the first name that cannot be written and leaves the earlier files in place.
    bool make(const QStringList &names) const
    {
        for (const QString &name : names) {
            if (!writeFile(path(name), name.toUtf8()))
                return false;
        }
        return true;
    }
    // Keeps the order of the pairs and passes pairs of equal names through, so dropping those is
    // left to renameBatch.
    MoveList pairs(const NamePairs &names) const
    {
        MoveList out;
        for (const auto &[from, to] : names)
            out.append(Move{path(from), path(to)});
        return out;
    }
    // Sorted because a folder lists its entries in no fixed order. The sort goes by character
    // code, so upper case comes before lower case. The folder has to be readable, as the listing
    // is dereferenced without a check.
    QStringList entries() const
    {
        QStringList names = *FileOperations::system().folderEntries(dir.path());
        names.sort();
        return names;
    }
    // Removes the folder and its contents when the fixture goes out of scope. Whatever blocks
    // deletion, such as a read-only mount or an immutable file, has to be lifted before that.
    QTemporaryDir dir;
};

// "A>~A" for a move of A to A's temporary name, "~A>B" for a move from it to B.
QStringList describe(const MoveList &moves, const Fixture &f)
{
    // Group 1 is the stem and group 2 the optional extension, so the random tag drops out: "photo
    // (renaming 3F2A).jpg" becomes "~photo.jpg". Without this the expected sequences could not be
    // written down in advance.
    static const QRegularExpression temp(QStringLiteral("^(.*) \\(renaming [0-9A-F]{4}\\)(\\..*)?$"));
    const auto name = [&](const QString &path) {
        // Cuts off the folder and the slash after it, so the path must lie directly in the
        // fixture's folder. For "/tmp/batch-abc/A" the folder has 14 characters and the name
        // starts at 15.
        QString n = path.mid(f.dir.path().size() + 1);
        const auto m = temp.match(n);
        return m.hasMatch() ? u'~' + m.captured(1) + m.captured(2) : n;
    };
    QStringList out;
    for (const Move &m : moves)
        out.append(name(m.from) + u'>' + name(m.to));
    return out;
}

// Written as "A:3", the name followed by the number of the kind, in the order of result.failures.
// Comparing the lists therefore checks the order of the failures too.
QStringList failureKinds(const BatchResult &result)
{
    QStringList out;
    for (const Failure &f : result.failures)
        out.append(QFileInfo(f.path).fileName() + u':' + QString::number(int(f.error.kind)));
    return out;
}

// Gives each file its own modification time and returns every file's stamp by path, so a
// stamp tells the items apart.
QHash<QString, ItemStamp> distinctStamps(const Fixture &f, const QStringList &names)
{
    // Files with one-letter names all have a size of one byte, so the modification time is what
    // separates their stamps. The times are one whole second apart: the first name gets 00:00:00,
    // the second 00:00:01 and so on.
    QHash<QString, ItemStamp> stamps;
    const QDateTime base(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QFile file(f.path(names.at(i)));
        // ReadWrite keeps the content, which the tests compare later. A helper that returns a
        // value cannot use QVERIFY, so a failure here ends the whole test program.
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime))
            qFatal("cannot set a modification time");
        file.close();
        stamps.insert(file.fileName(), ItemStamp::of(FileOperations::system().itemInfo(file.fileName())));
    }
    return stamps;
}

// Every performed move carries the stamp of the very item it moved, temporary moves included.
bool stampsFollowTheItems(const BatchResult &result, QHash<QString, ItemStamp> byPath)
{
    // The two lists must be equally long before they are compared by position. A missing stamp
    // would otherwise shift the later ones or be read past the end.
    if (result.stamps.size() != result.performed.size())
        return false;
    for (qsizetype i = 0; i < result.performed.size(); ++i) {
        const Move &move = result.performed.at(i);
        // byPath is a running picture of which item sits at which path. In a swap, A>~A takes the
        // stamp from A and puts it at ~A, and ~A>B later takes it from there to B. A path holding
        // no item gives a default-constructed stamp.
        const ItemStamp item = byPath.take(move.from);
        const ItemStamp &stamp = result.stamps.at(i);
        if (!stamp.known || !item.known || stamp.type != item.type || stamp.size != item.size
            || stamp.modifiedNs != item.modifiedNs) {
            qWarning() << "move" << i << "from" << move.from << "carries another item's stamp";
            return false;
        }
        // Has to follow the comparison of the same move, so that a later move starting at this
        // destination finds the item that is there by then.
        byPath.insert(move.to, item);
    }
    return true;
}

// Every entry of the folder as "name=content", sorted: where each file is and that it is whole.
QStringList tree(const Fixture &f)
{
    // After a swap of A and B this gives "A=B", "B=A". One comparison thus shows lost, extra,
    // misplaced and damaged files together.
    QStringList out;
    for (const QString &name : f.entries())
        out.append(name + u'=' + QString::fromUtf8(readFile(f.path(name))));
    return out;
}

// Looks for the fixed part of a temporary name without checking the tag, so it is broader than
// isTemporaryName and also catches a malformed one.
bool anyTemporaryName(const Fixture &f)
{
    const QStringList names = f.entries();
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString &name) { return name.contains(QLatin1String(" (renaming ")); });
}

// Retry Undo: exactly the moves an undo did not take back, tried again.
UndoResult retryUndo(const BatchResult &batch, const UndoResult &undo)
{
    // Move and stamp are fetched by the same position, because undoBatch pairs them by index. The
    // order of failedPositions is kept. The retry runs on the system's own operations, so faults
    // injected into the first undo do not come back.
    MoveList retry;
    QList<ItemStamp> stamps;
    for (const qsizetype position : undo.failedPositions) {
        retry.append(batch.performed.at(position));
        stamps.append(batch.stamps.at(position));
    }
    return undoBatch(retry, stamps, FileOperations::system());
}

using Kind = RenameError::Kind;
// Builds the same "name:number" form as failureKinds, so expected and actual lists can be compared
// directly.
QString failure(const char *name, Kind kind)
{
    return QLatin1String(name) + u':' + QString::number(int(kind));
}

} // namespace

// Qt Test runs each slot as a test and, where a slot with the suffix _data exists, once per row of
// its table. Every run builds its own Fixture, so no files pass from one row to the next.
class TestRenameBatch : public QObject
{
    Q_OBJECT

private slots:
    void performedSequences_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<NamePairs>("moves");
        QTest::addColumn<QStringList>("performed");
        // A swap needs both names vacated before either can be filled, so two renames take four
        // moves: both files step aside, then both go to their targets.
        QTest::newRow("swap") << QStringList{"A", "B"} << NamePairs{{"A", "B"}, {"B", "A"}}
                              << QStringList{"A>~A", "B>~B", "~A>B", "~B>A"};
        // B steps aside first, which frees its name for A, and then goes on to C. A needs no
        // temporary name because nothing waits for the name A.
        QTest::newRow("chain") << QStringList{"A", "B"} << NamePairs{{"A", "B"}, {"B", "C"}}
                               << QStringList{"B>~B", "A>B", "~B>C"};
        QTest::newRow("three-cycle") << QStringList{"A", "B", "C"}
                                     << NamePairs{{"A", "B"}, {"B", "C"}, {"C", "A"}}
                                     << QStringList{"A>~A", "B>~B", "C>~C", "~A>B", "~B>C", "~C>A"};
        // A pair whose two names are equal performs no move and is neither a rename nor a failure.
        QTest::newRow("equal pairs dropped") << QStringList{"A"} << NamePairs{{"A", "A"}}
                                             << QStringList{};
    }
    void performedSequences()
    {
        QFETCH(QStringList, files);
        QFETCH(NamePairs, moves);
        QFETCH(QStringList, performed);
        Fixture f;
        QVERIFY(f.make(files));
        const QHash<QString, ItemStamp> stamps = distinctStamps(f, files);
        // Called without file operations of its own, so this batch works on the real folder.
        const BatchResult result = renameBatch(f.pairs(moves));
        QCOMPARE(describe(result.performed, f), performed);
        QVERIFY(stampsFollowTheItems(result, stamps));
        QCOMPARE(result.failed, 0);
        // Also holds for the pair of equal names, where A still reads "A".
        for (const auto &[from, to] : moves)
            QCOMPARE(readFile(f.path(to)), from.toUtf8());
        // Counts pairs rather than moves: the swap performs four moves but reports two renames,
        // and the pair of equal names reports none.
        QCOMPARE(result.renamed, int(std::count_if(moves.cbegin(), moves.cend(), [](auto &m) { return m.first != m.second; })));
    }

    // A large group finds taken names from one reading of the folder instead of a lookup each.
    void blockedPairsFailBeforeAnythingMoves_data()
    {
        QTest::addColumn<int>("others");
        // The groups have 2 and 42 pairs. Both have to give the same failures whichever way the
        // taken names are found.
        QTest::newRow("small group") << 0;
        QTest::newRow("large group") << 40;
    }
    void blockedPairsFailBeforeAnythingMoves()
    {
        QFETCH(int, others);
        Fixture f;
        QVERIFY(f.make({"A", "B", "X"}));
        // B exists and is not part of the batch, so A cannot leave. That keeps the name A taken,
        // and X, which wants it, is blocked as well although A was meant to make way.
        NamePairs moves{{"X", "A"}, {"A", "B"}};
        QStringList expected{"A", "B", "X"};
        for (int i = 0; i < others; ++i) {
            // These pairs have free destinations and depend on nothing else, so they must be
            // renamed even though two other pairs in the same batch are refused.
            QVERIFY(f.make({QStringLiteral("p%1").arg(i)}));
            moves.append({QStringLiteral("p%1").arg(i), QStringLiteral("q%1").arg(i)});
            expected.append(QStringLiteral("q%1").arg(i));
        }
        const BatchResult result = renameBatch(f.pairs(moves));
        QCOMPARE(result.performed.size(), others);
        QCOMPARE(result.renamed, others);
        // The failures come in the order of the pairs, X before A, although the cause lies with A.
        QCOMPARE(failureKinds(result), (QStringList{failure("X", Kind::destinationTaken), failure("A", Kind::destinationTaken)}));
        QCOMPARE(result.failures.at(0).error.text(), QStringLiteral("Couldn't rename to “A”: another file already has that name."));
        // q10 sorts before q2 as text, so the expected list needs the same sort that entries
        // applies.
        expected.sort();
        QCOMPARE(f.entries(), expected);
    }

    void injectedFailures_data()
    {
        QTest::addColumn<NamePairs>("moves");
        QTest::addColumn<QList<int>>("failingMoves");
        QTest::addColumn<QStringList>("performed");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<int>("firstErrorKind");
        // The numbers in failingMoves count the move calls of the batch from 1. Here the first
        // call, B>~B, fails. A then loses its chance to take B and is reported as waiting, while B
        // still goes straight to the free name C. B is renamed after all, so A is the single
        // failure.
        QTest::newRow("staging fails in a chain")
            << NamePairs{{"A", "B"}, {"B", "C"}} << QList<int>{1} << QStringList{"B>C"}
            << QStringList{failure("A", Kind::waitedFor)} << int(Kind::system);
        // Call 1 moves A aside and call 2, B>~B, fails. Call 3 brings A back to its own name. That
        // move back is part of performed, so the list stays a full account of what happened on
        // disk.
        QTest::newRow("staging fails in a swap")
            << NamePairs{{"A", "B"}, {"B", "A"}} << QList<int>{2}
            << QStringList{"A>~A", "~A>A"}
            << QStringList{failure("A", Kind::waitedFor), failure("B", Kind::system)} << int(Kind::system);
        // X fails without a move because Y is not leaving. Call 1 moves A aside, call 2 fails for
        // B and call 3 fails to bring A back. A is left under its temporary name and is listed
        // ahead of the others, before X although X comes first in the batch.
        QTest::newRow("move back fails: stranded first")
            << NamePairs{{"X", "Y"}, {"A", "B"}, {"B", "A"}} << QList<int>{2, 3}
            << QStringList{"A>~A"}
            << QStringList{failure("A", Kind::strandedFile), failure("X", Kind::destinationTaken),
                           failure("B", Kind::system)}
            << int(Kind::strandedFile);
    }
    void injectedFailures()
    {
        QFETCH(NamePairs, moves);
        QFETCH(QList<int>, failingMoves);
        QFETCH(QStringList, performed);
        QFETCH(QStringList, failures);
        QFETCH(int, firstErrorKind);
        Fixture f;
        // All four files exist in every row, also where the row names just two of them. C is not
        // created, so the chain's last destination is free.
        QVERIFY(f.make({"A", "B", "X", "Y"}));
        const QHash<QString, ItemStamp> stamps = distinctStamps(f, {"A", "B", "X", "Y"});
        FaultyFileOperations ops;
        for (int n : failingMoves)
            ops.failMove(n);
        const BatchResult result = renameBatch(f.pairs(moves), ops);
        QCOMPARE(describe(result.performed, f), performed);
        // Covers the move back as well: after A>~A and ~A>A the stamp must still be that of A.
        QVERIFY(stampsFollowTheItems(result, stamps));
        QCOMPARE(failureKinds(result), failures);
        QCOMPARE(result.failed, failures.size());
        QVERIFY(result.firstError);
        // firstError need not be the first entry of failures. In the swap row the list starts with
        // A waiting for B, while firstError is the system error that stopped B.
        QCOMPARE(int(result.firstError->kind), firstErrorKind);
        // Whatever failed, every file is still there with its content.
        QStringList contents;
        // Compares contents without names, because a stranded file sits under a temporary name
        // whose tag is not known beforehand.
        for (const QString &name : f.entries())
            contents.append(QString::fromUtf8(readFile(f.path(name))));
        contents.sort();
        QCOMPARE(contents, (QStringList{"A", "B", "X", "Y"}));
        // A stranded file needs the user to act, so its text must say so.
        if (result.firstError->isStranded())
            QVERIFY(result.firstError->text().contains(QStringLiteral("Rename it back by hand.")));
    }

    // Another process puts a file at a destination while the batch runs: before the move, or,
    // where the kernel refuses RENAME_NOREPLACE (FUSE), between the claim of the name and the
    // rename. Its file is never replaced and the pair fails.
    void newFileAtDestinationIsNeverOverwritten_data()
    {
        QTest::addColumn<QString>("intruder");
        QTest::newRow("created before the move") << "before";
        QTest::newRow("written into the claimed name") << "writes";
        QTest::newRow("put in place of the claimed name") << "replaces";
    }
    void newFileAtDestinationIsNeverOverwritten()
    {
        QFETCH(QString, intruder);
        Fixture f;
        QVERIFY(f.make({"A", "B"}));
        FaultyFileOperations ops;
        if (intruder == QLatin1String("before")) {
            // Neither N nor C exists when the fixture is built. The new files appear during the
            // batch, so a check made at its start cannot have seen them.
            ops.createBefore(f.path(QStringLiteral("N")));
            ops.createBefore(f.path(QStringLiteral("C")));
        } else {
            ops.withoutNoReplace([&](const QString &to) {
                // Removing the claimed file first makes the new one a different item under the
                // same name. Without the removal the content changes but the item stays the one
                // the batch created. The batch has to notice both.
                if (intruder == QLatin1String("replaces"))
                    QFile::remove(to);
                // The file is closed when the callback returns, so its content is written out
                // before the batch continues.
                QFile file(to);
                if (file.open(QIODevice::WriteOnly))
                    file.write("intruder");
            });
        }
        const BatchResult result = renameBatch(f.pairs({{"A", "N"}, {"B", "C"}}), ops);
        QCOMPARE(result.renamed, 0);
        QCOMPARE(result.failed, 2);
        // Both sources keep their names and contents, and both foreign files survive. Had a rename
        // gone through, N would read "A".
        QCOMPARE(tree(f), (QStringList{"A=A", "B=B", "C=intruder", "N=intruder"}));
        QCOMPARE(result.failures.at(0).error.text(), QStringLiteral("Couldn't rename to “N”: another file already has that name."));
    }

    // When an item cannot leave its name, the pairs waiting for it fail for that reason, and a
    // reason that holds for the whole volume is given as each pair's own.
    void eachFailureCarriesItsOwnReason_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QStringList>("reasons");
        const QString readOnly = QStringLiteral("couldn't be renamed because the volume is read-only.");
        const QString full = QStringLiteral("couldn't be renamed because the volume is full.");
        const QString locked = QStringLiteral("couldn't be renamed because it or its folder is protected against changes.");
        // On a read-only or full volume A and X get the reason itself rather than a note that they
        // waited for B or Y.
        QTest::newRow("read-only volume") << "read-only"
                                          << QStringList{"“A” " + readOnly, "“B” " + readOnly, "“X” " + readOnly,
                                                         "“Y” " + readOnly};
        QTest::newRow("full volume") << "full"
                                     << QStringList{"“A” " + full, "“B” " + full, "“X” " + full, "“Y” " + full};
        // An immutable file is an obstacle of that one item. A could move by itself, so its text
        // says that B had to make way and adds B's reason in brackets.
        QTest::newRow("immutable files")
            << "immutable"
            << QStringList{"“A” couldn't be renamed: “B” had to make way first and couldn't. (“B” " + locked + ")",
                           "“B” " + locked,
                           "“X” couldn't be renamed: “Y” had to make way first and couldn't. (“Y” " + locked + ")",
                           "“Y” " + locked};
    }
    void eachFailureCarriesItsOwnReason()
    {
        QFETCH(QString, obstacle);
        QFETCH(QStringList, reasons);
        QTemporaryDir holder;
        const QString mountPoint = holder.filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkdir(mountPoint));
        // True for the read-only row alone. The other two rows use the folder inside holder
        // without mounting anything.
        const bool mounted = obstacle == QLatin1String("read-only");
        if (mounted && !runProgram("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", mountPoint}))
            QSKIP("cannot mount a tmpfs here (needs root)");
        // Set up after the skip, so a mount that did not succeed is not unmounted. It is declared
        // before the fixture and therefore runs after the fixture has removed its folder.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                runProgram("umount", {mountPoint});
        });
        Fixture f(mountPoint);
        QVERIFY(f.make({"A", "B", "X", "Y"}));
        FaultyFileOperations ops;
        QStringList immutable;
        if (mounted) {
            // Read-only comes after the files are created, as they could not be written otherwise.
            QVERIFY(runProgram("mount", {"-o", "remount,ro", mountPoint}));
        } else if (obstacle == QLatin1String("full")) {
            // Simulates the full volume through the error code instead of filling a disk. Moves
            // starting at B and Y fail, and the expected texts still give the full volume as the
            // reason for A and X.
            ops.failMovesFrom(f.path(QStringLiteral("B")), ENOSPC);
            ops.failMovesFrom(f.path(QStringLiteral("Y")), ENOSPC);
        } else {
            immutable = {f.path(QStringLiteral("B")), f.path(QStringLiteral("Y"))};
            // Setting the immutable flag needs privileges and support by the file system, so the
            // row is skipped where the command fails.
            if (!runProgram("chattr", QStringList{"+i"} + immutable))
                QSKIP("chattr +i is not available on this file system");
        }
        // Declared last and so run first, also when a check fails and returns early. The order is:
        // lift the flag or make the mount writable, let the fixture delete its files, unmount,
        // delete the mount point. In another order the clean-up would fail.
        const auto release = qScopeGuard([&] {
            if (!immutable.isEmpty())
                runProgram("chattr", QStringList{"-i"} + immutable);
            if (mounted)
                runProgram("mount", {"-o", "remount,rw", mountPoint});
        });

        // A swap and a chain whose second items cannot move.
        const BatchResult result = renameBatch(f.pairs({{"A", "B"}, {"B", "A"}, {"X", "Y"}, {"Y", "Z"}}), ops);
        QStringList texts;
        for (const Failure &failure : result.failures)
            texts.append(failure.error.text());
        QCOMPARE(texts, reasons);
        QCOMPARE(result.renamed, 0);
        // No file may be left under a temporary name, even where A or X could have been moved
        // aside before its partner failed.
        QCOMPARE(tree(f), (QStringList{"A=A", "B=B", "X=X", "Y=Y"}));
    }

    // Random permutations and cycles end with the planned names and every content intact,
    // and undoing the performed moves restores the original tree.
    void randomPermutationsAndUndo_data()
    {
        QTest::addColumn<QString>("volume");
        // Twelve rows for each of the two volumes. The seed appears in the row's name and takes
        // effect through that name.
        for (int seed = 1; seed <= 12; ++seed) {
            QTest::addRow("local %d", seed) << "local";
            QTest::addRow("exfat %d", seed) << "exfat";
        }
    }
    void randomPermutationsAndUndo()
    {
        QFETCH(QString, volume);
        QV_VOLUME_BASE(volume, base);
        // Seeded from the row's name instead of the clock, so a failing row can be run again by
        // name with the same names and moves. "local 1" and "exfat 1" hash differently and test
        // different batches.
        QRandomGenerator random(qHash(QString::fromLatin1(QTest::currentDataTag())));
        Fixture f(base);
        QVERIFY(f.dir.isValid());
        // Gives 3 to 22 files.
        const int count = 3 + int(random.bounded(20));
        QStringList names;
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("file%1.txt").arg(i));
        QVERIFY(f.make(names));
        QStringList targets = names;
        // The shuffle's own generator is seeded from the first one, which keeps the whole row
        // repeatable. A name may land on its own place, which gives a pair of equal names.
        std::shuffle(targets.begin(), targets.end(), std::mt19937(random.generate()));
        NamePairs moves;
        for (int i = 0; i < count; ++i) {
            QString target = targets.at(i);
            // Case-only changes and case changes within cycles where the volume folds case.
            if (volume == QLatin1String("exfat") && random.bounded(2))
                target = Text::upper(target);
            // About a quarter of the targets are replaced by a fresh name, which breaks a cycle
            // into a chain. The index makes each fresh name unique, and the others come from a
            // permutation, so no two pairs share a destination even where case is ignored.
            if (random.bounded(4) == 0)
                target = QStringLiteral("new%1.txt").arg(i);
            moves.append({names.at(i), target});
        }
        const QStringList before = f.entries();
        const BatchResult result = renameBatch(f.pairs(moves));
        for (const Failure &failure : result.failures)
            qWarning() << failure.path << failure.error.text();
        QCOMPARE(result.failed, 0);
        // The same number of entries as before shows that no file was lost and no extra one was
        // left behind.
        QCOMPARE(f.entries().size(), count);
        for (const auto &[from, to] : moves) {
            QCOMPARE(readFile(f.path(to)), from.toUtf8());
            // Reading by name succeeds on exFAT in any spelling, so the content check alone would
            // miss a wrong case. The folder listing shows the stored spelling.
            QVERIFY(f.entries().contains(to)); // the spelling asked for
        }
        const UndoResult undo = undoBatch(result.performed, result.stamps, FileOperations::system());
        QCOMPARE(undo.failed, 0);
        QCOMPARE(f.entries(), before);
        for (const QString &name : names)
            QCOMPARE(readFile(f.path(name)), name.toUtf8());
    }

    void caseOnlyChangeOnExfat()
    {
        QV_REQUIRE_EXFAT(exfat);
        Fixture f(exfat);
        QVERIFY(f.make({"photo.jpg"}));
        const BatchResult result = renameBatch(f.pairs({{"photo.jpg", "Photo.jpg"}}));
        // Both spellings name the same item here, so the destination looks taken although nothing
        // else holds it. The batch must recognise this, and it needs one direct move without a
        // temporary name.
        QCOMPARE(describe(result.performed, f), QStringList{"photo.jpg>Photo.jpg"});
        QCOMPARE(f.entries(), QStringList{"Photo.jpg"});
    }

    // A volume that keeps the old spelling is a failure, never a success.
    void keptSpellingIsReported()
    {
        QV_REQUIRE_EXFAT(exfat);
        Fixture f(exfat);
        QVERIFY(f.make({"photo.jpg"}));
        // Imitates a drive that reports success but ignores the new spelling. A move to Photo.jpg
        // is sent to photo.jpg instead, and other destinations pass through unchanged, so a detour
        // through a temporary name would end at the old spelling too.
        class KeepsSpelling : public FileOperations
        {
        public:
            QString folder;
            int move(const QString &from, const QString &to) override
            {
                const bool back = to.endsWith(QLatin1String("/Photo.jpg"));
                return FileOperations::move(from, back ? folder + QStringLiteral("/photo.jpg") : to);
            }
        } ops;
        ops.folder = f.dir.path();
        const BatchResult result = renameBatch(f.pairs({{"photo.jpg", "Photo.jpg"}}), ops);
        // The move itself reported no error, so the failure can come only from looking at the
        // stored name afterwards.
        QCOMPARE(result.renamed, 0);
        QCOMPARE(failureKinds(result), QStringList{failure("photo.jpg", Kind::caseChangeNotApplied)});
        QCOMPARE(result.failures.at(0).error.text(),
                 QStringLiteral("“photo.jpg” couldn't be renamed to “Photo.jpg”: the drive kept the old spelling."));
        // The file is still called photo.jpg after the failed batch, so the single move starts
        // from the same state and must make the same check.
        const auto single = moveItem(f.path(QStringLiteral("photo.jpg")), f.path(QStringLiteral("Photo.jpg")), ops);
        QVERIFY(single && single->kind == Kind::caseChangeNotApplied);
    }

    // On a case-insensitive folder a source written in another case than the stored name is
    // the stored item: it is moved by that name and undo gives it that name back.
    void sourcesByTheirStoredName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<NamePairs>("moves");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("renamed");
        // Both sources are written in lower case while the folder stores upper case. The batch
        // must still see that B.txt and b.txt are one item, or it would not recognise the swap and
        // would take the destination for blocked.
        QTest::newRow("swap") << QStringList{"A.txt", "B.txt"} << NamePairs{{"a.txt", "B.txt"}, {"b.txt", "A.txt"}}
                              << QStringList{"A.txt=B.txt", "B.txt=A.txt"} << 2;
        // The two strings differ, but the stored name already is the target. The pair therefore
        // counts neither as a rename nor as a failure.
        QTest::newRow("already so named") << QStringList{"A.txt"} << NamePairs{{"a.txt", "A.txt"}}
                                          << QStringList{"A.txt=A.txt"} << 0;
        // The stored name A.txt, not the given a.txt, is where the change starts, and it ends in
        // the exact spelling a.TXT.
        QTest::newRow("case change") << QStringList{"A.txt"} << NamePairs{{"a.txt", "a.TXT"}}
                                     << QStringList{"a.TXT=A.txt"} << 1;
        QTest::newRow("chain") << QStringList{"A.txt", "B.txt"} << NamePairs{{"a.txt", "B.txt"}, {"b.txt", "c.txt"}}
                               << QStringList{"B.txt=A.txt", "c.txt=B.txt"} << 2;
    }
    void sourcesByTheirStoredName()
    {
        QFETCH(QStringList, files);
        QFETCH(NamePairs, moves);
        QFETCH(QStringList, after);
        QFETCH(int, renamed);
        QV_REQUIRE_EXFAT(exfat);
        Fixture f(exfat);
        QVERIFY(f.make(files));
        const QStringList before = tree(f);
        const BatchResult result = renameBatch(f.pairs(moves));
        for (const Failure &failure : result.failures)
            qWarning() << failure.path << failure.error.text();
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.renamed, renamed);
        QCOMPARE(tree(f), after);
        const UndoResult undo = undoBatch(result.performed, result.stamps, FileOperations::system());
        QCOMPARE(undo.failed, 0);
        // The original tree has A.txt, so an undo that used the names from the pairs would leave
        // a.txt and fail here.
        QCOMPARE(tree(f), before);
    }

    // A single move whose source is written in another case than the stored name.
    void singleMoveUnderAnotherSpelling_data()
    {
        QTest::addColumn<QString>("to");
        // Succeeds with nothing left to change, since the item already has the requested spelling.
        QTest::newRow("to the stored name") << "A.txt";
        QTest::newRow("case change") << "a.TXT";
        QTest::newRow("other name") << "b.txt";
    }
    void singleMoveUnderAnotherSpelling()
    {
        QFETCH(QString, to);
        QV_REQUIRE_EXFAT(exfat);
        Fixture f(exfat);
        QVERIFY(f.make({"A.txt"}));
        const auto error = moveItem(f.path(QStringLiteral("a.txt")), f.path(to), FileOperations::system());
        // error is empty on success, so it is dereferenced for the message only where it holds
        // something.
        QVERIFY2(!error, error ? qPrintable(error->text()) : "");
        QCOMPARE(tree(f), QStringList{to + QStringLiteral("=A.txt")});
    }

    // Undo finds an item whose case someone changed since the batch under its stored name.
    void undoAfterAnOutsideCaseChange()
    {
        QV_REQUIRE_EXFAT(exfat);
        Fixture f(exfat);
        QVERIFY(f.make({"x.txt"}));
        const BatchResult result = renameBatch(f.pairs({{"x.txt", "X.txt"}}));
        QCOMPARE(result.renamed, 1);
        // Calls rename directly with encoded byte paths, so the engine's record does not learn of
        // it. The performed move still says X.txt while the folder now stores x.TXT.
        QCOMPARE(::rename(QFile::encodeName(f.path(QStringLiteral("X.txt"))).constData(),
                          QFile::encodeName(f.path(QStringLiteral("x.TXT"))).constData()),
                 0);
        QCOMPARE(f.entries(), QStringList{"x.TXT"});
        const UndoResult undo = undoBatch(result.performed, result.stamps, FileOperations::system());
        QCOMPARE(undo.failed, 0);
        QCOMPARE(undo.restored, 1);
        // The undo returns to the spelling before the batch, x.txt, and not to the one the batch
        // had given.
        QCOMPARE(tree(f), QStringList{"x.txt=x.txt"});
    }

    // Where the volume keeps inode numbers an edited file is still itself and moves back;
    // elsewhere kind, size and modification time stand in, and the reason says which changed.
    void undoOfAnItemChangedSinceTheRename_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason"); // empty: moved back
        QTest::newRow("local, file edited") << "local" << "edit" << "";
        QTest::newRow("local, folder filled") << "local" << "fill folder" << "";
        QTest::newRow("local, file replaced")
            << "local" << "replace" << "“C” wasn't moved back: another item has taken its place since it was renamed.";
        QTest::newRow("local, folder in place of the file")
            << "local" << "folder" << "“C” wasn't moved back: it is not the same kind of item as the one renamed.";
        QTest::newRow("exfat, file edited")
            << "exfat" << "edit" << "“C” wasn't moved back: its size changed since it was renamed.";
        QTest::newRow("exfat, file touched")
            << "exfat" << "touch" << "“C” wasn't moved back: it was modified since it was renamed.";
        QTest::newRow("exfat, folder filled") << "exfat" << "fill folder" << "";
    }
    void undoOfAnItemChangedSinceTheRename()
    {
        QFETCH(QString, volume);
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QV_VOLUME_BASE(volume, base);
        Fixture f(base);
        const QString a = f.path(QStringLiteral("A"));
        const QString c = f.path(QStringLiteral("C"));
        // In these rows A is a folder, so they also cover batches and undos that move folders.
        if (change == QLatin1String("fill folder"))
            QVERIFY(QDir().mkdir(a));
        else
            QVERIFY(f.make({"A"}));
        QVERIFY(f.make({"B"}));
        // The pairs share no name, so neither depends on the other. A refusal for C must therefore
        // leave D free to go back to B.
        const BatchResult result = renameBatch(f.pairs({{"A", "C"}, {"B", "D"}}));
        QCOMPARE(result.renamed, 2);
        if (change == QLatin1String("edit")) {
            // The edit keeps the modification time, so that the size alone tells: exFAT
            // keeps whole seconds, and an edit made a moment after the file was written
            // may or may not fall into the next second.
            struct stat before;
            // Reads the times before the file is opened, because appending changes them.
            QCOMPARE(::stat(QFile::encodeName(c).constData(), &before), 0);
            QFile file(c);
            QVERIFY(file.open(QIODevice::Append));
            // Grows the file from 1 to 8 bytes.
            file.write(" edited");
            // Must come before the times are put back. Buffered data is written on closing and
            // would set a new modification time afterwards.
            file.close();
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(c).constData(), times, 0), 0);
        } else if (change == QLatin1String("touch")) {
            // Both times: exFAT through FUSE ignores a new modification time given alone.
            const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
            // Sets a fixed moment well away from when the file was written and leaves the size
            // alone, so the time is the single difference.
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(c).constData(), times, 0), 0);
        } else if (change == QLatin1String("fill folder")) {
            // Adding a file can change a folder's own modification time and size. The folder is
            // expected back on both volumes, so those values must not count against a folder.
            QVERIFY(writeFile(c + QStringLiteral("/inside.txt"), "inside"));
        } else {
            // Removing and recreating puts a different item at the same path, which is what the
            // undo has to tell from the one it renamed.
            QVERIFY(QFile::remove(c));
            if (change == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(c));
            else
                QVERIFY(writeFile(c, "someone else's file"));
        }
        const UndoResult undo = undoBatch(result.performed, result.stamps, FileOperations::system());
        if (reason.isEmpty()) {
            QCOMPARE(undo.failed, 0);
            QCOMPARE(undo.restored, 2);
            QCOMPARE(f.entries(), (QStringList{"A", "B"}));
            return;
        }
        QCOMPARE(undo.restored, 1);
        QCOMPARE(undo.failed, 1);
        QCOMPARE(undo.failures.at(0).error.text(), reason);
        // Positions refer to result.performed, where A>C comes first. The user can retry exactly
        // that move later.
        QCOMPARE(undo.failedPositions, QList<qsizetype>{0});
        QCOMPARE(f.entries(), (QStringList{"B", "C"}));
        // undo.moves lists what the undo really did, from the present name to the old one. The
        // refused item does not appear.
        QCOMPARE(undo.moves, (MoveList{{f.path(QStringLiteral("D")), f.path(QStringLiteral("B"))}}));
    }

    // A swap, chain or cycle went through temporary names: its undo checks every item before
    // moving any, and when one is refused the whole group stays as renamed, each item reported,
    // none under a temporary name. Once the obstacle is gone a retry restores it.
    void undoOfAGroupIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<NamePairs>("moves");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QStringList>("failureKinds");
        // After the swap the name A holds the file that was B. Failures give the names the files
        // have now. The item that caused the refusal comes first and the rest of the group follows
        // as held back.
        QTest::newRow("swap, one file replaced")
            << "local" << NamePairs{{"A", "B"}, {"B", "A"}} << "replace A"
            << QStringList{failure("A", Kind::itemChanged), failure("B", Kind::heldBack)};
        // The edit takes A from 1 to 2 bytes, which is enough to refuse it on exFAT.
        QTest::newRow("swap, one file edited on exfat")
            << "exfat" << NamePairs{{"A", "B"}, {"B", "A"}} << "edit A"
            << QStringList{failure("A", Kind::itemChanged), failure("B", Kind::heldBack)};
        // After the chain the files are at B, C and D. The newcomer at A blocks just B's way back,
        // but C and D stay as well, since undoing them alone would leave the group half restored.
        QTest::newRow("chain, a new file at the first name")
            << "local" << NamePairs{{"A", "B"}, {"B", "C"}, {"C", "D"}} << "create A"
            << QStringList{failure("B", Kind::destinationTaken), failure("D", Kind::heldBack),
                           failure("C", Kind::heldBack)};
        QTest::newRow("cycle, one file gone")
            << "local" << NamePairs{{"A", "B"}, {"B", "C"}, {"C", "A"}} << "remove C"
            << QStringList{failure("C", Kind::system), failure("A", Kind::heldBack), failure("B", Kind::heldBack)};
        // Here the checks pass and the undo has begun when its second move fails. What was moved
        // by then has to be taken back, so that the result looks as if nothing had been tried.
        QTest::newRow("cycle, a move back fails")
            << "local" << NamePairs{{"A", "B"}, {"B", "C"}, {"C", "A"}} << "fail move 2"
            << QStringList{failure("C", Kind::system), failure("A", Kind::heldBack), failure("B", Kind::heldBack)};
    }
    void undoOfAGroupIsAllOrNothing()
    {
        QFETCH(QString, volume);
        QFETCH(NamePairs, moves);
        QFETCH(QString, obstacle);
        QFETCH(QStringList, failureKinds);
        QV_VOLUME_BASE(volume, base);
        Fixture f(base);
        QVERIFY(f.make({"A", "B", "C"}));
        const QStringList before = tree(f);
        const BatchResult result = renameBatch(f.pairs(moves));
        QCOMPARE(result.failed, 0);
        // The last letter of the obstacle names the file it concerns, "replace A" giving A. For
        // "fail move 2" it gives a path that the branch for that row does not use.
        const QString target = f.path(obstacle.right(1));
        const QByteArray kept = readFile(target);
        FaultyFileOperations ops;
        if (obstacle.startsWith(QLatin1String("replace"))) {
            // The same content is written again, so size and content match and the difference lies
            // in the item itself.
            QVERIFY(QFile::remove(target) && writeFile(target, kept));
        } else if (obstacle.startsWith(QLatin1String("edit"))) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::Append));
            file.write("+");
        } else if (obstacle.startsWith(QLatin1String("create"))) {
            QVERIFY(writeFile(target, "newcomer"));
        } else if (obstacle.startsWith(QLatin1String("remove"))) {
            // Moved away rather than deleted, because the retry below needs the very same item
            // back for its stamp to match.
            QVERIFY(QFile::rename(target, f.path(QStringLiteral("elsewhere"))));
        } else {
            ops.failMove(2);
        }
        // Taken after the obstacle is in place and before the undo, so the comparison shows what
        // the undo itself changed.
        const QStringList renamed = tree(f);

        const UndoResult undo = undoBatch(result.performed, result.stamps, ops);
        QCOMPARE(undo.restored, 0);
        QCOMPARE(undo.failed, int(failureKinds.size()));
        QStringList kinds;
        for (const Failure &failure : undo.failures)
            kinds.append(QFileInfo(failure.path).fileName() + u':' + QString::number(int(failure.error.kind)));
        QCOMPARE(kinds, failureKinds);
        QCOMPARE(tree(f), renamed);
        QVERIFY(!anyTemporaryName(f));
        // Failures count items and positions count moves: a refused swap reports two failures but
        // four positions. All of them are needed for the retry, including the moves through
        // temporary names.
        QCOMPARE(undo.failedPositions.size(), result.performed.size());

        // The obstacle removed, a retry of exactly the moves not taken back restores the folder.
        if (obstacle.startsWith(QLatin1String("replace")) || obstacle.startsWith(QLatin1String("edit")))
            return; // that file is no longer the one renamed (on exfat: cannot be told apart)
        if (obstacle.startsWith(QLatin1String("create")))
            QVERIFY(QFile::remove(target));
        if (obstacle.startsWith(QLatin1String("remove")))
            QVERIFY(QFile::rename(f.path(QStringLiteral("elsewhere")), target));
        const UndoResult again = retryUndo(result, undo);
        QCOMPARE(again.failed, 0);
        // restored counts items, so it equals the number of pairs even though more moves were
        // made.
        QCOMPARE(again.restored, int(moves.size()));
        QCOMPARE(tree(f), before);
    }

    // Another program takes a name while a swap is moved back: the second move back finds
    // its name taken, and the first file cannot go back to the name it was renamed to
    // either. It stays under its temporary name (nothing is ever moved onto the other
    // program's file), the result says where it is, and Retry Undo, once the name is free
    // again, puts both back.
    void undoRacingAnotherProgramLeavesATemporaryName()
    {
        Fixture f;
        QVERIFY(f.make({"A", "B"}));
        const QStringList before = tree(f);
        const BatchResult result = renameBatch(f.pairs({{"A", "B"}, {"B", "A"}}));
        QCOMPARE(result.failed, 0);

        FaultyFileOperations ops;
        // B is occupied by the renamed file when the undo starts. The other program's file can
        // appear there once that file has stepped aside, which is in the middle of the undo.
        ops.createBefore(f.path(QStringLiteral("B")));
        const UndoResult undo = undoBatch(result.performed, result.stamps, ops);
        // The file reading "B" cannot get its old name back, so the group has to return to its
        // renamed state. That file goes to A again. The file reading "A" would have to return to
        // B, which is taken, and so it alone keeps a temporary name.
        QCOMPARE(undo.restored, 0);
        QCOMPARE(undo.failed, 2);
        QCOMPARE(readFile(f.path(QStringLiteral("B"))), QByteArray("intruder"));
        QCOMPARE(readFile(f.path(QStringLiteral("A"))), QByteArray("B")); // as renamed
        const QStringList temporary = f.entries().filter(QStringLiteral(" (renaming "));
        QCOMPARE(temporary.size(), 1);
        QCOMPARE(readFile(f.path(temporary.first())), QByteArray("A"));
        // Searched by kind, as the test does not depend on the place of the stranded file in the
        // list.
        const auto stranded = std::find_if(undo.failures.cbegin(), undo.failures.cend(), [](const Failure &failure) {
            return failure.error.kind == Kind::strandedFile;
        });
        QVERIFY(stranded != undo.failures.cend());
        // The text must quote the temporary name found in the folder, since that is how the user
        // locates the file.
        QVERIFY2(stranded->error.text().contains(u'\u201c' + temporary.first() + u'\u201d'),
                 qPrintable(stranded->error.text()));

        QVERIFY(QFile::remove(f.path(QStringLiteral("B"))));
        // One file starts from its temporary name this time, so the retry has to find it there
        // although the batch had left it at B.
        const UndoResult again = retryUndo(result, undo);
        QCOMPARE(again.failed, 0);
        QCOMPARE(again.restored, 2);
        QCOMPARE(tree(f), before);
    }

    // Every legal name gets a temporary name of at most 255 bytes, so a swap of two such names
    // succeeds; the extension is kept where it leaves room.
    void temporaryNamesStayWithinLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keepsExtension");
        QTest::newRow("250-byte stem") << QString(250, u's') + QStringLiteral(".jpg") << true;
        // The stem is 83 signs of 3 bytes plus one letter. The tag with its blank and brackets
        // takes 16 bytes and the extension 4, which leaves 235. That is 78 whole signs and one
        // byte over, so the stem must be cut between characters and not inside one.
        QTest::newRow("multibyte stem") << QString(83, QChar(u'€')) + QStringLiteral("x.jpg") << true;
        QTest::newRow("no extension") << QString(255, u'n') << true;
        // The dot and 237 letters take 238 bytes and the tag 16, together 254. One byte remains
        // for the stem, so "ab" shrinks to one letter and the name reaches exactly 255.
        QTest::newRow("longest extension kept") << QStringLiteral("ab.") + QString(237, u'e') << true;
        // The dot and extension take 254 bytes and with the tag 270, which is over the limit
        // before any stem is added. The extension cannot be kept whole.
        QTest::newRow("253-letter extension") << QStringLiteral("e.") + QString(253, u'e') << false;
        QTest::newRow("multibyte extension") << QStringLiteral("e.") + QString(84, QChar(u'€')) << false;
    }
    void temporaryNamesStayWithinLimit()
    {
        QFETCH(QString, name);
        QFETCH(bool, keepsExtension);
        QVERIFY(Text::utf8Length(name) <= 255);
        Fixture f;
        // The file does not exist yet at this point, so the name is derived from the path alone.
        const QString temp = temporaryPath(f.path(name), FileOperations::system());
        const QString tempName = QFileInfo(temp).fileName();
        QVERIFY2(Text::utf8Length(tempName) <= 255, qPrintable(tempName));
        QVERIFY(tempName.contains(QStringLiteral(" (renaming ")));
        // Compares the part after the last dot. Without an extension both sides are empty, so that
        // row counts as keeping it.
        QCOMPARE(QFileInfo(temp).suffix() == QFileInfo(name).suffix(), keepsExtension);

        // The replacement letter takes one byte, so the second name is no longer than the first
        // and stays within the limit too.
        const QString other = u'X' + name.mid(1);
        QVERIFY(f.make({name, other}));
        const BatchResult result = renameBatch(f.pairs({{name, other}, {other, name}}));
        QCOMPARE(result.failed, 0);
        QCOMPARE(readFile(f.path(name)), other.toUtf8());
        QCOMPARE(readFile(f.path(other)), name.toUtf8());
    }

    // The temporary name sits in the source's folder, written the way PathText writes folders.
    void temporaryNamesBesideTheSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The columns are the text before and after the four-digit tag, which is random and cannot
        // be expected literally.
        QTest::newRow("plain") << "/a/b/photo.jpg" << "/a/b/photo (renaming " << ").jpg";
        QTest::newRow("doubled slash") << "/a//b/photo.jpg" << "/a/b/photo (renaming " << ").jpg";
        QTest::newRow("slash before the name") << "/a/b//photo" << "/a/b/photo (renaming " << ")";
        QTest::newRow("trailing slash") << "/a/b/photo.jpg/" << "/a/b/photo (renaming " << ").jpg";
        QTest::newRow("in the root") << "/photo.jpg" << "/photo (renaming " << ").jpg";
        QTest::newRow("no folder") << "photo.jpg" << "photo (renaming " << ").jpg";
    }
    void temporaryNamesBesideTheSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QString temp = temporaryCandidate(source);
        // The length is needed besides the two ends: for the plain row it must be 21 + 4 + 5 = 30
        // characters. Without it, stray characters around the tag would pass. The paths need not
        // exist, since the function works on text.
        QVERIFY2(temp.startsWith(start) && temp.endsWith(end) && temp.size() == start.size() + 4 + end.size(),
                 qPrintable(temp));
    }

    // The names temporaryCandidate gives are known again (an undo says a file is under one),
    // and names merely like them are not.
    void temporaryNamesAreToldApart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        // The last two names are too long to keep whole, so their temporary names are shortened.
        // Those must be recognised as well.
        const QStringList sources{"/a/photo.jpg", "/a/photo", "/a/archive.tar.gz", "/a/.hidden",
                                  "/a/" + QString(250, u's') + ".jpg", "/a/e." + QString(253, u'e')};
        for (const QString &source : sources)
            QTest::newRow(qPrintable("made from " + source.left(20))) << temporaryCandidate(source) << true;
        QTest::newRow("lower-case tag") << "photo (renaming 3f2a).jpg" << false;
        QTest::newRow("short tag") << "photo (renaming 3F2).jpg" << false;
        QTest::newRow("no stem") << " (renaming 3F2A).jpg" << false;
        // The tag has to stand directly before the last extension, so one followed by two
        // extensions is refused, while the name made from archive.tar.gz is accepted.
        QTest::newRow("tag before two extensions") << "photo (renaming 3F2A).tar.gz" << false;
        QTest::newRow("plain name") << "photo.jpg" << false;
    }
    void temporaryNamesAreToldApart()
    {
        QFETCH(QString, name);
        // The generated names are full paths and isTemporaryName takes a bare file name, so the
        // folder is stripped first.
        QTEST(isTemporaryName(QFileInfo(name).fileName()), "temporary");
    }

    void foldersDeepestFirst()
    {
        QStringList folders{"/a", "/a/b", "/c/d", "/a/B", "/"};
        sortFoldersDeepestFirst(folders);
        // A folder comes before the one containing it, so it can be handled before its parent
        // changes. Equal depths are ordered by character code, which puts B before b. The root
        // comes last, after /a, although both contain one slash.
        QCOMPARE(folders, (QStringList{"/a/B", "/a/b", "/c/d", "/a", "/"}));
    }

    void errorsOfTheSystem()
    {
        QV_REQUIRE_EXFAT(exfat);
        Fixture local;
        QVERIFY(local.make({"a.txt"}));
        // Across volumes: refused, nothing copied.
        const auto crossed = moveItem(local.path(QStringLiteral("a.txt")), exfat + QStringLiteral("/a.txt"), FileOperations::system());
        // The kernel's refusal to rename across file systems comes through as its error code,
        // instead of a copy followed by a deletion.
        QVERIFY(crossed && crossed->code == EXDEV);
        QVERIFY(!FileOperations::system().exists(exfat + QStringLiteral("/a.txt")));
        QVERIFY(crossed->text().startsWith(QStringLiteral("“a.txt” couldn't be renamed")));
        // exFAT refuses some characters with ENOENT; the file is there, the name is the problem.
        Fixture f(exfat);
        QVERIFY(f.make({"a.txt"}));
        const auto refused = moveItem(f.path(QStringLiteral("a.txt")), f.path(QStringLiteral("a?b.txt")), FileOperations::system());
        QVERIFY(refused);
        // The text has to blame the new name. Taken literally, ENOENT would say that a.txt does
        // not exist.
        QCOMPARE(refused->text(), QStringLiteral("“a.txt” couldn't be renamed to “a?b.txt”: the volume does not allow that name."));
    }
};

// Runs with a core application and no display. The moc file included below is needed because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestRenameBatch)
#include "tst_renamebatch.moc"
