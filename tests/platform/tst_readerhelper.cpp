#include "platform/ReaderHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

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
};

QTEST_GUILESS_MAIN(TestReaderHelper)
#include "tst_readerhelper.moc"
