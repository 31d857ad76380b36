#include "FilesHostFixture.h"
#include "platform/FileManager.h"
#include "platform/NativePath.h"
#include "support/PrivateSessionBus.h"

#include <QProcess>
#include <QPushButton>

#include <unistd.h>

namespace {

// The stand-in file manager in a process of its own (see dbus/FakeFileManager.cpp).
struct FakeFileManagerProcess
{
    QProcess process;
    QStringList lines;

    FakeFileManagerProcess()
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QV_FAKE_FILE_MANAGER));
        if (!QTest::qWaitFor([this] { return readLines().contains("READY"); }, 10000))
            qWarning("the fake file manager did not start");
        lines.removeAll("READY");
    }
    ~FakeFileManagerProcess()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }

    const QStringList &readLines()
    {
        while (process.canReadLine())
            lines.append(QString::fromUtf8(process.readLine()).trimmed());
        return lines;
    }
    // The URIs of the next ShowItems call; empty when none came.
    QStringList nextCall()
    {
        const bool came = QTest::qWaitFor([this] { return readLines().contains("END"); }, 10000);
        if (!came)
            return {};
        const qsizetype start = lines.indexOf("CALL"), end = lines.indexOf("END");
        const QStringList uris = lines.mid(start + 1, end - start - 1);
        lines.remove(0, end + 1);
        return uris;
    }
    // Answers the oldest call the file manager holds.
    void answer(bool fail)
    {
        process.write(fail ? "ERROR\n" : "REPLY\n");
        process.waitForBytesWritten(5000);
    }
};

} // namespace

class TestReveal : public QObject
{
    Q_OBJECT

private slots:
    // Reveal on the result screen hands the file manager the first 50 renamed files in
    // batch order and returns while the file manager has not answered yet.
    void revealAsksTheFileManagerWithoutWaiting()
    {
        FakeFileManagerProcess fileManager;
        FilesHost host(numberedNames(60), {}, {}, [](SessionEnvironment &env) { env.fileRevealer = nullptr; });
        host.rename();
        QCOMPARE(host.model().lastResult()->renamed, 60);

        QTest::mouseClick(host.result->revealButton(), Qt::LeftButton);
        // Back here while the file manager holds its answer: the click did not wait for it.
        const QStringList uris = fileManager.nextCall();
        QStringList expected;
        for (const QString &path :
             RenamePreviewViewModel::finalDestinations(host.model().lastResult()->operations).mid(0, 50))
            expected.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        QCOMPARE(uris.size(), 50);
        QCOMPARE(uris, expected);
        QCOMPARE(uris.first(), QUrl::fromLocalFile(host.file("x_f00000.txt")).toString(QUrl::FullyEncoded));
        fileManager.answer(false);
    }

    // A name in another encoding arrives percent-encoded byte for byte; the folder is
    // opened only when the file manager fails, never when it answers.
    void undecodableNamesAndTheFallbackOnError()
    {
        FakeFileManagerProcess fileManager;
        QList<QUrl> opened;
        const auto opener = [&opened](const QUrl &folder) { opened.append(folder); };
        const QList<QUrl> files{NativePath::toUrl(QByteArray("/srv/photos/caf\xe9 1.txt")),
                                NativePath::toUrl(QByteArray("/srv/photos/b.txt"))};

        QVERIFY(FileManager::showItems(files, opener));
        QCOMPARE(fileManager.nextCall(),
                 (QStringList{"file:///srv/photos/caf%E9%201.txt", "file:///srv/photos/b.txt"}));
        fileManager.answer(false);
        QVERIFY(FileManager::showItems(files, opener));
        QCOMPARE(fileManager.nextCall().size(), 2);
        QVERIFY(opened.isEmpty());

        fileManager.answer(true);
        QTRY_COMPARE_WITH_TIMEOUT(opened, (QList<QUrl>{QUrl("file:///srv/photos")}), 20000);
        QVERIFY(!FileManager::showItems({}, opener));
    }

    void withNoFileManagerTheFolderOpens()
    {
        QList<QUrl> opened;
        QVERIFY(FileManager::showItems({NativePath::toUrl(QByteArray("/srv/caf\xe9/a.txt"))},
                                       [&opened](const QUrl &folder) { opened.append(folder); }));
        QTRY_COMPARE_WITH_TIMEOUT(opened, (QList<QUrl>{NativePath::toUrl(QByteArray("/srv/caf\xe9"))}), 20000);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded), "file:///srv/caf%E9");
    }
};

// Runs itself on a session bus of its own, so that the test never talks to the machine's
// file manager and a name nobody owns fails at once.
int main(int argc, char **argv)
{
    runOnPrivateSessionBus(argc, argv);
    QApplication app(argc, argv);
    TestReveal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reveal.moc"
