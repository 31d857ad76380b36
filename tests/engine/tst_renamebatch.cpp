#include "engine/RenameEngine.h"
#include "platform/FileOperations.h"
#include "platform/Text.h"

#include "support/FaultyFileOperations.h"
#include "support/TestVolume.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace RenameEngine;

using NamePairs = QList<std::pair<QString, QString>>;

namespace {

// A folder of files whose content is their first name, so every file can be traced.
struct Fixture
{
    explicit Fixture(const QString &base = QDir::tempPath())
        : dir(base + QStringLiteral("/batch-XXXXXX"))
    {
    }
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    bool make(const QStringList &names) const
    {
        for (const QString &name : names) {
            if (!writeFile(path(name), name.toUtf8()))
                return false;
        }
        return true;
    }
    MoveList pairs(const NamePairs &names) const
    {
        MoveList out;
        for (const auto &[from, to] : names)
            out.append(Move{path(from), path(to)});
        return out;
    }
    QStringList entries() const
    {
        QStringList names = *FileOperations::system().folderEntries(dir.path());
        names.sort();
        return names;
    }
    QTemporaryDir dir;
};

// "A>~A" for a move of A to A's temporary name, "~A>B" for a move from it to B.
QStringList describe(const MoveList &moves, const Fixture &f)
{
    static const QRegularExpression temp(QStringLiteral("^(.*) \\(renaming [0-9A-F]{4}\\)(\\..*)?$"));
    const auto name = [&](const QString &path) {
        QString n = path.mid(f.dir.path().size() + 1);
        const auto m = temp.match(n);
        return m.hasMatch() ? u'~' + m.captured(1) + m.captured(2) : n;
    };
    QStringList out;
    for (const Move &m : moves)
        out.append(name(m.from) + u'>' + name(m.to));
    return out;
}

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
    QHash<QString, ItemStamp> stamps;
    const QDateTime base(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QFile file(f.path(names.at(i)));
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
    if (result.stamps.size() != result.performed.size())
        return false;
    for (qsizetype i = 0; i < result.performed.size(); ++i) {
        const Move &move = result.performed.at(i);
        const ItemStamp item = byPath.take(move.from);
        const ItemStamp &stamp = result.stamps.at(i);
        if (!stamp.known || !item.known || stamp.type != item.type || stamp.size != item.size
            || stamp.modifiedNs != item.modifiedNs) {
            qWarning() << "move" << i << "from" << move.from << "carries another item's stamp";
            return false;
        }
        byPath.insert(move.to, item);
    }
    return true;
}

using Kind = RenameError::Kind;
QString failure(const char *name, Kind kind)
{
    return QLatin1String(name) + u':' + QString::number(int(kind));
}

} // namespace

class TestRenameBatch : public QObject
{
    Q_OBJECT

private slots:
    void performedSequences_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<NamePairs>("moves");
        QTest::addColumn<QStringList>("performed");
        QTest::newRow("swap") << QStringList{"A", "B"} << NamePairs{{"A", "B"}, {"B", "A"}}
                              << QStringList{"A>~A", "B>~B", "~A>B", "~B>A"};
        QTest::newRow("chain") << QStringList{"A", "B"} << NamePairs{{"A", "B"}, {"B", "C"}}
                               << QStringList{"B>~B", "A>B", "~B>C"};
        QTest::newRow("three-cycle") << QStringList{"A", "B", "C"}
                                     << NamePairs{{"A", "B"}, {"B", "C"}, {"C", "A"}}
                                     << QStringList{"A>~A", "B>~B", "C>~C", "~A>B", "~B>C", "~C>A"};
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
        const BatchResult result = renameBatch(f.pairs(moves));
        QCOMPARE(describe(result.performed, f), performed);
        QVERIFY(stampsFollowTheItems(result, stamps));
        QCOMPARE(result.failed, 0);
        for (const auto &[from, to] : moves)
            QCOMPARE(readFile(f.path(to)), from.toUtf8());
        QCOMPARE(result.renamed, int(std::count_if(moves.cbegin(), moves.cend(), [](auto &m) { return m.first != m.second; })));
    }

    // A large group finds taken names from one reading of the folder instead of a lookup each.
    void blockedPairsFailBeforeAnythingMoves_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("small group") << 0;
        QTest::newRow("large group") << 40;
    }
    void blockedPairsFailBeforeAnythingMoves()
    {
        QFETCH(int, others);
        Fixture f;
        QVERIFY(f.make({"A", "B", "X"}));
        NamePairs moves{{"X", "A"}, {"A", "B"}};
        QStringList expected{"A", "B", "X"};
        for (int i = 0; i < others; ++i) {
            QVERIFY(f.make({QStringLiteral("p%1").arg(i)}));
            moves.append({QStringLiteral("p%1").arg(i), QStringLiteral("q%1").arg(i)});
            expected.append(QStringLiteral("q%1").arg(i));
        }
        const BatchResult result = renameBatch(f.pairs(moves));
        QCOMPARE(result.performed.size(), others);
        QCOMPARE(result.renamed, others);
        QCOMPARE(failureKinds(result), (QStringList{failure("X", Kind::destinationTaken), failure("A", Kind::destinationTaken)}));
        QCOMPARE(result.failures.at(0).error.text(), QStringLiteral("Couldn't rename to “A”: another file already has that name."));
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
        QTest::newRow("staging fails in a chain")
            << NamePairs{{"A", "B"}, {"B", "C"}} << QList<int>{1} << QStringList{"B>C"}
            << QStringList{failure("A", Kind::destinationTaken)} << int(Kind::system);
        QTest::newRow("staging fails in a swap")
            << NamePairs{{"A", "B"}, {"B", "A"}} << QList<int>{2}
            << QStringList{"A>~A", "~A>A"}
            << QStringList{failure("A", Kind::destinationTaken), failure("B", Kind::destinationTaken)} << int(Kind::system);
        QTest::newRow("move back fails: stranded first")
            << NamePairs{{"X", "Y"}, {"A", "B"}, {"B", "A"}} << QList<int>{2, 3}
            << QStringList{"A>~A"}
            << QStringList{failure("A", Kind::strandedFile), failure("X", Kind::destinationTaken),
                           failure("B", Kind::destinationTaken)}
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
        QVERIFY(f.make({"A", "B", "X", "Y"}));
        const QHash<QString, ItemStamp> stamps = distinctStamps(f, {"A", "B", "X", "Y"});
        FaultyFileOperations ops;
        for (int n : failingMoves)
            ops.failMove(n);
        const BatchResult result = renameBatch(f.pairs(moves), ops);
        QCOMPARE(describe(result.performed, f), performed);
        QVERIFY(stampsFollowTheItems(result, stamps));
        QCOMPARE(failureKinds(result), failures);
        QCOMPARE(result.failed, failures.size());
        QVERIFY(result.firstError);
        QCOMPARE(int(result.firstError->kind), firstErrorKind);
        // Whatever failed, every file is still there with its content.
        QStringList contents;
        for (const QString &name : f.entries())
            contents.append(QString::fromUtf8(readFile(f.path(name))));
        contents.sort();
        QCOMPARE(contents, (QStringList{"A", "B", "X", "Y"}));
        if (result.firstError->isStranded())
            QVERIFY(result.firstError->text().contains(QStringLiteral("Rename it back by hand.")));
    }

    void newFileAtDestinationIsNeverOverwritten()
    {
        Fixture f;
        QVERIFY(f.make({"A", "B"}));
        FaultyFileOperations ops;
        ops.createBefore(f.path(QStringLiteral("N")));
        ops.createBefore(f.path(QStringLiteral("C")));
        const BatchResult result = renameBatch(f.pairs({{"A", "N"}, {"B", "C"}}), ops);
        QCOMPARE(result.renamed, 0);
        QCOMPARE(readFile(f.path(QStringLiteral("N"))), QByteArray("intruder"));
        QCOMPARE(readFile(f.path(QStringLiteral("C"))), QByteArray("intruder"));
        QCOMPARE(readFile(f.path(QStringLiteral("A"))), QByteArray("A"));
        QCOMPARE(readFile(f.path(QStringLiteral("B"))), QByteArray("B"));
        QCOMPARE(result.failures.at(0).error.text(), QStringLiteral("Couldn't rename to “N”: another file already has that name."));
    }

    // Random permutations and cycles end with the planned names and every content intact,
    // and undoing the performed moves restores the original tree.
    void randomPermutationsAndUndo_data()
    {
        QTest::addColumn<QString>("volume");
        for (int seed = 1; seed <= 12; ++seed) {
            QTest::addRow("local %d", seed) << "local";
            QTest::addRow("exfat %d", seed) << "exfat";
        }
    }
    void randomPermutationsAndUndo()
    {
        QFETCH(QString, volume);
        QV_VOLUME_BASE(volume, base);
        QRandomGenerator random(qHash(QString::fromLatin1(QTest::currentDataTag())));
        Fixture f(base);
        QVERIFY(f.dir.isValid());
        const int count = 3 + int(random.bounded(20));
        QStringList names;
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("file%1.txt").arg(i));
        QVERIFY(f.make(names));
        QStringList targets = names;
        std::shuffle(targets.begin(), targets.end(), std::mt19937(random.generate()));
        NamePairs moves;
        for (int i = 0; i < count; ++i) {
            QString target = targets.at(i);
            // Case-only changes and case changes within cycles where the volume folds case.
            if (volume == QLatin1String("exfat") && random.bounded(2))
                target = Text::upper(target);
            if (random.bounded(4) == 0)
                target = QStringLiteral("new%1.txt").arg(i);
            moves.append({names.at(i), target});
        }
        const QStringList before = f.entries();
        const BatchResult result = renameBatch(f.pairs(moves));
        for (const Failure &failure : result.failures)
            qWarning() << failure.path << failure.error.text();
        QCOMPARE(result.failed, 0);
        QCOMPARE(f.entries().size(), count);
        for (const auto &[from, to] : moves) {
            QCOMPARE(readFile(f.path(to)), from.toUtf8());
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
        QCOMPARE(describe(result.performed, f), QStringList{"photo.jpg>Photo.jpg"});
        QCOMPARE(f.entries(), QStringList{"Photo.jpg"});
    }

    // A volume that keeps the old spelling is a failure, never a success.
    void keptSpellingIsReported()
    {
        QV_REQUIRE_EXFAT(exfat);
        Fixture f(exfat);
        QVERIFY(f.make({"photo.jpg"}));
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
        QCOMPARE(result.renamed, 0);
        QCOMPARE(failureKinds(result), QStringList{failure("photo.jpg", Kind::caseChangeNotApplied)});
        QCOMPARE(result.failures.at(0).error.text(),
                 QStringLiteral("“photo.jpg” couldn't be renamed to “Photo.jpg”: the drive kept the old spelling."));
        const auto single = moveItem(f.path(QStringLiteral("photo.jpg")), f.path(QStringLiteral("Photo.jpg")), ops);
        QVERIFY(single && single->kind == Kind::caseChangeNotApplied);
    }

    void undoRefusesAChangedItem()
    {
        Fixture f;
        QVERIFY(f.make({"A", "B"}));
        const BatchResult result = renameBatch(f.pairs({{"A", "C"}, {"B", "D"}}));
        QCOMPARE(result.renamed, 2);
        QFile::remove(f.path(QStringLiteral("C")));
        QVERIFY(writeFile(f.path(QStringLiteral("C")), "someone else's file"));
        const UndoResult undo = undoBatch(result.performed, result.stamps, FileOperations::system());
        QCOMPARE(undo.restored, 1);
        QCOMPARE(undo.failed, 1);
        QCOMPARE(undo.failures.at(0).error.kind, Kind::itemChanged);
        QCOMPARE(undo.failedPositions, QList<qsizetype>{0});
        QCOMPARE(f.entries(), (QStringList{"B", "C"}));
        QCOMPARE(undo.moves, (MoveList{{f.path(QStringLiteral("D")), f.path(QStringLiteral("B"))}}));
    }

    void temporaryNamesStayWithinLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("250-byte stem") << QString(250, u's') + QStringLiteral(".jpg");
        QTest::newRow("multibyte stem") << QString(84, QChar(u'€')) + QStringLiteral("x.jpg");
        QTest::newRow("no extension") << QString(255, u'n');
    }
    void temporaryNamesStayWithinLimit()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString temp = temporaryPath(dir.path() + u'/' + name, FileOperations::system());
        const QString tempName = QFileInfo(temp).fileName();
        QVERIFY2(Text::utf8Length(tempName) <= 255, qPrintable(tempName));
        QVERIFY(tempName.contains(QStringLiteral(" (renaming ")));
        QCOMPARE(QFileInfo(temp).suffix(), QFileInfo(name).suffix());
    }

    // The temporary name sits in the source's folder, written the way PathText writes folders.
    void temporaryNamesBesideTheSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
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
        QVERIFY2(temp.startsWith(start) && temp.endsWith(end) && temp.size() == start.size() + 4 + end.size(),
                 qPrintable(temp));
    }

    void foldersDeepestFirst()
    {
        QStringList folders{"/a", "/a/b", "/c/d", "/a/B", "/"};
        sortFoldersDeepestFirst(folders);
        QCOMPARE(folders, (QStringList{"/a/B", "/a/b", "/c/d", "/a", "/"}));
    }

    void errorsOfTheSystem()
    {
        QV_REQUIRE_EXFAT(exfat);
        Fixture local;
        QVERIFY(local.make({"a.txt"}));
        // Across volumes: refused, nothing copied.
        const auto crossed = moveItem(local.path(QStringLiteral("a.txt")), exfat + QStringLiteral("/a.txt"), FileOperations::system());
        QVERIFY(crossed && crossed->code == EXDEV);
        QVERIFY(!FileOperations::system().exists(exfat + QStringLiteral("/a.txt")));
        QVERIFY(crossed->text().startsWith(QStringLiteral("“a.txt” couldn't be renamed")));
        // exFAT refuses some characters with ENOENT; the file is there, the name is the problem.
        Fixture f(exfat);
        QVERIFY(f.make({"a.txt"}));
        const auto refused = moveItem(f.path(QStringLiteral("a.txt")), f.path(QStringLiteral("a?b.txt")), FileOperations::system());
        QVERIFY(refused);
        QCOMPARE(refused->text(), QStringLiteral("“a.txt” couldn't be renamed to “a?b.txt”: the volume does not allow that name."));
    }
};

QTEST_GUILESS_MAIN(TestRenameBatch)
#include "tst_renamebatch.moc"
