#include "platform/Plist.h"
#include "platform/PreferencesStore.h"
#include "platform/StoredBool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<bool>)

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

    // Flags written by other programs or older versions read leniently; what cannot be
    // read as a flag is no flag, so the caller's default holds.
    void flagsReadLeniently_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::newRow("absent") << QVariant() << std::optional<bool>();
        QTest::newRow("true") << QVariant(true) << std::optional(true);
        QTest::newRow("false") << QVariant(false) << std::optional(false);
        QTest::newRow("1") << QVariant(1) << std::optional(true);
        QTest::newRow("0") << QVariant(qlonglong(0)) << std::optional(false);
        QTest::newRow("0.5") << QVariant(0.5) << std::optional(true);
        QTest::newRow("text yes") << QVariant(QStringLiteral(" Yes ")) << std::optional(true);
        QTest::newRow("text no") << QVariant(QStringLiteral("no")) << std::optional(false);
        QTest::newRow("text FALSE") << QVariant(QStringLiteral("FALSE")) << std::optional(false);
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << std::optional(false);
        QTest::newRow("text 2") << QVariant(QStringLiteral("2")) << std::optional(true);
        QTest::newRow("other text") << QVariant(QStringLiteral("maybe")) << std::optional<bool>();
        QTest::newRow("a list") << QVariant(QStringList{"true"}) << std::optional<bool>();
    }

    void flagsReadLeniently()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<bool>, flag);
        PreferencesStore store;
        if (stored.isValid())
            store.setValue(QStringLiteral("Flag"), stored);
        QCOMPARE(storedBool(store, QStringLiteral("Flag")), flag);
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferencesstore.moc"
