/*
 * Checks what ChosenFile::read answers for the different things a path can name, under a limit of
 * 16 bytes. Each row names a kind; the test makes that item in a temporary folder of its own,
 * reads it, and compares the failure and the bytes. A missing path must also come with an error
 * text.
 */
#include "platform/ChosenFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestChosenFile : public QObject
{
    Q_OBJECT

private slots:
    // Only a regular file within the limit is read; everything else says why, without
    // waiting on the file (a pipe would never end, a device never ends).
    void readsOnlyRegularFilesWithinTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QByteArray>("bytes");
        using F = ChosenFile::Failure;
        QTest::newRow("file") << "file" << int(F::none) << QByteArray("abc\n");
        QTest::newRow("empty file") << "empty" << int(F::none) << QByteArray();
        // The limit itself is still allowed: 16 bytes are read and 17 are refused. The refused
        // file gives no bytes at all, not its first 16.
        QTest::newRow("exactly the limit") << "limit" << int(F::none) << QByteArray(16, 'x');
        QTest::newRow("one byte more") << "over" << int(F::tooLarge) << QByteArray();
        QTest::newRow("pipe") << "fifo" << int(F::notRegular) << QByteArray();
        QTest::newRow("folder") << "folder" << int(F::notRegular) << QByteArray();
        QTest::newRow("device") << "device" << int(F::notRegular) << QByteArray();
        QTest::newRow("missing") << "missing" << int(F::unreadable) << QByteArray();
        // The link is followed, so what counts is the kind of its target.
        QTest::newRow("link to a file") << "link" << int(F::none) << QByteArray("abc\n");
    }

    void readsOnlyRegularFilesWithinTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.plist"));
        const auto write = [](const QString &to, const QByteArray &data) {
            QFile file(to);
            return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
        };
        // The kinds "device" and "missing" match no branch, so nothing is made for them: the first
        // reads an existing device, the second a path that is not there.
        if (kind == QLatin1String("file"))
            QVERIFY(write(path, "abc\n"));
        else if (kind == QLatin1String("empty"))
            QVERIFY(write(path, {}));
        else if (kind == QLatin1String("limit"))
            QVERIFY(write(path, QByteArray(16, 'x')));
        else if (kind == QLatin1String("over"))
            QVERIFY(write(path, QByteArray(17, 'x')));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("link")) {
            QVERIFY(write(dir.filePath(QStringLiteral("target")), "abc\n"));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), path));
        }
        const QString at = kind == QLatin1String("device") ? QStringLiteral("/dev/zero") : path;

        // The limit has to agree with the sizes of 16 and 17 bytes written above.
        const ChosenFile::Contents contents = ChosenFile::read(at, 16);
        QCOMPARE(int(contents.failure), failure);
        QCOMPARE(contents.bytes, bytes);
        if (kind == QLatin1String("missing"))
            QVERIFY(!contents.errorText.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChosenFile)
#include "tst_chosenfile.moc"
