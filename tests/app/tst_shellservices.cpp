#include "app/ApplicationVersion.h"
#include "app/ShellServices.h"
#include "app/updates/Updater.h"
#include "app/pages/WhatsNewLauncher.h"
#include "model/RenamerStorage.h"
#include "platform/PreferencesStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// The start-up steps use the process's shared updater and launcher, which read the
// standard preferences: the configuration folder is a temporary one. The shared objects
// cannot be reset, so the cases run in order: test-host mode first.
class TestShellServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        QCoreApplication::setApplicationVersion(buildVersion());
    }

    // The version comes from the build; nothing set reads "0.0".
    void version()
    {
        QVERIFY(!buildVersion().isEmpty());
        QCOMPARE(currentVersion(), buildVersion());
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(currentVersion(), QStringLiteral("0.0"));
        QCoreApplication::setApplicationVersion(buildVersion());
    }

    // In test-host mode neither the updater nor What's New starts.
    void testHostStartsNothing()
    {
        qputenv("QUORVANTILE_TEST_HOST", "1");
        auto store = std::make_shared<PreferencesStore>();
        startShellServices(store);
        QTest::qWait(20);
        QVERIFY(!WhatsNewLauncher::shared().window());
        QVERIFY(!Updater::shared().isStarted());
        QVERIFY(!store->contains(WhatsNewLauncher::lastVersionKey));
        qunsetenv("QUORVANTILE_TEST_HOST");
    }

    // Otherwise the updater starts at once and What's New is decided on a later turn of the
    // main loop, not inside the call.
    void startsTheUpdaterThenWhatsNewLater()
    {
        LegacyStore::setDidSeedDefaults(false);
        auto store = std::make_shared<PreferencesStore>();
        store->setValue(WhatsNewLauncher::lastVersionKey, QStringLiteral("0.0.1"));
        startShellServices(store);
        QVERIFY(Updater::shared().isStarted());
        QVERIFY(!WhatsNewLauncher::shared().window());
        QCOMPARE(store->value(WhatsNewLauncher::lastVersionKey).toString(), QStringLiteral("0.0.1"));
        QTRY_VERIFY(WhatsNewLauncher::shared().window() && WhatsNewLauncher::shared().window()->isVisible());
        QCOMPARE(store->value(WhatsNewLauncher::lastVersionKey).toString(), buildVersion());
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestShellServices)
#include "tst_shellservices.moc"
