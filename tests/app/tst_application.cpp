#include "ProgramLaunch.h"

#include "app/FileManagerActions.h"
#include "platform/NativePath.h"
#include "support/PrivateSessionBus.h"
#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool isStopped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "pid (comm) S ...": the state follows the last parenthesis.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "T";
}

// Stops the instance at a moment it holds no lock of the preferences folder.
bool stopOutsideASave(Launch &instance, const QString &preferencesFolder)
{
    const pid_t pid = pid_t(instance.process.processId());
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::kill(pid, SIGSTOP) != 0)
            return false;
        // The signal is taken on the process's next turn: its lock is looked at once it is.
        if (!QTest::qWaitFor([pid] { return isStopped(pid); }, 5000))
            return false;
        const int fd = ::open(QFile::encodeName(preferencesFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd); // lets go of it
        if (free)
            return true;
        ::kill(pid, SIGCONT);
        QTest::qWait(50);
    }
    return false;
}

} // namespace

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

    // A path handed to the running instance that names nothing (a file removed after the
    // launch looked, or a sender that did not look) is refused at intake as on the command
    // line: reported, never listed; the files that exist are listed in order.
    void handedPathsThatNameNothingAreRefused()
    {
        Home home;
        home.makeFile("a.txt");
        home.makeFile("c.txt");
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));
        const QList<QUrl> urls{NativePath::toUrl(home.file("a.txt")), NativePath::toUrl(home.file("gone.txt")),
                               NativePath::toUrl(home.file("c.txt"))};
        QCOMPARE(exchange(home.socketPath(), InstanceProtocol::openLines(urls, QString())), QStringList{"ok"});
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles(), (QList<QByteArray>{home.file("a.txt"), home.file("c.txt")}),
                                  20000);
        QVERIFY(first.waitForError("quorvantile: no such file: " + home.file("gone.txt") + '\n'));
        QCOMPARE(first.terminate(), 0);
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

    // Names that Qt would take for its options are files like any other: none is lost,
    // and none changes the window ("-reverse" once turned it right to left). The file
    // manager's script hands bare names over; the launch itself may be the instance.
    void namesLikeOptionsAreFiles_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the first launch") << false << QStringList{"-reverse", "-style", "b.txt", "--"};
        QTest::newRow("the first launch, after --") << false << QStringList{"--", "-reverse", "-style", "b.txt", "--"};
        QTest::newRow("to the running instance, by the Nautilus script")
            << true << QStringList{"-reverse", "-style", "b.txt", "--"};
    }

    void namesLikeOptionsAreFiles()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        Home home;
        const QList<QByteArray> names{"-reverse", "-style", "b.txt", "--"};
        for (const QByteArray &name : names)
            home.makeFile(name);
        QList<QByteArray> expected;
        for (const QByteArray &name : names)
            expected.append(home.file(name));

        std::unique_ptr<Launch> instance;
        if (running) {
            instance = std::make_unique<Launch>(home, QStringList{});
            QVERIFY(waitForInstance(home, *instance));
            const QString script = home.dir.filePath(QStringLiteral("script"));
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FileManagerActions::nautilusScript());
            file.close();
            QProcessEnvironment env = home.environment();
            env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(QV_APP_BINARY)).absolutePath() + u':' +
                                                   env.value(QStringLiteral("PATH")));
            QProcess nautilus;
            nautilus.setProcessEnvironment(env);
            nautilus.setWorkingDirectory(home.files);
            nautilus.start(QStringLiteral("/bin/sh"), QStringList{script} + arguments);
            QVERIFY(nautilus.waitForFinished(30000));
            QCOMPARE(nautilus.exitCode(), 0);
        } else {
            instance = std::make_unique<Launch>(home, arguments);
            QVERIFY(waitForInstance(home, *instance));
        }
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles(), expected, 20000);
        const std::optional<InstanceProtocol::Reply> state = home.state();
        QVERIFY(state);
        QCOMPARE(state->fields.value(QStringLiteral("rightToLeft")).toBool(true), false);
        QVERIFY2(!instance->error().contains("no such file"), instance->error().constData());
        QCOMPARE(instance->terminate(), 0);
    }

    // A launch that names only a web address hands nothing over and does not bring the
    // window forward; a bare launch does.
    void aWebAddressDoesNotBringTheWindowForward()
    {
        Home home;
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));
        QCOMPARE(home.activations(), 0);
        Launch bare(home, {});
        QCOMPARE(bare.finish(), 0);
        QTRY_COMPARE(home.activations(), 1);
        Launch web(home, {QStringLiteral("https://example.com/a.txt")});
        QCOMPARE(web.finish(), 0);
        QTest::qWait(500);
        QCOMPARE(home.activations(), 1);
        QCOMPARE(home.listedFiles(), QList<QByteArray>{});
        QCOMPARE(first.terminate(), 0);
    }

    // A running instance that answers nothing (here: stopped) does not lose a launch's
    // files: the launch opens a window of its own with them and says so in a desktop
    // notification; once the old instance has gone, it takes over and later launches
    // come to it.
    void aWedgedInstanceLosesNoFiles()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), "dbus-daemon did not start: run scripts/install-deps");
        FakeNotifications notifications;
        QVERIFY(notifications.start(bus.address()));
        const QString busVariable = QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address();

        Home home;
        home.makeFile("a.txt");
        home.makeFile("b.txt");
        home.makeFile("c.txt");
        Launch first(home, {}, {busVariable});
        QVERIFY(waitForInstance(home, first));
        // Stopped once it has started whole: listening, and its start-up lock let go.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(home.startupLockPath()), 20000);
        QVERIFY(::kill(pid_t(first.process.processId()), SIGSTOP) == 0);

        Launch second(home, {QStringLiteral("--"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {busVariable});
        QTRY_COMPARE_WITH_TIMEOUT(notifications.notices().size(), 1, 30000);
        const FakeNotifications::Notice notice = notifications.notices().first();
        QCOMPARE(notice.appName, QStringLiteral("Quorvantile"));
        QCOMPARE(notice.summary, QStringLiteral("Files opened in a new window"));
        QVERIFY2(notice.body.contains(QStringLiteral("did not take the 2 files: the running instance does not answer")),
                 qPrintable(notice.body));
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quorvantile"));
        QVERIFY2(second.process.state() == QProcess::Running, second.error().constData());

        // The stopped instance dies; its socket file stays behind.
        QVERIFY(::kill(pid_t(first.process.processId()), SIGKILL) == 0);
        QCOMPARE(first.finish(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles(), (QList<QByteArray>{home.file("a.txt"), home.file("b.txt")}),
                                  30000);
        Launch third(home, {QStringLiteral("c.txt")}, {busVariable});
        QCOMPARE(third.finish(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(home.listedFiles().size(), 3, 20000);
        QCOMPARE(notifications.notices().size(), 1);
        QCOMPARE(second.terminate(), 0);
    }

    // Two instances on one preferences file (a launch whose running instance does not
    // answer opens a window of its own) never lose each other's renamers: the stopped
    // instance, once it goes on, shows the renamer the other made meanwhile, and its own
    // save keeps it.
    void twoInstancesKeepEachOthersRenamers()
    {
        Home home;
        home.makeFile("a.txt");
        Launch first(home, {});
        QVERIFY(waitForInstance(home, first));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(home.startupLockPath()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!home.savedRenamers().isEmpty(), 20000); // the default renamers
        // Stopped between two saves: one stopped inside a save keeps the preferences locked,
        // and then the other rightly waits for it (the lock tests cover that case).
        QVERIFY(stopOutsideASave(first, home.dir.filePath(QStringLiteral("config/Quorvantile"))));

        Launch second(home, {QStringLiteral("a.txt")});
        QVERIFY2(second.waitForError("the running instance does not answer"), second.error().constData());
        second.process.write("new-renamer Made in the second window\n");
        QTRY_VERIFY_WITH_TIMEOUT(home.savedRenamers().contains(QStringLiteral("Made in the second window")), 30000);
        QCOMPARE(second.terminate(), 0);

        QVERIFY(::kill(pid_t(first.process.processId()), SIGCONT) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(home.renamers().contains(QStringLiteral("Made in the second window")), 30000);
        first.process.write("new-renamer Made in the first window\n");
        QTRY_VERIFY_WITH_TIMEOUT(home.renamers().contains(QStringLiteral("Made in the first window")), 30000);
        QCOMPARE(first.terminate(), 0);
        const QStringList saved = home.savedRenamers();
        QVERIFY2(saved.contains(QStringLiteral("Made in the second window")) &&
                     saved.contains(QStringLiteral("Made in the first window")),
                 qPrintable(saved.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
