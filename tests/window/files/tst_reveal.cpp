#include "window/FilesHostFixture.h"
#include "platform/FileManager.h"
#include "platform/NativePath.h"
#include "support/PrivateSessionBus.h"

#include "window/files/FileListActions.h"
#include "window/StatusAlert.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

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
        const auto opener = [&opened](const QUrl &folder, const FileManager::Failure &) { opened.append(folder); };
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
                                       [&opened](const QUrl &folder, const FileManager::Failure &) {
                                           opened.append(folder);
                                       }));
        QTRY_COMPARE_WITH_TIMEOUT(opened, (QList<QUrl>{NativePath::toUrl(QByteArray("/srv/caf\xe9"))}), 20000);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded), "file:///srv/caf%E9");
    }

    // No file manager on the bus, and xdg-open missing or failing: Reveal on the result
    // screen and in a row's menu tells the user, in the window's alert, that the files
    // could not be shown. An xdg-open that succeeds says nothing.
    void aRevealThatShowsNothingIsReported_data()
    {
        QTest::addColumn<QString>("xdgOpen"); // the script, or empty for none at all
        QTest::addColumn<bool>("reported");
        QTest::newRow("no xdg-open") << QString() << true;
        QTest::newRow("xdg-open finds no opener") << "#!/bin/sh\nexit 3\n" << true;
        QTest::newRow("xdg-open opens the folder") << "#!/bin/sh\n/usr/bin/touch \"$0.ran\"\nexit 0\n" << false;
    }

    void aRevealThatShowsNothingIsReported()
    {
        QFETCH(QString, xdgOpen);
        QFETCH(bool, reported);
        QTemporaryDir bin;
        if (!xdgOpen.isEmpty()) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(xdgOpen.toUtf8());
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

        // The revealer of the desktop, as the application has it.
        struct DesktopRevealer final : FileRevealer
        {
            void reveal(const QStringList &paths, Failure failed) override
            {
                FileManager::showItems(paths, std::move(failed));
            }
        };
        FilesHost host({"a.txt", "b.txt"}, {}, {},
                       [](SessionEnvironment &env) { env.fileRevealer = std::make_shared<DesktopRevealer>(); });
        const QString message = FileRevealer::failureMessage();
        const auto alertText = [&host]() -> QString {
            QMessageBox *box = host.view().statusAlert()->box();
            return box && box->isVisible() ? box->informativeText() : QString();
        };

        FileListActions::revealFiles(host.view(), {host.model().rows().first().id});
        if (reported) {
            QTRY_COMPARE_WITH_TIMEOUT(alertText(), message, 20000);
            host.view().statusAlert()->box()->accept();
            QTRY_VERIFY(!host.model().statusMessage());
        }

        host.rename();
        QTest::mouseClick(host.result->revealButton(), Qt::LeftButton);
        if (reported) {
            QTRY_COMPARE_WITH_TIMEOUT(alertText(), message, 20000);
        } else {
            // Once xdg-open has run and its end has come back, nothing is said.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bin.filePath(QStringLiteral("xdg-open.ran"))), 20000);
            QTest::qWait(300);
            QVERIFY(!host.model().statusMessage());
            QCOMPARE(alertText(), QString());
        }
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
