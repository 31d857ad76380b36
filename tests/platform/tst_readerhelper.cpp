#include "platform/ReaderHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

bool placeHelper(const QString &path, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(ReaderHelper::defaultPath(), path))
        return false;
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return QFile::setPermissions(path, permissions);
}

// A stand-in helper: a shell script of `body`.
bool placeScript(const QString &path, const QByteArray &body)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body + "\n") < 0)
        return false;
    script.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

Q_DECLARE_METATYPE(ReaderHelper::End)

class TestReaderHelper : public QObject
{
    Q_OBJECT

private slots:
    // A program of the build tree runs the helper built with it.
    void theBuildTreeRunsItsOwn()
    {
        const QString helper = ReaderHelper::pathFor(QCoreApplication::applicationDirPath());
        QCOMPARE(helper, ReaderHelper::defaultPath());
        QVERIFY(QFileInfo(helper).isExecutable());
    }

    // An installed program finds its helper in its own prefix only: in the helpers'
    // folder, else beside itself. Without one there, it names where the installed one
    // belongs, never the helper of the build tree, which is there all along.
    void anInstalledProgramKeepsToItsPrefix_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("installedRuns");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("found"); // "installed" or "beside"
        QTest::newRow("installed") << true << true << false << "installed";
        QTest::newRow("installed and beside") << true << true << true << "installed";
        QTest::newRow("beside only") << false << false << true << "beside";
        QTest::newRow("installed one can't run, one beside") << true << false << true << "beside";
        QTest::newRow("none") << false << false << false << "installed";
        QTest::newRow("installed one can't run") << true << false << false << "installed";
    }

    void anInstalledProgramKeepsToItsPrefix()
    {
        QFETCH(bool, installed);
        QFETCH(bool, installedRuns);
        QFETCH(bool, beside);
        QFETCH(QString, found);
        QTemporaryDir prefix;
        const QString programs = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(programs));
        // Where the installed helper belongs, as the program sees it with none there.
        const QString installedPath = ReaderHelper::pathFor(programs);
        QVERIFY2(installedPath.startsWith(prefix.path() + u'/'), qPrintable(installedPath));
        QCOMPARE(QFileInfo(installedPath).fileName(), QStringLiteral("quorvantile-reader"));
        QVERIFY(!QFileInfo(installedPath).path().endsWith(QStringLiteral("/bin")));

        const QString besidePath = programs + QStringLiteral("/quorvantile-reader");
        if (installed)
            QVERIFY(placeHelper(installedPath, installedRuns));
        if (beside)
            QVERIFY(placeHelper(besidePath, true));
        QCOMPARE(ReaderHelper::pathFor(programs), found == u"installed" ? installedPath : besidePath);
    }

    // How the helper stopped tells whose fault it was: a status of its own is the answer
    // about the document, the limits end it by the wall clock, SIGXCPU or SIGKILL, and any
    // other signal is a crash of the helper.
    void anEndTellsHowTheHelperStopped_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<ReaderHelper::End>("end");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("signal");
        QTest::newRow("wrote it all") << QByteArray("echo read") << ReaderHelper::End::finished << 0 << 0;
        QTest::newRow("refused the document") << QByteArray("exit 1") << ReaderHelper::End::failed << 1 << 0;
        QTest::newRow("crashed") << QByteArray("kill -SEGV $$") << ReaderHelper::End::crashed << -1 << int(SIGSEGV);
        QTest::newRow("a bus error") << QByteArray("kill -BUS $$") << ReaderHelper::End::crashed << -1 << int(SIGBUS);
        QTest::newRow("past its processor time") << QByteArray("kill -XCPU $$") << ReaderHelper::End::overLimit << -1
                                                  << int(SIGXCPU);
        QTest::newRow("killed by the system") << QByteArray("kill -KILL $$") << ReaderHelper::End::overLimit << -1
                                               << int(SIGKILL);
        QTest::newRow("past its time") << QByteArray("exec sleep 60") << ReaderHelper::End::overLimit << -1 << 0;
    }

    void anEndTellsHowTheHelperStopped()
    {
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stand-in"));
        QVERIFY(placeScript(path, script));
        ReaderLimits limits;
        limits.time = std::chrono::milliseconds(500);
        const ReaderHelper::Result result = ReaderHelper(path, limits).run({}, QByteArray(), CancelToken());
        QTEST(result.end, "end");
        QTEST(result.exitCode, "exitCode");
        QTEST(result.signal, "signal");
    }
};

QTEST_GUILESS_MAIN(TestReaderHelper)
#include "tst_readerhelper.moc"
