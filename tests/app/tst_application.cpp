#include "support/RunProgram.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The built program, started offscreen with a home of its own.
struct RunningApplication
{
    QTemporaryDir home;
    QProcess process;

    explicit RunningApplication(const QStringList &arguments, const QStringList &extraEnvironment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        for (const QString &entry : extraEnvironment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(QV_APP_BINARY), arguments);
    }

    ~RunningApplication()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits until the standard error holds `text`.
    bool waitForError(const QByteArray &text, int milliseconds = 30000)
    {
        QDeadlineTimer deadline(milliseconds);
        QByteArray seen;
        while (!deadline.hasExpired()) {
            seen += process.readAllStandardError();
            if (seen.contains(text))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(200);
        }
        return false;
    }

    // Ends the program the way the system does at logout, and answers its exit code.
    int terminate()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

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

    void missingPathIsReportedAndSkipped()
    {
        QFETCH(QStringList, environment);
        RunningApplication app({QStringLiteral("no such.txt"), QStringLiteral("https://example.com/x")}, environment);
        QVERIFY(app.process.waitForStarted(30000));
        QVERIFY(app.waitForError("quorvantile: no such file: no such.txt\n"));
        QCOMPARE(app.terminate(), 0);
        const QByteArray rest = app.process.readAllStandardError();
        QVERIFY2(!rest.contains("example.com"), rest.constData());
    }
};

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"
