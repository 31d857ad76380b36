#include "platform/WholeFileWriter.h"
#include "support/OddEntry.h"
#include "support/RunProgram.h"
#include "support/SharedFolder.h"
#include "support/SmallVolume.h"
#include "support/TestVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Whether another process holds `path` locked (flock).
bool isLocked(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Acts as `user` (and that user's group) until it goes, as a process of that user would:
// root only.
class ActingAs
{
public:
    explicit ActingAs(uid_t user)
    {
        if (user == ::geteuid())
            return;
        m_ok = ::setegid(user == SharedFolder::otherUser ? SharedFolder::otherGroup : gid_t(user)) == 0
               && ::seteuid(user) == 0;
        m_changed = true;
    }
    ~ActingAs()
    {
        if (m_changed) {
            [[maybe_unused]] const int uid = ::seteuid(0);
            [[maybe_unused]] const int gid = ::setegid(0);
        }
    }
    ActingAs(const ActingAs &) = delete;
    ActingAs &operator=(const ActingAs &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = true;
    bool m_changed = false;
};

} // namespace

class TestWholeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.plist");
        QVERIFY(WholeFileWriter::write(path, "first").ok());
        QVERIFY(WholeFileWriter::write(path, "second, longer").ok());
        QCOMPARE(contents(path), QByteArray("second, longer"));
        QVERIFY(WholeFileWriter::write(path, QByteArray()).ok());
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(entries(dir.path()), QStringList{"settings.plist"}); // nothing left beside it
    }

    // A disk that fills up during the write: the new contents are refused whole, with the
    // system's reason, and the old file stays byte for byte; no part-written file is left.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::newRow("larger than the space left") << 64 * 1024;
        QTest::newRow("a few bytes more") << 5000;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, newSize);
        QTemporaryDir dir;
        QV_SMALL_VOLUME(volume, dir.filePath("volume"));
        const QString path = volume.filePath("preferences.plist");
        const QByteArray old(4000, 'o');
        QVERIFY(WholeFileWriter::write(path, old).ok());
        QVERIFY(volume.fill());

        const WholeFileWriter::Result result = WholeFileWriter::write(path, QByteArray(newSize, 'n'));
        QCOMPARE(result.error, ENOSPC);
        QCOMPARE(result.reason, QStringLiteral("No space left on device"));
        QCOMPARE(contents(path), old);
        QCOMPARE(entries(volume.path()), (QStringList{".filler", "preferences.plist"}));

        // With room again the same write goes through.
        QVERIFY(volume.empty());
        QVERIFY(WholeFileWriter::write(path, QByteArray(newSize, 'n')).ok());
        QCOMPARE(contents(path), QByteArray(newSize, 'n'));
    }

    // A folder that takes no new file (immutable, or on a read-only volume) leaves the
    // file as it was.
    void unwritableFolderKeepsTheOldFile()
    {
        QTemporaryDir dir;
        QV_SMALL_VOLUME(volume, dir.filePath("volume"));
        const QString path = volume.filePath("renamers.plist");
        QVERIFY(WholeFileWriter::write(path, "old").ok());
        QVERIFY(volume.setReadOnly(true));
        const WholeFileWriter::Result result = WholeFileWriter::write(path, "new");
        volume.setReadOnly(false);
        QCOMPARE(result.error, EROFS);
        QCOMPARE(contents(path), QByteArray("old"));
    }

    // A link is followed: the link stays, its target gets the contents.
    void symbolicLinkKeepsPointingAtTheFile()
    {
        QTemporaryDir dir;
        QDir().mkdir(dir.filePath("dotfiles"));
        const QString target = dir.filePath("dotfiles/uca.xml");
        const QString link = dir.filePath("uca.xml");
        QVERIFY(WholeFileWriter::write(target, "old").ok());
        QVERIFY(QFile::link("dotfiles/uca.xml", link));
        QVERIFY(WholeFileWriter::write(link, "new").ok());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(target), QByteArray("new"));
        QCOMPARE(entries(dir.filePath("dotfiles")), QStringList{"uca.xml"});
    }

    // A link is followed only when it is the saving user's own or root's, wherever it
    // stands: another user's link, in a folder of theirs that everyone may write (sticky
    // or not) or in one of the user's own, would make the save replace any file of the
    // user's, a shell's start-up file say, or create one where none was.
    void linksAreFollowedOnlyWhenTheUsersOrRoots_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("folderOfOther");
        QTest::addColumn<bool>("linkOfOther");
        QTest::addColumn<bool>("savedByOther"); // the saving user is nobody, not root
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link in a sticky folder") << 01777 << false << true << false << true << false;
        QTest::newRow("another user's link to a file not there yet") << 01777 << false << true << false << false << false;
        QTest::newRow("another user's link in a sticky folder of theirs") << 01777 << true << true << false << true << false;
        QTest::newRow("another user's link in a folder everyone writes") << 0777 << false << true << false << true << false;
        QTest::newRow("another user's link in a folder of theirs everyone writes") << 0777 << true << true << false << true << false;
        QTest::newRow("another user's link in the user's own folder") << 0755 << false << true << false << true << false;
        QTest::newRow("the user's own link in a sticky folder") << 01777 << false << false << false << true << true;
        QTest::newRow("the user's own link in another user's folder") << 0777 << true << false << false << true << true;
        QTest::newRow("root's link, saved by another user") << 0755 << false << false << true << true << true;
    }
    void linksAreFollowedOnlyWhenTheUsersOrRoots()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, folderOfOther);
        QFETCH(bool, linkOfOther);
        QFETCH(bool, savedByOther);
        QFETCH(bool, targetExists);
        QFETCH(bool, followed);
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const uid_t saver = savedByOther ? SharedFolder::otherUser : ::geteuid();
        QVERIFY(SharedFolder::makeFolder(dir.filePath("home"), 0755, saver));
        const QString target = dir.filePath("home/.bashrc");
        if (targetExists) {
            QVERIFY(WholeFileWriter::write(target, "old").ok());
            QVERIFY(::chown(QFile::encodeName(target).constData(), saver, gid_t(-1)) == 0);
        }
        const QString shared = dir.filePath("shared");
        QVERIFY(SharedFolder::makeFolder(shared, mode_t(folderMode), folderOfOther ? SharedFolder::otherUser : ::geteuid()));
        const QString link = shared + QStringLiteral("/out.plist");
        QVERIFY(SharedFolder::makeLink(target, link, linkOfOther ? SharedFolder::otherUser : ::geteuid()));

        WholeFileWriter::Result checked;
        WholeFileWriter::Result result;
        {
            const ActingAs actor(saver);
            QVERIFY(actor.ok());
            checked = WholeFileWriter::check(link);
            result = WholeFileWriter::write(link, "new");
        }
        QCOMPARE(checked.ok(), followed);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(entries(shared), QStringList{"out.plist"});
        if (followed) {
            QVERIFY(result.ok());
            QCOMPARE(contents(target), QByteArray("new"));
            return;
        }
        QCOMPARE(result.error, EACCES);
        QVERIFY(result.refusedLink);
        QCOMPARE(result.reason, QStringLiteral("\u201Cout.plist\u201D is a link made by another user"));
        QCOMPARE(checked.reason, result.reason);
        QCOMPARE(entries(dir.filePath("home")), targetExists ? QStringList{".bashrc"} : QStringList());
        if (targetExists)
            QCOMPARE(contents(target), QByteArray("old"));
    }

    // Each link of a chain is judged, a link that stands for a folder on the way too; the
    // reason names the link that was refused.
    void chainsAreJudgedLinkByLink_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("refused"); // the link named in the reason, empty when followed
        QTest::newRow("the user's link to another user's link") << "private/mine" << "shared/theirs";
        QTest::newRow("another user's link as a folder on the way") << "shared/folder/.bashrc" << "shared/folder";
        QTest::newRow("through the user's link to a folder") << "private/to-shared/theirs" << "shared/theirs";
        QTest::newRow("another user's link as a folder on the way in a private folder") << "private/to-home/.bashrc" << "private/to-home";
        QTest::newRow("the user's link in the shared folder to the user's link in a private one") << "shared/ours" << "";
        QTest::newRow("the user's link to another user's link in a private folder") << "shared/to-planted" << "private/planted";
        QTest::newRow("a relative path with .. after a link") << "private/to-shared/../home/.bashrc" << "";
    }
    void chainsAreJudgedLinkByLink()
    {
        QFETCH(QString, written);
        QFETCH(QString, refused);
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const auto at = [&root](const QString &name) { return root + u'/' + name; };
        QVERIFY(QDir().mkdir(at("home")));
        QVERIFY(QDir().mkdir(at("private")));
        QVERIFY(SharedFolder::makeFolder(at("shared"), 01777));
        QVERIFY(WholeFileWriter::write(at("home/.bashrc"), "old").ok());
        const uid_t me = ::geteuid();
        const uid_t other = SharedFolder::otherUser;
        QVERIFY(SharedFolder::makeLink("../shared/theirs", at("private/mine"), me));
        QVERIFY(SharedFolder::makeLink("../shared", at("private/to-shared"), me));
        QVERIFY(SharedFolder::makeLink(at("home/.bashrc"), at("shared/theirs"), other));
        QVERIFY(SharedFolder::makeLink("../home", at("shared/folder"), other));
        QVERIFY(SharedFolder::makeLink("../private/fine", at("shared/ours"), me));
        QVERIFY(SharedFolder::makeLink("../home/.bashrc", at("private/fine"), me));
        QVERIFY(SharedFolder::makeLink("../private/planted", at("shared/to-planted"), me));
        // Another user's links in a folder of the user's (one that user could once write).
        QVERIFY(SharedFolder::makeLink("../home/.bashrc", at("private/planted"), other));
        QVERIFY(SharedFolder::makeLink("../home", at("private/to-home"), other));

        const WholeFileWriter::Result result = WholeFileWriter::write(at(written), "new");
        if (refused.isEmpty()) {
            QVERIFY(result.ok());
            QCOMPARE(contents(at("home/.bashrc")), QByteArray("new"));
        } else {
            QVERIFY(result.refusedLink);
            QCOMPARE(result.reason, QStringLiteral("\u201C%1\u201D is a link made by another user").arg(at(refused)));
            QCOMPARE(contents(at("home/.bashrc")), QByteArray("old"));
        }
        QCOMPARE(entries(at("home")), QStringList{".bashrc"});
        QCOMPARE(entries(at("shared")), (QStringList{"folder", "ours", "theirs", "to-planted"}));
    }

    // What is not a regular file is never replaced.
    void otherKindsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("named pipe") << "fifo" << EINVAL;
        QTest::newRow("link to a device") << "null" << EINVAL;
        QTest::newRow("folder") << "folder" << EISDIR;
    }
    void otherKindsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        QVERIFY(makeOddEntry(path, kind));
        const WholeFileWriter::Result result = WholeFileWriter::write(path, "new");
        QCOMPARE(result.error, error);
        QCOMPARE(result.reason, QStringLiteral("it is not a regular file"));
        QCOMPARE(entries(dir.path()), QStringList{"preferences.plist"});
    }

    // The file gets the bits asked for, else the replaced file's own when it is the user's,
    // else a new file's under the umask; never a set-user, set-group or sticky bit, nor the
    // bits another user gave a file of theirs. Until it is whole the new file is the
    // user's alone, whatever mode it gets after.
    void permissions_data()
    {
        QTest::addColumn<int>("existing"); // the replaced file's mode, -1 for none
        QTest::addColumn<bool>("ofOther");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("expected");
        QTest::newRow("the user's file keeps its own") << 0640 << false << 022 << -1 << 0640;
        QTest::newRow("the user's private file") << 0600 << false << 022 << -1 << 0600;
        QTest::newRow("the user's file with set-user, set-group and sticky bits") << 07777 << false << 022 << -1 << 0777;
        QTest::newRow("another user's file with set-user bits") << 06777 << true << 022 << -1 << 0644;
        QTest::newRow("another user's private file") << 0600 << true << 027 << -1 << 0640;
        QTest::newRow("a new file as the umask says") << -1 << false << 022 << -1 << 0644;
        QTest::newRow("a new file under a strict umask") << -1 << false << 077 << -1 << 0600;
        QTest::newRow("given bits win") << 0640 << false << 022 << 0755 << 0755;
        QTest::newRow("given bits without set-user ones") << -1 << false << 022 << 06755 << 0755;
    }
    void permissions()
    {
        QFETCH(int, existing);
        QFETCH(bool, ofOther);
        QFETCH(int, umask);
        QFETCH(int, given);
        QFETCH(int, expected);
        if (ofOther && !SharedFolder::canActAsOthers())
            QSKIP("giving a file to another user needs root");
        QTemporaryDir dir;
        const QString path = dir.filePath("script");
        const QByteArray native = QFile::encodeName(path);
        if (existing >= 0) {
            QVERIFY(WholeFileWriter::write(path, "old").ok());
            if (ofOther)
                QVERIFY(::chown(native.constData(), SharedFolder::otherUser, SharedFolder::otherGroup) == 0);
            QVERIFY(::chmod(native.constData(), mode_t(existing)) == 0);
        }
        // What the new file looks like right before it replaces the old one.
        int modeWhileWritten = -1;
        const auto lookAtNewFile = [&]() {
            for (const QString &name : entries(dir.path())) {
                struct stat status {};
                if (name.startsWith(QLatin1String(".script.")) && ::stat(QFile::encodeName(dir.filePath(name)).constData(), &status) == 0)
                    modeWhileWritten = int(status.st_mode & 07777);
            }
            return true;
        };
        const mode_t umaskBefore = ::umask(mode_t(umask));
        const bool ok = WholeFileWriter::write(path, "new", given < 0 ? std::nullopt : std::optional<mode_t>(given), lookAtNewFile).ok();
        ::umask(umaskBefore);
        QVERIFY(ok);
        QCOMPARE(modeWhileWritten, 0600);
        struct stat status {};
        QCOMPARE(::stat(native.constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), expected);
        QCOMPARE(status.st_uid, ::geteuid());
        QCOMPARE(entries(dir.path()), QStringList{"script"});
    }

    // Another user who watches the folder cannot read the new contents before they are
    // whole, even of a file everyone may read once it is saved.
    void anotherUserCannotReadTheNewFileWhileItIsWritten()
    {
        if (!SharedFolder::canActAsOthers())
            QSKIP("acting as another user needs root");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString path = dir.filePath("preferences.plist");
        QVERIFY(WholeFileWriter::write(path, "old", mode_t(0644)).ok());
        bool looked = false;
        bool readByOther = true;
        const auto watch = [&]() {
            const QStringList names = entries(dir.path()).filter(QRegularExpression(QStringLiteral("^\\.preferences\\.plist\\.")));
            looked = names.size() == 1;
            if (looked)
                readByOther = runProgram(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "cat", dir.filePath(names.first())});
            return true;
        };
        QVERIFY(WholeFileWriter::write(path, "secret", std::nullopt, watch).ok());
        QVERIFY(looked);
        QVERIFY(!readByOther);
        QVERIFY(runProgram(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "cat", path}));
        QCOMPARE(contents(path), QByteArray("secret"));
    }

    // On a volume that sets the modes itself (a USB stick) the file is saved with the
    // volume's modes, new or replaced.
    void aVolumeThatSetsModesItself()
    {
        QV_REQUIRE_EXFAT(volume);
        QTemporaryDir dir(volume + QStringLiteral("/writer-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("renamers.plist");
        const mode_t umaskBefore = ::umask(077);
        const bool created = WholeFileWriter::write(path, "first").ok();
        const bool replaced = WholeFileWriter::write(path, "second", mode_t(0640)).ok();
        ::umask(umaskBefore);
        QVERIFY(created);
        QVERIFY(replaced);
        QCOMPARE(contents(path), QByteArray("second"));
        QCOMPARE(entries(dir.path()), QStringList{"renamers.plist"});
    }

    // A new file left beside the saved one by a save that was killed is removed by the next
    // save of that file in a folder the program alone writes, once it is clearly stale;
    // never one that a save may still be writing (fresh, or locked), nor anything else that
    // merely looks like one. In a folder the user chose (an export), nothing but the save's
    // own new file is touched, on a local disk and on a stick alike: a file of the user's
    // may have just such a name.
    void newFilesOfKilledSaves_data()
    {
        QTest::addColumn<QString>("volume");    // "local", or "exfat" for the test stick
        QTest::addColumn<bool>("programsOwn");  // saved as the preferences are
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // "file", "folder" or "link"
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("ofOther");
        QTest::addColumn<bool>("removed");
        const QString prefs = QStringLiteral("preferences.plist");
        const QString ours = QStringLiteral(".preferences.plist.0c3fa9e1");
        const auto own = [&](const char *row, const QString &name, const char *kind, int age, bool locked, bool ofOther,
                             bool removed) {
            QTest::newRow(row) << "local" << true << prefs << name << kind << age << locked << ofOther << removed;
        };
        own("stale", ours, "file", 120, false, false, true);
        own("stale for a day", QStringLiteral(".preferences.plist.00000000"), "file", 86400, false, false, true);
        own("fresh", ours, "file", 10, false, false, false);
        own("stale but locked by a save still going", ours, "file", 120, true, false, false);
        own("stale, of another user", ours, "file", 120, false, true, false);
        own("of another file", QStringLiteral(".preferences.plist.bak.0c3fa9e1"), "file", 120, false, false, false);
        own("a longer suffix", QStringLiteral(".preferences.plist.0c3fa9e12"), "file", 120, false, false, false);
        own("a shorter suffix", QStringLiteral(".preferences.plist.0c3fa9e"), "file", 120, false, false, false);
        own("not hexadecimal", QStringLiteral(".preferences.plist.0c3fa9eg"), "file", 120, false, false, false);
        own("capital letters", QStringLiteral(".preferences.plist.0C3FA9E1"), "file", 120, false, false, false);
        own("not hidden", QStringLiteral("preferences.plist.0c3fa9e1"), "file", 120, false, false, false);
        own("a folder", ours, "folder", 120, false, false, false);
        own("a link", ours, "link", 120, false, false, false);
        const QString exported = QStringLiteral("Renamers.plist");
        const QString lookAlike = QStringLiteral(".Renamers.plist.1234abcd");
        QTest::newRow("chosen folder: the user's look-alike, two hours old")
            << "local" << false << exported << lookAlike << "file" << 7200 << false << false << false;
        QTest::newRow("chosen folder on a stick: the user's look-alike, two hours old")
            << "exfat" << false << exported << lookAlike << "file" << 7200 << false << false << false;
        QTest::newRow("chosen folder: another user's look-alike")
            << "local" << false << exported << lookAlike << "file" << 7200 << false << true << false;
    }
    void newFilesOfKilledSaves()
    {
        QFETCH(QString, volume);
        QFETCH(bool, programsOwn);
        QFETCH(QString, saved);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, ageSeconds);
        QFETCH(bool, locked);
        QFETCH(bool, ofOther);
        QFETCH(bool, removed);
        if (ofOther && !SharedFolder::canActAsOthers())
            QSKIP("giving a file to another user needs root");
        QV_VOLUME_BASE(volume, base);
        QTemporaryDir dir(base + QStringLiteral("/writer-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(saved);
        const WholeFileWriter::Leftovers leftovers =
            programsOwn ? WholeFileWriter::Leftovers::removeStale : WholeFileWriter::Leftovers::keep;
        QVERIFY(WholeFileWriter::write(path, "old", std::nullopt, {}, leftovers).ok());
        const QString left = dir.filePath(name);
        const QByteArray native = QFile::encodeName(left);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(left));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(path, left));
        } else {
            QFile file(left);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray(64 * 1024, 'p')) > 0);
        }
        if (ofOther)
            QVERIFY(::lchown(native.constData(), SharedFolder::otherUser, SharedFolder::otherGroup) == 0);
        struct timespec times[2] {};
        QCOMPARE(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
        times[0].tv_sec -= ageSeconds;
        times[1] = times[0];
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        // Another save, stopped while it writes: it holds its new file locked.
        QProcess holder;
        if (locked) {
            holder.start(QStringLiteral("flock"), {"--close", left, "cat"});
            QVERIFY(holder.waitForStarted());
            QTRY_VERIFY(isLocked(left));
        }

        const WholeFileWriter::Result result = WholeFileWriter::write(path, "new", std::nullopt, {}, leftovers);
        if (locked) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished());
        }
        QVERIFY(result.ok());
        QCOMPARE(contents(path), QByteArray("new"));
        QStringList expected{saved};
        if (!removed)
            expected.append(name);
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
        if (!removed && kind == QLatin1String("file"))
            QCOMPARE(contents(left), QByteArray(64 * 1024, 'p'));
    }

    // A save that is going on holds its new file locked: another save of the same file
    // meanwhile leaves it, even when it looks stale (a save stopped for minutes).
    void aSaveGoingOnIsNeverTakenForAKilledOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        QVERIFY(WholeFileWriter::write(path, "old").ok());
        QStringList seen;
        WholeFileWriter::Result meanwhile;
        const auto otherSave = [&]() {
            seen = entries(dir.path()).filter(QRegularExpression(QStringLiteral("^\\.preferences\\.plist\\.")));
            if (seen.size() != 1)
                return false;
            struct timespec times[2] {};
            ::clock_gettime(CLOCK_REALTIME, &times[0]);
            times[0].tv_sec -= 600;
            times[1] = times[0];
            ::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(seen.first())).constData(), times, 0);
            meanwhile = WholeFileWriter::write(path, "meanwhile", std::nullopt, {}, WholeFileWriter::Leftovers::removeStale);
            return true;
        };
        QVERIFY(WholeFileWriter::write(path, "first", std::nullopt, otherSave, WholeFileWriter::Leftovers::removeStale).ok());
        QCOMPARE(seen.size(), 1);
        QVERIFY(meanwhile.ok());
        QCOMPARE(contents(path), QByteArray("first"));
        QCOMPARE(entries(dir.path()), QStringList{"preferences.plist"});
    }
};

QTEST_GUILESS_MAIN(TestWholeFileWriter)
#include "tst_wholefilewriter.moc"
