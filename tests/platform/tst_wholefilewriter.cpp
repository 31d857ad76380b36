#include "platform/WholeFileWriter.h"
#include "support/OddEntry.h"
#include "support/RunProgram.h"
#include "support/SharedFolder.h"
#include "support/SmallVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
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

    // A link in a shared folder (sticky, everyone may write: /tmp) is followed only when it
    // is the user's own or the folder owner's, whatever the system's setting: another
    // user's link there would make the save replace any file of the user's, a shell's
    // start-up file say, or create one where none was. Elsewhere links are followed.
    void linksInSharedFoldersAreFollowedOnlyWhenTrusted_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("folderOfOther");
        QTest::addColumn<bool>("linkOfOther");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link") << 01777 << false << true << true << false;
        QTest::newRow("another user's link to a file not there yet") << 01777 << false << true << false << false;
        QTest::newRow("the user's own link") << 01777 << false << false << true << true;
        QTest::newRow("a link of the folder's owner") << 01777 << true << true << true << true;
        QTest::newRow("a folder that is not sticky") << 0777 << false << true << true << true;
        QTest::newRow("a sticky folder only its owner writes") << 01755 << false << true << true << true;
    }
    void linksInSharedFoldersAreFollowedOnlyWhenTrusted()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, folderOfOther);
        QFETCH(bool, linkOfOther);
        QFETCH(bool, targetExists);
        QFETCH(bool, followed);
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.filePath("home")));
        const QString target = dir.filePath("home/.bashrc");
        if (targetExists)
            QVERIFY(WholeFileWriter::write(target, "old").ok());
        const QString shared = dir.filePath("shared");
        QVERIFY(SharedFolder::makeFolder(shared, mode_t(folderMode), folderOfOther ? SharedFolder::otherUser : ::geteuid()));
        const QString link = shared + QStringLiteral("/out.plist");
        QVERIFY(SharedFolder::makeLink(target, link, linkOfOther ? SharedFolder::otherUser : ::geteuid()));

        const WholeFileWriter::Result checked = WholeFileWriter::check(link);
        const WholeFileWriter::Result result = WholeFileWriter::write(link, "new");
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

    // Each link of a chain is judged in the folder that holds it, a link that stands for
    // a folder on the way too; the reason names the link that was refused.
    void chainsAreJudgedLinkByLink_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("refused"); // the link named in the reason, empty when followed
        QTest::newRow("the user's link to another user's link") << "private/mine" << "shared/theirs";
        QTest::newRow("another user's link as a folder on the way") << "shared/folder/.bashrc" << "shared/folder";
        QTest::newRow("through the user's link to a folder") << "private/to-shared/theirs" << "shared/theirs";
        QTest::newRow("the user's link in the shared folder to a link in a private one") << "shared/ours" << "";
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
        // A private folder is the user's own business, whoever made the link.
        QVERIFY(SharedFolder::makeLink("../home/.bashrc", at("private/fine"), other));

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
        QCOMPARE(entries(at("shared")), (QStringList{"folder", "ours", "theirs"}));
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

    void permissions_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("expected");
        QTest::newRow("an existing file keeps its own") << true << -1 << 0640;
        QTest::newRow("a new file as the umask says") << false << -1 << 0644;
        QTest::newRow("given bits win") << true << 0755 << 0755;
    }
    void permissions()
    {
        QFETCH(bool, existing);
        QFETCH(int, given);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("script");
        const mode_t umaskBefore = ::umask(022);
        if (existing) {
            QVERIFY(WholeFileWriter::write(path, "old").ok());
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        }
        const bool ok = WholeFileWriter::write(path, "new", given < 0 ? std::nullopt : std::optional<mode_t>(given)).ok();
        ::umask(umaskBefore);
        QVERIFY(ok);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), expected);
    }
};

QTEST_GUILESS_MAIN(TestWholeFileWriter)
#include "tst_wholefilewriter.moc"
