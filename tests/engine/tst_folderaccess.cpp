/*
 * Exercises the write check for the folders that hold a list of files, from plain temporary
 * folders to mounts, file attributes and other users that make writing fail. Each test passes file
 * paths to checkWriteAccess(), then compares the verdict, turned into a word by obstacleText(),
 * with the expected one. Many also list the folder to prove that no marker file stays behind. A
 * backend moved into the manager replaces single system calls or scripts them all. The check as
 * another user runs this same program again as a child, which main() recognises by an environment
 * variable.
 */
#include "engine/FolderAccessManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "support/RunProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

using Manager = FolderAccessManager;
using Obstacle = Manager::Obstacle;
using Grant = Manager::Grant;

namespace {

// The real backend, counting the markers it creates.
class CountingBackend : public Manager::Backend
{
public:
    // Points at a counter owned by the test, because the backend itself is moved into the manager.
    // It must be set before the first check, since createMarker() dereferences it without testing
    // for null.
    int *markers = nullptr;
    int *quickChecks = nullptr;
    int createMarker(const QString &path) override
    {
        // Counted before the call, so a failed attempt counts too.
        ++*markers;
        return Backend::createMarker(path);
    }
};

// A fake system for the branches Linux never takes (a stored grant, the user refusing or
// choosing another folder). Each folder's answers are scripted; calls are logged.
class FakeBackend : public Manager::Backend
{
public:
    QHash<QString, int> createError;  // errno of creating the marker; absent = success
    // Each probe takes one entry from the front. With {EPERM} the first probe fails, and the
    // second finds the list empty and falls back to createError, where an absent folder means 0,
    // success.
    QHash<QString, QList<int>> createErrors; // successive answers, used before createError
    QSet<QString> restorable;
    QHash<QString, Grant> grants;
    QStringList *log = nullptr;

    // Says yes for every folder, so that a refusal in these tests comes from the scripted errno of
    // createMarker().
    bool userMayWrite(const QString &) override { return true; }
    int createMarker(const QString &marker) override
    {
        // Scripts and log are keyed by folder, so the marker's own name is cut off: a marker
        // "/a/name" becomes "/a".
        const QString folder = marker.left(marker.lastIndexOf(u'/'));
        *log << QStringLiteral("probe ") + folder;
        if (auto it = createErrors.find(folder); it != createErrors.end() && !it->isEmpty())
            return it->takeFirst();
        return createError.value(folder, 0);
    }
    int removeMarker(const QString &) override { return 0; }
    // No answer either way, so the fake never claims that a volume is read-only.
    std::optional<bool> volumeIsReadOnly(const QString &) override { return std::nullopt; }
    bool restoreGrant(const QString &folder) override
    {
        *log << QStringLiteral("restore ") + folder;
        return restorable.contains(folder);
    }
    Grant requestAccess(const QString &folder) override
    {
        *log << QStringLiteral("ask ") + folder;
        // A folder without a scripted answer counts as granted; the "granted-eacces" scenario
        // relies on this.
        return grants.value(folder, Grant::granted);
    }
};

// Hidden entries have to be included, because marker names start with a dot and a leftover would
// otherwise go unnoticed. QDir sorts by name by default, so two listings can be compared directly.
QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Gives the verdict for one folder as a word that test tables can hold and a child process can
// print. The folder must be spelled exactly as the key in the obstacles.
QString obstacleText(const Manager::WriteAccess &access, const QString &folder)
{
    // Tested first because a declined result can still carry obstacles, as
    // fakeBackendCancelStops() shows.
    if (access.declined)
        return QStringLiteral("declined");
    if (!access.obstacles.contains(folder))
        return QStringLiteral("writable");
    // There is no default case, so compilers that check enum switches can point out a newly added
    // obstacle.
    switch (access.obstacles.value(folder)) {
    case Obstacle::readOnly: return QStringLiteral("readOnly");
    case Obstacle::blocked: return QStringLiteral("blocked");
    case Obstacle::missing: return QStringLiteral("missing");
    case Obstacle::unreachable: return QStringLiteral("unreachable");
    case Obstacle::tooLong: return QStringLiteral("tooLong");
    }
    // Reached only for a value outside the cases above; the empty string matches no expected word.
    return {};
}

// A temporary folder that a child running as another user can reach, or (`reachable`
// false) one inside a folder only its owner may open.
QString openFolder(QTemporaryDir &dir, const QString &name, bool reachable = true)
{
    // The hex digits of QFile::Permissions stand for owner, current user, group and others.
    // QTemporaryDir creates its folder for the owner alone, so it has to be opened up before
    // another user can pass through it.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // rwxr-xr-x or rwx------, owned by root
    QFile::setPermissions(home, reachable ? QFile::Permissions(0x7755) : QFile::Permissions(0x7700));
    const QString path = home + u'/' + name;
    QDir().mkpath(path);
    // Set explicitly, because the umask may have narrowed the mode that mkpath() gave the folder.
    QFile::setPermissions(path, QFile::Permissions(0x7755));
    return path;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test builds its own folders and manager, so none depends on another
// having run. Tests whose system tool fails to do its job are skipped rather than failed.
class TestFolderAccess : public QObject
{
    Q_OBJECT

private slots:
    void writableFolderKeepsItsListing()
    {
        QTemporaryDir dir;
        // The temporary QFile closes at the end of the statement and leaves an empty file. b.txt
        // is never created, so the check covers both an existing and a new file name.
        QFile(dir.filePath("a.txt")).open(QIODevice::WriteOnly);
        const QStringList before = listing(dir.path());
        Manager manager;
        const auto access = manager.checkWriteAccess(QStringList{dir.filePath("a.txt"), dir.filePath("b.txt")});
        QVERIFY(!access.declined);
        QVERIFY(access.obstacles.isEmpty());
        QCOMPARE(listing(dir.path()), before);
    }

    // 60 folders with two files each give 120 paths. Exactly 50 markers may be created, so the ten
    // folders beyond the limit must pass without a probe and without an obstacle.
    void onlyFiftyMarkers()
    {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 60; ++i) {
            // Two digits padded with zero, giving f00 to f59; the loop at the end has to build the
            // same names.
            const QString folder = dir.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
            QDir().mkdir(folder);
            files << folder + QStringLiteral("/x.jpg") << folder + QStringLiteral("/y.jpg");
        }
        int markers = 0;
        auto backend = std::make_unique<CountingBackend>();
        backend->markers = &markers;
        Manager manager(std::move(backend));
        const auto access = manager.checkWriteAccess(files);
        QVERIFY(access.obstacles.isEmpty());
        QCOMPARE(markers, 50);
        for (int i = 0; i < 60; ++i)
            QVERIFY(listing(dir.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')))).isEmpty());
    }

    void readOnlyMount()
    {
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath("Photos");
        QDir().mkdir(mountPoint);
        if (!runProgram("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", mountPoint}))
            QSKIP("cannot mount a read-only tmpfs here (needs root)");
        const auto access = Manager().checkWriteAccess(QStringList{mountPoint + "/a.jpg"});
        // Unmounted before any comparison, because a failing QCOMPARE returns from the test at
        // once and would leave the mount in place, where the temporary folder could not be
        // deleted.
        runProgram("umount", {mountPoint});
        QCOMPARE(obstacleText(access, mountPoint), QStringLiteral("readOnly"));
        QCOMPARE(Manager::obstacleMessage(mountPoint, Obstacle::readOnly),
                 QStringLiteral("The folder \u201cPhotos\u201d is read-only."));
    }

    void immutableFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("frozen");
        QDir().mkdir(folder);
        if (!runProgram("chattr", {"+i", folder}))
            QSKIP("chattr +i is not available on this file system");
        const auto access = Manager().checkWriteAccess(QStringList{folder + "/a.jpg"});
        // The attribute must go before the comparisons: they return on failure, and an immutable
        // folder cannot be removed with the temporary folder.
        runProgram("chattr", {"-i", folder});
        // access() already refuses writing an immutable folder.
        QCOMPARE(obstacleText(access, folder), QStringLiteral("readOnly"));
        QVERIFY(listing(folder).isEmpty());
    }

    // A folder that takes new files but keeps them (append-only) is blocked, and no marker
    // is left in it.
    void appendOnlyFolderIsBlockedWithoutMarker()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("append-only");
        QDir().mkdir(folder);
        if (!runProgram("chattr", {"+a", folder}))
            QSKIP("chattr +a is not available on this file system");
        Manager manager;
        const auto first = manager.checkWriteAccess(QStringList{folder + "/a.jpg"});
        // Listed while the folder is still append-only, so it shows what the check itself left
        // behind.
        const QStringList left = listing(folder);
        runProgram("chattr", {"-a", folder});
        QCOMPARE(obstacleText(first, folder), QStringLiteral("blocked"));
        QVERIFY(left.isEmpty());
    }

    // A marker that could be made but not removed (a wrapper refuses the real unlink while
    // `sticky` is set) is reported, and a second check does not leave a second marker.
    void markerThatCannotBeRemoved()
    {
        // Only the removal is replaced; markers are still created on disk by the real backend, so
        // a leftover is a real file.
        struct StickyBackend : FolderAccessManager::Backend
        {
            bool sticky = true;
            int removeMarker(const QString &markerPath) override
            {
                // The result is an errno value, with 0 for success. While sticky is set the file
                // is not touched at all.
                return sticky ? EPERM : Backend::removeMarker(markerPath);
            }
        };
        QTemporaryDir dir;
        const QString folder = dir.filePath("sticky");
        QDir().mkdir(folder);
        auto backend = std::make_unique<StickyBackend>();
        // Kept because the unique_ptr is moved away on the next line. The pointer stays usable as
        // long as the manager holds the backend, and the test needs it to clear the flag later.
        StickyBackend *sticky = backend.get();
        Manager manager(std::move(backend));
        const auto first = manager.checkWriteAccess(QStringList{folder + "/a.jpg"});
        // Run on the same manager while the first marker still lies in the folder; the listing
        // below must show one file, not two.
        const auto second = manager.checkWriteAccess(QStringList{folder + "/a.jpg"});
        const QStringList left = listing(folder);
        QCOMPARE(obstacleText(first, folder), QStringLiteral("blocked"));
        QCOMPARE(obstacleText(second, folder), QStringLiteral("blocked"));
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith(QStringLiteral(".quorvantile-access-")));
        // The prefix has 20 characters, which leaves 8 for the part that varies.
        QCOMPARE(left.first().size(), 28);

        // Once the folder lets go, the old marker is cleared and the folder passes.
        sticky->sticky = false;
        const auto third = manager.checkWriteAccess(QStringList{folder + "/a.jpg"});
        QCOMPARE(obstacleText(third, folder), QStringLiteral("writable"));
        QVERIFY(listing(folder).isEmpty());
    }

    void otherUser_data()
    {
        // The identity column holds the setpriv options that decide which user the child runs as;
        // expected is the word the child must print.
        QTest::addColumn<QStringList>("identity");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("expected");
        // The supplementary groups are dropped as well, so that no group inherited from the parent
        // can give the child extra rights.
        const QStringList nobody{"--reuid=65534", "--regid=65534", "--clear-groups"};
        // access() answers for the real user: nobody may not write root's folder.
        QTest::newRow("nobody") << nobody << true << "readOnly";
        // Real user root, effective user nobody: access() allows, creating is refused.
        QTest::newRow("refused despite access")
            << QStringList{"--ruid=0", "--euid=65534", "--clear-groups"} << true << "blocked";
        // Inside another user's private folder: not read-only, out of reach.
        QTest::newRow("inside another user's folder") << nobody << false << "unreachable";
    }
    // A process cannot easily switch users and return, so the check runs in a child: setpriv
    // changes the identity and then starts this same program, whose main() does one check and
    // prints the verdict. The parent creates the folder, reads the word and looks for leftovers.
    void otherUser()
    {
        QFETCH(QStringList, identity);
        QFETCH(bool, reachable);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = openFolder(dir, "Photos", reachable);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable both switches the child to its single check and tells it which folder to
        // use. It is set only in the child's environment, so the parent stays in normal test mode.
        env.insert("QV_ACCESS_CHILD_FOLDER", folder);
        child.setProcessEnvironment(env);
        // The program path goes after the options, where setpriv expects the command to run.
        child.start("setpriv", identity << QCoreApplication::applicationFilePath());
        if (!child.waitForStarted())
            QSKIP("setpriv is not available");
        QVERIFY(child.waitForFinished());
        // The child exits with 0 whatever its verdict, so another code means that setpriv or the
        // program itself failed; its error output becomes the failure message.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
        // Listed by the parent, which owns the private folder and can therefore look inside in the
        // unreachable case too.
        QVERIFY(listing(folder).isEmpty());
    }

    void messages_data()
    {
        // The obstacle is stored as an int and cast back in messages().
        QTest::addColumn<int>("obstacle");
        QTest::addColumn<QString>("text");
        QTest::newRow("readOnly") << int(Obstacle::readOnly) << "The folder \u201cPhotos\u201d is read-only.";
        QTest::newRow("blocked") << int(Obstacle::blocked)
                                 << "The system didn\u2019t let Quorvantile change the folder \u201cPhotos\u201d.";
        QTest::newRow("missing") << int(Obstacle::missing) << "The folder \u201cPhotos\u201d no longer exists.";
        QTest::newRow("unreachable") << int(Obstacle::unreachable)
                                     << "The folder \u201cPhotos\u201d can\u2019t be reached: you don\u2019t have "
                                        "permission to open a folder that holds it.";
        QTest::newRow("tooLong") << int(Obstacle::tooLong)
                                 << "The path of the folder \u201cPhotos\u201d is longer than the system allows.";
    }
    // Needs no folder on disk: the text is built from the path and the obstacle, and names only
    // the last part of the path.
    void messages()
    {
        QFETCH(int, obstacle);
        QFETCH(QString, text);
        QCOMPARE(Manager::obstacleMessage("/home/u/Photos", Obstacle(obstacle)), text);
    }

    // A folder that cannot be written for another reason than permission says that reason:
    // gone since the files were added, a file where the folder was, a path too long.
    void trueReasons_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("removed folder") << "removed" << "missing";
        QTest::newRow("a file in its place") << "file" << "missing";
        QTest::newRow("path longer than the system allows") << "long path" << "tooLong";
        QTest::newRow("name longer than the system allows") << "long name" << "tooLong";
    }
    void trueReasons()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The "removed" row has no branch below: the folder is simply never created, which looks
        // the same to the check.
        QString folder = dir.filePath("Photos");
        if (kind == QLatin1String("file")) {
            QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("long path")) {
            // Each level adds 251 characters, so 20 levels add 5020, beyond the 4096 Linux allows
            // for a path. Every single name stays under the limit of 255, so only the total length
            // is at fault.
            for (int level = 0; level < 20; ++level)
                folder += u'/' + QString(250, u'p');
        } else if (kind == QLatin1String("long name")) {
            // One name of 300 characters exceeds the 255 that common Linux file systems allow,
            // while the whole path stays short.
            folder = dir.filePath(QString(300, u'p'));
        }
        const auto access = Manager().checkWriteAccess(QStringList{folder + "/a.jpg"});
        QCOMPARE(obstacleText(access, folder), expected);
        // The check must neither create the missing folder nor disturb the file that stands in its
        // place.
        QCOMPARE(listing(dir.path()), kind == QLatin1String("file") ? QStringList{"Photos"} : QStringList{});
    }

    // The branches below need a system that stores grants or asks the user; Linux does
    // neither, so they run against a fake backend.
    void fakeBackendBranches_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("result");
        // The log is compared as a whole, so it fixes the order too: probe, try a stored grant,
        // ask the user only if that fails, then probe once more.
        QTest::addColumn<QStringList>("expectedLog");
        QTest::newRow("granted but still refused")
            << "granted-eacces" << "blocked" << QStringList{"probe /a", "restore /a", "ask /a", "probe /a"};
        QTest::newRow("stored grant restores")
            << "restore" << "writable" << QStringList{"probe /a", "restore /a", "probe /a"};
        QTest::newRow("other folder that opens it")
            << "other-opens" << "writable" << QStringList{"probe /a", "restore /a", "ask /a", "probe /a"};
        // Differs from the first row only in the user's answer. The second probe fails in both,
        // but after choosing another folder the result is declined, not blocked.
        QTest::newRow("other folder that does not")
            << "other-closed" << "declined" << QStringList{"probe /a", "restore /a", "ask /a", "probe /a"};
    }
    void fakeBackendBranches()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, result);
        QFETCH(QStringList, expectedLog);
        // Declared before the manager so that it outlives the backend, which writes to it through
        // a pointer.
        QStringList log;
        auto backend = std::make_unique<FakeBackend>();
        backend->log = &log;
        if (scenario == "granted-eacces")
            backend->createError.insert("/a", EACCES);
        if (scenario == "restore") {
            // Fails once only, so the probe after the restored grant succeeds.
            backend->createErrors.insert("/a", {EPERM});
            backend->restorable.insert("/a");
        }
        if (scenario == "other-opens") {
            backend->createErrors.insert("/a", {EACCES});
            backend->grants.insert("/a", Grant::otherFolder);
        }
        if (scenario == "other-closed") {
            // Set in createError, not createErrors, so the refusal lasts and the second probe
            // fails as well.
            backend->createError.insert("/a", EACCES);
            backend->grants.insert("/a", Grant::otherFolder);
        }
        Manager manager(std::move(backend));
        const auto access = manager.checkWriteAccess(QStringList{"/a/x.jpg"});
        QCOMPARE(obstacleText(access, "/a"), result);
        QCOMPARE(log, expectedLog);
    }

    // Cancelling ends the whole check. /a is granted but still refused and ends up blocked, then
    // the user cancels at /ab, and /abc is never touched although its file comes first in the
    // input. The folders are thus not taken in input order.
    void fakeBackendCancelStops()
    {
        QStringList log;
        auto backend = std::make_unique<FakeBackend>();
        backend->log = &log;
        backend->createError = {{"/a", EACCES}, {"/ab", EACCES}, {"/abc", EACCES}};
        backend->grants = {{"/a", Grant::granted}, {"/ab", Grant::cancelled}};
        Manager manager(std::move(backend));
        const auto access = manager.checkWriteAccess(QStringList{"/abc/1", "/ab/2", "/a/3", "/ab/4"});
        QVERIFY(access.declined);
        // What was found before the cancel is kept, while the cancelled folder gets no obstacle of
        // its own.
        QCOMPARE(access.obstacles, (QHash<QString, Obstacle>{{"/a", Obstacle::blocked}}));
        QVERIFY(!log.join(' ').contains("/abc"));
    }
};

// The leak checker needs to trace its own process, which a process whose real and
// effective users differ may not do; the child skips it (and reads no options from the
// environment in that state).
extern "C" int __lsan_is_turned_off()
{
    // A nonzero result turns the leak check off. The variable is absent in the parent, so leaks
    // are still looked for there.
    return std::getenv("QV_ACCESS_CHILD_FOLDER") != nullptr;
}

// The child branch returns before the application object and the tests are created, so the child
// never starts the test run again.
int main(int argc, char **argv)
{
    // Child mode: check one folder as whoever this process runs as, print the verdict.
    if (const char *folder = std::getenv("QV_ACCESS_CHILD_FOLDER")) {
        const QString path = QString::fromLocal8Bit(folder);
        const auto access = FolderAccessManager().checkWriteAccess(QStringList{path + "/a.jpg"});
        // The parent compares the whole output, so nothing else may be printed to standard output
        // here.
        std::printf("%s\n", qPrintable(obstacleText(access, path)));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestFolderAccess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folderaccess.moc"
