/*
 * Runs the file operations on real files, on a local folder, an exFAT volume and tmpfs, because
 * the rules depend on the file system. The largest part proves that a move never replaces what is
 * at the destination, whichever way it is made and even if another process steps in halfway. The
 * rest covers acting on a folder that was opened earlier, telling case sensitivity and identity of
 * items, and copying folders with their modes. Operations return 0 or an errno value, and tests
 * work in temporary folders of their own.
 */
#include "platform/FileOperations.h"
#include "platform/FolderListing.h"

#include "support/TestVolume.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What already sits at the destination. The dangling link is the hard case, since a check that
// follows links would take the name for free.
enum class Obstacle { file, emptyFolder, danglingLink };
// The ways to make a move: FileOperations::move, moveClaimingDestination called directly, and the
// move of a FolderOperations. The tables carry these values as int, and the tests cast them back.
enum class Route { renameat2, checked, openFolder };

// Returns false when the obstacle could not be made, so that the caller can stop before testing
// against a free name. The text "kept" is what the file must still hold after the refused move.
bool makeObstacle(const QString &path, Obstacle kind)
{
    switch (kind) {
    case Obstacle::file:
        return writeFile(path, "kept");
    case Obstacle::emptyFolder:
        return QDir().mkdir(path);
    case Obstacle::danglingLink:
        return ::symlink("/nonexistent/target", QFile::encodeName(path).constData()) == 0;
    }
    return false;
}

} // namespace

class TestFileOperations : public QObject
{
    Q_OBJECT


private slots:
    // Makes 15 rows: three routes with three obstacles on the local volume, and three routes with
    // two obstacles on exFAT.
    void moveNeverReplaces_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("obstacle");
        for (const char *volume : {"local", "exfat"}) {
            for (Route r : {Route::renameat2, Route::checked, Route::openFolder}) {
                const char *route = r == Route::checked      ? "claimed destination"
                                    : r == Route::openFolder ? "by name in the open folder"
                                                             : "renameat2";
                QTest::addRow("%s, %s, file", volume, route) << volume << int(r) << int(Obstacle::file);
                QTest::addRow("%s, %s, empty folder", volume, route) << volume << int(r) << int(Obstacle::emptyFolder);
                if (QByteArray(volume) == "local") // exFAT holds no symbolic links
                    QTest::addRow("%s, %s, dangling link", volume, route)
                        << volume << int(r) << int(Obstacle::danglingLink);
            }
        }
    }
    // The one rule the whole program stands on: a move never replaces what is at the destination,
    // whatever its kind, on either route of the primitive.
    void moveNeverReplaces()
    {
        QFETCH(QString, volume);
        QFETCH(int, route);
        QFETCH(int, obstacle);
        QV_VOLUME_BASE(volume, base);
        QTemporaryDir holder(base + QStringLiteral("/fileops-XXXXXX"));
        QVERIFY(holder.isValid());
        const QString dir = holder.path();
        const QString from = dir + QStringLiteral("/moving.txt");
        const QString to = dir + QStringLiteral("/taken");
        QVERIFY(writeFile(from, "moving"));
        QVERIFY(makeObstacle(to, Obstacle(obstacle)));
        // Built for each route, though just one uses it. The folder has to exist by now, as this
        // object works on the folder it opened.
        FolderOperations folder(FileOperations::system(), dir);
        // Sends the same move down the route of the row, so the checks below are written once. The
        // renameat2 case leaves the switch and falls to the last return.
        const auto move = [&](const QString &a, const QString &b) {
            switch (Route(route)) {
            case Route::checked:
                return FileOperations::moveClaimingDestination(QFile::encodeName(a), QFile::encodeName(b));
            case Route::openFolder:
                return folder.move(a, b);
            case Route::renameat2:
                break;
            }
            return FileOperations::system().move(a, b);
        };

        QCOMPARE(move(from, to), EEXIST);
        QCOMPARE(readFile(from), QByteArray("moving"));
        // The type has to be that of the item itself: following the link would find no target, and
        // the symlink check below could not pass.
        const auto info = FileOperations::system().itemInfo(to);
        QVERIFY(info);
        switch (Obstacle(obstacle)) {
        case Obstacle::file:
            QCOMPARE(readFile(to), QByteArray("kept"));
            break;
        case Obstacle::emptyFolder:
            QCOMPARE(info->type, FileOperations::ItemType::directory);
            break;
        case Obstacle::danglingLink:
            QCOMPARE(info->type, FileOperations::ItemType::symlink);
            break;
        }

        // And to a free name it moves, contents and all.
        const QString free = dir + QStringLiteral("/free.txt");
        // The same route must succeed once the name is free; otherwise a move that refuses
        // everything would pass the checks above. It also shows that the refused move left the
        // source usable.
        QCOMPARE(move(from, free), 0);
        QVERIFY(!FileOperations::system().exists(from));
        QCOMPARE(readFile(free), QByteArray("moving"));
    }

    // On a file system without RENAME_NOREPLACE the destination is claimed before the rename.
    // Whatever another process does with the claimed name in between, nothing of its is lost.
    void claimedDestinationKeepsIntruders_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("folder");      // the item moved is a folder
        QTest::addColumn<QString>("intruder"); // what the other process does with the name
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("there"); // what the name holds afterwards
        for (const char *volume : {"local", "exfat"}) {
            // The intruder fails here, as the name is already claimed, so the move goes through
            // and the name holds the moved file.
            QTest::addRow("%s, creates it exclusively", volume) << volume << false << "create" << 0 << QByteArray("moving");
            QTest::addRow("%s, writes into it", volume) << volume << false << "write" << EEXIST << QByteArray("intruder");
            QTest::addRow("%s, puts its own file there", volume)
                << volume << false << "replace" << EEXIST << QByteArray("intruder");
            // A folder cannot be renamed onto one that holds something, so the error is ENOTEMPTY
            // and not EEXIST as for files.
            QTest::addRow("%s, files into the claimed folder", volume)
                << volume << true << "fill" << ENOTEMPTY << QByteArray("intruder");
        }
    }
    void claimedDestinationKeepsIntruders()
    {
        QFETCH(QString, volume);
        QFETCH(bool, folder);
        QFETCH(QString, intruder);
        QFETCH(int, result);
        QFETCH(QByteArray, there);
        QV_VOLUME_BASE(volume, base);
        QTemporaryDir holder(base + QStringLiteral("/claim-XXXXXX"));
        QVERIFY(holder.isValid());
        const QString from = holder.filePath(QStringLiteral("moving"));
        const QString to = holder.filePath(QStringLiteral("claimed"));
        if (folder)
            QVERIFY(QDir().mkdir(from) && writeFile(from + QStringLiteral("/content"), "moving"));
        else
            QVERIFY(writeFile(from, "moving"));
        bool intruderCreated = false;
        // The callback runs after the name is claimed and before the rename, which is the gap
        // another process could use. A failing QVERIFY in here leaves just the lambda, yet the
        // test is still marked as failed.
        const int rc = FileOperations::moveClaimingDestination(QFile::encodeName(from), QFile::encodeName(to), [&] {
            QVERIFY(FileOperations::system().exists(to)); // claimed
            if (intruder == QLatin1String("create")) {
                intruderCreated = writeFile(to, "intruder");
            } else if (intruder == QLatin1String("fill")) {
                writeFile(to + QStringLiteral("/content"), "intruder");
            } else {
                // "replace" removes the claimed file first, so the open below makes a new file
                // under the name. "write" skips this and changes the claimed file itself. The move
                // has to notice both.
                if (intruder == QLatin1String("replace"))
                    QFile::remove(to);
                // The file is closed at the end of this block, so the bytes are written out before
                // the move goes on.
                QFile file(to);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("intruder");
            }
        });
        QCOMPARE(rc, result);
        QVERIFY(!intruderCreated); // an exclusive create finds the name taken
        // For a folder the text sits in the file inside it, so both ends are compared one level
        // deeper.
        const QString inside = folder ? QStringLiteral("/content") : QString();
        QCOMPARE(readFile(to + inside), there);
        // The source is gone exactly when the move reports success; after an error it must still
        // be there with its content.
        QCOMPARE(FileOperations::system().exists(from), rc != 0);
        if (rc != 0)
            QCOMPARE(readFile(from + inside), QByteArray("moving"));
    }

    void moveRefusesBadPathsAndOtherVolumes()
    {
        QV_REQUIRE_EXFAT(exfat);
        QTemporaryDir local;
        const QString from = local.path() + QStringLiteral("/a.txt");
        QVERIFY(writeFile(from, "a"));
        auto &ops = FileOperations::system();

        // A path handed to the system ends at its first NUL, so this one would be read as just /b.
        // The move has to answer EINVAL and not act on the shortened name.
        QCOMPARE(ops.move(from, local.path() + QStringLiteral("/b") + QChar(u'\0') + QStringLiteral("c")), EINVAL);
        // A rename cannot cross file systems. The error is passed on, with no copy made in its
        // place: nothing appears on the other volume and the source stays whole.
        QCOMPARE(ops.move(from, exfat + QStringLiteral("/crossed.txt")), EXDEV);
        QVERIFY(!ops.exists(exfat + QStringLiteral("/crossed.txt")));
        QCOMPARE(readFile(from), QByteArray("a"));
    }

    // Items are found in the folder that was opened, even once another folder has taken its
    // path; a path elsewhere is moved by its path.
    void openFolderActsOnTheFolderOpened()
    {
        QTemporaryDir base;
        const QString dir = base.path() + QStringLiteral("/dir");
        const QString other = base.path() + QStringLiteral("/other");
        QVERIFY(QDir().mkdir(dir) && QDir().mkdir(other));
        QVERIFY(writeFile(dir + QStringLiteral("/a"), "a") && writeFile(other + QStringLiteral("/x"), "x"));
        // Has to be opened before the renames below. Afterwards the opened folder is called moved,
        // while the path dir leads to a new folder with an "a" of its own.
        FolderOperations folder(FileOperations::system(), dir);
        QVERIFY(QDir().rename(dir, base.path() + QStringLiteral("/moved")));
        QVERIFY(QDir().mkdir(dir));
        QVERIFY(writeFile(dir + QStringLiteral("/a"), "newcomer"));

        const QString renamed = dir + QStringLiteral("/é.txt");
        // Both paths start with dir, so the names are looked up in the opened folder: moved/a
        // becomes moved/é.txt, and the newcomer at the path is not touched.
        QCOMPARE(folder.move(dir + QStringLiteral("/a"), renamed), 0);
        QCOMPARE(readFile(base.path() + QStringLiteral("/moved/é.txt")), QByteArray("a"));
        QCOMPARE(readFile(dir + QStringLiteral("/a")), QByteArray("newcomer"));
        QVERIFY(folder.itemInfo(renamed));
        QVERIFY(!FileOperations::system().exists(renamed));

        QCOMPARE(folder.move(other + QStringLiteral("/x"), other + QStringLiteral("/y")), 0);
        QCOMPARE(readFile(other + QStringLiteral("/y")), QByteArray("x"));
        // One end lies outside the opened folder, so the destination is found by its path, where
        // the newcomer holds the name. In the opened folder "a" is free by now, so looking there
        // would not give EEXIST.
        QCOMPARE(folder.move(other + QStringLiteral("/y"), dir + QStringLiteral("/a")), EEXIST);
    }

    // A link counts as present even when its target is missing. Were it reported as absent, a name
    // that is taken would look free.
    void existsSeesDanglingLinks()
    {
        QTemporaryDir dir;
        const QString link = dir.path() + QStringLiteral("/link");
        QVERIFY(makeObstacle(link, Obstacle::danglingLink));
        QVERIFY(FileOperations::system().exists(link));
        QVERIFY(!FileOperations::system().exists(dir.path() + QStringLiteral("/nothing")));
    }

    // A folder's case sensitivity, and whether its volume keeps inode numbers, read without
    // writing anything; a folder without a name holding a letter is answered by those above it.
    void caseSensitivityProbe_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QStringList>("names"); // a path inside the folder made for the test
        QTest::addColumn<bool>("sensitive");
        QTest::addColumn<bool>("stableInodes");
        QTest::newRow("local folder with a file") << "local" << QStringList{"Photo.jpg"} << true << true;
        QTest::newRow("local empty folder") << "local" << QStringList{} << true << true;
        // Neither 2024 nor the files in it hold a letter, so the answer has to come from further
        // up, where the name of the temporary folder has some.
        QTest::newRow("local folder of numbers") << "local" << QStringList{"2024", "001", "002"} << true << true;
        QTest::newRow("tmpfs folder") << "tmpfs" << QStringList{"Photo.jpg"} << true << true;
        QTest::newRow("exfat folder with a file") << "exfat" << QStringList{"Photo.jpg"} << false << false;
        QTest::newRow("exfat empty folder") << "exfat" << QStringList{} << false << false;
        QTest::newRow("exfat folder of numbers") << "exfat" << QStringList{"2024", "001", "002"} << false << false;
        QTest::newRow("exfat folders of numbers")
            << "exfat" << QStringList{"2024", "12", "001", "002"} << false << false;
    }
    void caseSensitivityProbe()
    {
        QFETCH(QString, volume);
        QFETCH(QStringList, names);
        QFETCH(bool, sensitive);
        QFETCH(bool, stableInodes);
        QV_VOLUME_BASE(volume, base);
        if (volume == QLatin1String("tmpfs")) {
            if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
                QSKIP("no /dev/shm here");
            base = QStringLiteral("/dev/shm");
        }
        QTemporaryDir dir(base + QStringLiteral("/probe-XXXXXX"));
        QVERIFY(dir.isValid());
        // Folders for all names but the last two, which are files in the innermost one.
        QString folder = dir.path();
        // With the names 2024, 12, 001 and 002 this makes the folders 2024/12 and leaves the last
        // two for the next loop. With two names or fewer it makes no folder.
        for (qsizetype i = 0; i + 2 < names.size(); ++i) {
            folder += u'/' + names.at(i);
            QVERIFY(QDir().mkdir(folder));
        }
        // max keeps the start from going below 0: a single name gives -1 and is then written as
        // index 0. An empty list runs neither loop.
        for (qsizetype i = std::max<qsizetype>(0, names.size() - 2); i < names.size(); ++i)
            QVERIFY(writeFile(folder + u'/' + names.at(i), "p"));
        const QStringList before = *FileOperations::system().folderEntries(folder);
        QCOMPARE(FileOperations::system().folderIsCaseSensitive(folder), sensitive);
        QCOMPARE(*FileOperations::system().folderEntries(folder), before); // nothing written
        QCOMPARE(FileOperations::system().inodesAreStable(folder), stableInodes);
    }

    // Inode numbers cannot tell spellings apart on exFAT through FUSE; the listing can.
    // A copy that fails part way leaves nothing behind, even when a folder it had already
    // copied is read-only: run as an ordinary user, for whom permission bits count.
    void failedCopyLeavesNothing()
    {
        // Root is needed to give the files to another user and to become that user in the child.
        if (::geteuid() != 0)
            QSKIP("needs root to run the copy as another user");
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        QVERIFY(QDir().mkpath(source));
        // The test does not control the order in which the source is listed. Eight folders make it
        // likely that some are copied before the pipe is reached. Deleting f.txt needs write
        // permission on its folder, which mode 0555 denies, so cleaning up the copy is the hard
        // part.
        for (int i = 0; i < 8; ++i) {
            const QString folder = source + QStringLiteral("/ro%1").arg(i);
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(writeFile(folder + "/f.txt", "x"));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        }
        // A pipe is never copied, so the copy fails when it reaches it.
        QVERIFY(::mkfifo(QFile::encodeName(source + "/pipe").constData(), 0600) == 0);
        QVERIFY(::system(QByteArray("chown -R 65534:65534 " + QFile::encodeName(dir.path())).constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);

        const QString copy = dir.filePath("copy");
        // The switch of user happens in a child, so the test process itself stays root and can go
        // on with the other tests.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit, which runs no destructors, so it does not delete the
        // temporary folder that the parent still needs.
        if (child == 0) {
            // Groups go first and the user last, because a process that has given up root may no
            // longer change its groups. Real, effective and saved ids are all set, so there is no
            // way back to root.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(100);
            ::_exit(FileOperations::system().copyItem(source, copy) == 0 ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The exit status has a meaning only if the child ended by itself and was not killed by a
        // signal.
        QVERIFY(WIFEXITED(status));
        // 1 says the copy failed as it should. 0 would mean that it reported success, and 100 that
        // the switch of user failed.
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY(!QFileInfo::exists(copy));
    }

    // A successful copy gives every folder its source's permission bits.
    void copyKeepsFolderModes()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        QVERIFY(QDir().mkpath(source + "/ro/inner"));
        QVERIFY(writeFile(source + "/ro/inner/f.txt", "x"));
        // The modes are set after the content is in place, since an ordinary user could not create
        // f.txt in a folder with mode 0500. A copy meets the same problem and can give a folder
        // its final bits only once it is filled.
        QVERIFY(::chmod(QFile::encodeName(source + "/ro/inner").constData(), 0500) == 0);
        QVERIFY(::chmod(QFile::encodeName(source + "/ro").constData(), 0555) == 0);
        const QString copy = dir.filePath("copy");
        QCOMPARE(FileOperations::system().copyItem(source, copy), 0);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(copy + "/ro").constData(), &st) == 0);
        // The mask drops the file type and keeps the permission bits together with setuid, setgid
        // and sticky.
        QCOMPARE(int(st.st_mode & 07777), 0555);
        QVERIFY(::stat(QFile::encodeName(copy + "/ro/inner").constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0500);
        QVERIFY(QFileInfo::exists(copy + "/ro/inner/f.txt"));
    }

    void sameItem()
    {
        auto &ops = FileOperations::system();
        QTemporaryDir local;
        const QString a = local.path() + QStringLiteral("/a.txt");
        const QString upperA = local.path() + QStringLiteral("/A.txt");
        QVERIFY(writeFile(a, "a"));
        // Another spelling of the path that leads to the same file.
        QVERIFY(ops.isSameItem(a, local.path() + QStringLiteral("/./a.txt")));
        QVERIFY(!ops.isSameItem(a, upperA)); // missing
        QVERIFY(writeFile(upperA, "A"));
        QVERIFY(!ops.isSameItem(a, upperA)); // two files on a case-sensitive folder

        QV_REQUIRE_EXFAT(exfat);
        QTemporaryDir dir(exfat + QStringLiteral("/same-XXXXXX"));
        const QString stored = dir.path() + QStringLiteral("/Photo.JPG");
        const QString other = dir.path() + QStringLiteral("/photo.jpg");
        QVERIFY(writeFile(stored, "p"));
        QVERIFY(writeFile(dir.path() + QStringLiteral("/other.jpg"), "o"));
        // The volume ignores case, so both spellings reach one file, and the answer must not
        // depend on the order of the arguments.
        QVERIFY(ops.isSameItem(stored, other));
        QVERIFY(ops.isSameItem(other, stored));
        QVERIFY(!ops.isSameItem(stored, dir.path() + QStringLiteral("/other.jpg")));

        // Read after the files are written, so that it holds them. It gives the spelling stored on
        // the volume for a name in another case.
        const FolderListing listing = FolderListing::read(dir.path());
        QCOMPARE(listing.storedSpelling(QStringLiteral("photo.jpg")), QStringLiteral("Photo.JPG"));
        // The same question answered with the listing at hand has to give the same result.
        QVERIFY(ops.isSameItem(stored, other, &listing));
        // Letters that fold together in Unicode but are separate names on exFAT (Kelvin sign).
        const QString kelvin = dir.path() + QStringLiteral("/\u212A.txt");
        const QString k = dir.path() + QStringLiteral("/k.txt");
        QVERIFY(writeFile(kelvin, "kelvin"));
        // Asked first with k.txt not yet written, then again below once both exist. Folding names
        // by Unicode rules alone would wrongly call them one item.
        QVERIFY(!ops.isSameItem(kelvin, k));
        if (writeFile(k, "k")) // separate files where the volume keeps them apart
            QVERIFY(!ops.isSameItem(kelvin, k));
    }
};

QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
