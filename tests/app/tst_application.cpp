#include "ProgramLaunch.h"

#include "app/FileManagerActions.h"
#include "platform/NativePath.h"
#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void missingPathIsReportedAndSkipped_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("application") << QStringList{};
        QTest::newRow("under a test host") << QStringList{"QUORVANTILE_TEST_HOST=1"};
    }

    // The argument is reported at once, before anything else starts; a request to end
    // that comes that early waits for the application and ends it politely.
    void missingPathIsReportedAndSkipped()
    {
        QFETCH(QStringList, environment);
        Home home;
        Launch app({home}, {QStringLiteral("no such.txt"), QStringLiteral("https://example.com/x")}, environment);
        QVERIFY(app.process.waitForStarted(30000));
        QVERIFY(app.waitForError("quorvantile: no such file: no such.txt\n"));
        QCOMPARE(app.terminate(), 0);
        QVERIFY2(!app.error().contains("example.com"), app.error().constData());
        QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(home.socketPath())));
    }

    // Under a test host the application runs apart: it hands nothing over and leaves the
    // running instance's socket alone.
    void aTestHostRunsApart()
    {
        Home home;
        home.makeFile("a.txt");
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));
        // The missing file's message says that the launch has started.
        Launch hosted(home, {QStringLiteral("a.txt"), QStringLiteral("gone.txt")}, {QStringLiteral("QUORVANTILE_TEST_HOST=1")});
        QVERIFY(hosted.waitForError("no such file: gone.txt"));
        QTest::qWait(1500);
        QVERIFY(hosted.process.state() == QProcess::Running);
        QCOMPARE(hosted.terminate(), 0);
        QCOMPARE(home.listedFiles(), QList<QByteArray>{});
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(home.socketPath())));
        QCOMPARE(first.terminate(), 0);
    }

    // The file manager's service hands files to the running instance, which lists them in
    // the order given; the launch ends with success. Names that are not UTF-8 arrive
    // byte for byte.
    void theServiceHandsFilesToTheRunningInstance()
    {
        Home home;
        home.makeFile("a.txt");
        home.makeFile("b.txt");
        home.makeFile("caf\xE9.txt");
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));

        // Through a shell: an argument that is not UTF-8 cannot be given as text.
        Launch service(home, {QStringLiteral("-c"),
                              QStringLiteral("exec \"$0\" --service a.txt b.txt \"$(printf 'caf\\351.txt')\""),
                              QStringLiteral(QV_APP_BINARY)},
                       {}, QStringLiteral("/bin/sh"));
        QCOMPARE(service.finish(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles(),
                                  (QList<QByteArray>{home.file("a.txt"), home.file("b.txt"), home.file("caf\xE9.txt")}),
                                  20000);
        // A launch without files only brings the instance forward.
        Launch bare(home, {});
        QCOMPARE(bare.finish(), 0);
        QCOMPARE(home.listedFiles().size(), 3);
        QCOMPARE(first.terminate(), 0);
        QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(home.socketPath())));
        ::unlink(home.file("caf\xE9.txt").constData());
    }

    // Nautilus runs its script in the folder it shows, with the names relative to it.
    void theNautilusScriptHandsOverRelativeNames()
    {
        Home home;
        home.makeFile("a.txt");
        home.makeFile("b c.txt");
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));
        const QString script = home.dir.filePath(QStringLiteral("script"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(FileManagerActions::nautilusScript());
        file.close();

        QProcess nautilus;
        QProcessEnvironment env = home.environment();
        env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(QV_APP_BINARY)).absolutePath() + u':' +
                                               env.value(QStringLiteral("PATH")));
        nautilus.setProcessEnvironment(env);
        nautilus.setWorkingDirectory(home.files);
        nautilus.start(QStringLiteral("/bin/sh"), {script, QStringLiteral("b c.txt"), QStringLiteral("a.txt")});
        QVERIFY(nautilus.waitForFinished(30000));
        QCOMPARE(nautilus.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles(), (QList<QByteArray>{home.file("b c.txt"), home.file("a.txt")}), 20000);
    }

    // The service without files fails with its message and starts nothing.
    void theServiceWithoutFilesFails_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("nothing") << QStringList{"--service"} << QByteArray("No files were selected.\n");
        QTest::newRow("only missing files")
            << QStringList{"--service", "gone.txt"}
            << QByteArray("quorvantile: no such file: gone.txt\nNo files were selected.\n");
        QTest::newRow("only web addresses") << QStringList{"--service", "https://example.com/a.txt"}
                                            << QByteArray("No files were selected.\n");
    }

    void theServiceWithoutFilesFails()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        Home home;
        Launch service(home, arguments);
        QCOMPARE(service.finish(), 1);
        QCOMPARE(service.error(), error);
        QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(home.socketPath())));
    }

    // Two launches at the same moment: one instance, holding the files of both.
    void simultaneousLaunchesMakeOneInstance()
    {
        Home home;
        home.makeFile("a.txt");
        home.makeFile("b.txt");
        Launch first(home, {QStringLiteral("a.txt")});
        Launch second(home, {QStringLiteral("b.txt")});
        QVERIFY(first.process.waitForStarted() && second.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(first.process.state() == QProcess::NotRunning ||
                                     second.process.state() == QProcess::NotRunning,
                                 60000);
        Launch &ended = first.process.state() == QProcess::NotRunning ? first : second;
        Launch &running = &ended == &first ? second : first;
        QVERIFY2(ended.finish() == 0, ended.error().constData());
        QVERIFY2(running.process.state() == QProcess::Running, running.error().constData());
        QTRY_VERIFY_WITH_TIMEOUT(home.listedFiles().size() == 2, 20000);
        QVERIFY(home.listedFiles().contains(home.file("a.txt")));
        QVERIFY(home.listedFiles().contains(home.file("b.txt")));
        QCOMPARE(running.terminate(), 0);
    }

    // A launch of another program file (another installation) takes over from the
    // running one, which quits since it is renaming nothing.
    void anotherInstallationTakesOver()
    {
        Home home;
        home.makeFile("a.txt");
        const QString binaryFolder = QFileInfo(QStringLiteral(QV_APP_BINARY)).absolutePath();
        QTemporaryDir copyFolder(binaryFolder + QStringLiteral("/other-XXXXXX"));
        const QString copy = copyFolder.filePath(QStringLiteral("quorvantile"));
        if (::link(QV_APP_BINARY, QFile::encodeName(copy).constData()) != 0)
            QSKIP("cannot link the program into a second place");
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));
        Launch other(home, {QStringLiteral("a.txt")}, {}, copy);
        QVERIFY(other.process.waitForStarted());
        QVERIFY2(first.finish() == 0, first.error().constData());
        QVERIFY2(other.process.state() == QProcess::Running, other.error().constData());
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles(), QList<QByteArray>{home.file("a.txt")}, 30000);
        QCOMPARE(other.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
