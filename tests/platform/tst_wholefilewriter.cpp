#include "platform/WholeFileWriter.h"
#include "support/OddEntry.h"
#include "support/RunProgram.h"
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
