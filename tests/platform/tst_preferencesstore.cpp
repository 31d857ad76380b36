#include "platform/Plist.h"
#include "platform/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPreferencesStore : public QObject
{
    Q_OBJECT

private slots:
    void valuesPersistAcrossInstances()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sub/preferences.plist");
        {
            PreferencesStore store(path);
            store.setValue("ScanIncludeFolders", true);
            store.setValue("RenamerUUIDOrder", QStringList{"A", "B"});
            store.setValue("Count", qint64(-3));
            QVERIFY(store.lastSaveSucceeded());
        }
        PreferencesStore again(path);
        QCOMPARE(again.value("ScanIncludeFolders").typeId(), int(QMetaType::Bool));
        QVERIFY(again.value("ScanIncludeFolders").toBool());
        QCOMPARE(again.value("RenamerUUIDOrder").toStringList(), QStringList({"A", "B"}));
        QCOMPARE(again.value("Count").toLongLong(), qint64(-3));
        again.remove("Count");
        QVERIFY(!PreferencesStore(path).contains("Count"));
    }

    void memoryStoreWritesNothing()
    {
        PreferencesStore store;
        store.setValue("x", 1);
        QCOMPARE(store.value("x").toInt(), 1);
        QVERIFY(store.filePath().isEmpty());
        QVERIFY(!store.isStandardStore());
    }

    void unreadableFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("garbage that is not a property list");
        file.close();

        PreferencesStore store(path);
        QVERIFY(store.allValues().isEmpty());
        QVERIFY(!store.keptAsidePath().isEmpty());
        store.setValue("k", QStringLiteral("v"));

        QFile kept(store.keptAsidePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("garbage that is not a property list"));
        QCOMPARE(PreferencesStore(path).value("k").toString(), QStringLiteral("v"));
    }

    // A save that cannot complete leaves the previous file whole.
    void failedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("cfg");
        QDir().mkpath(folder);
        const QString path = folder + "/preferences.plist";
        PreferencesStore store(path);
        store.setValue("kept", QStringLiteral("old"));
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray oldBytes = before.readAll();
        before.close();

        // Make the folder immutable so that no temporary file can be created in it.
        if (QProcess::execute("chattr", {"+i", folder}) != 0)
            QSKIP("chattr +i is not available on this file system");
        store.setValue("kept", QStringLiteral("new"));
        const bool saved = store.lastSaveSucceeded();
        QProcess::execute("chattr", {"-i", folder});

        QVERIFY(!saved);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), oldBytes);
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferencesstore.moc"
