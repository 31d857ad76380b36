#include "platform/Plist.h"
#include "platform/PreferencesStore.h"
#include "platform/StoredBool.h"
#include "support/HeldFolderLock.h"
#include "support/OddEntry.h"
#include "support/ReplacementCounter.h"
#include "support/SharedFolder.h"
#include "support/SmallVolume.h"
#include "support/TestVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Puts new contents at the path as an editor saves: a new file renamed over the old one.
bool replaceByHand(const QString &path, const QByteArray &contents)
{
    const QString fresh = path + QStringLiteral(".new");
    return writeFile(fresh, contents) && std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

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
        again.flush();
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
        store.flush();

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
        store.flush();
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

    // A new file that a killed save of the preferences left in their folder, the program's
    // own, goes with the next save once it is stale.
    void aKilledSavesLeftoverGoesWithTheNextSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        PreferencesStore store(path);
        store.setValue("k", 1);
        QVERIFY(store.flush().ok());
        const QString left = dir.filePath(".preferences.plist.0c3fa9e1");
        QVERIFY(writeFile(left, QByteArray(4096, 'p')));
        struct timespec hoursAgo[2] {};
        QCOMPARE(::clock_gettime(CLOCK_REALTIME, &hoursAgo[0]), 0);
        hoursAgo[0].tv_sec -= 2 * 3600;
        hoursAgo[1] = hoursAgo[0];
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(left).constData(), hoursAgo, 0), 0);
        store.setValue("k", 2);
        QVERIFY(store.flush().ok());
        QVERIFY(!QFileInfo::exists(left));
        QCOMPARE(PreferencesStore(path).value("k").toInt(), 2);
    }

    // Preferences reached through a shared folder, where another user made their name a
    // link to another file of the user's: no save writes through it, and the error says why.
    void anotherUsersLinkIsNotWrittenThrough()
    {
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        QTemporaryDir dir;
        const QString target = dir.filePath("other.plist");
        const QByteArray held = Plist::writeXml(QVariantMap{{"Theirs", QStringLiteral("kept")}});
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(held);
        file.close();
        const QString shared = dir.filePath("shared");
        QVERIFY(SharedFolder::makeFolder(shared, 01777));
        const QString path = shared + QStringLiteral("/preferences.plist");
        QVERIFY(SharedFolder::makeLink(target, path, SharedFolder::otherUser));

        PreferencesStore store(path);
        store.setValue("k", QStringLiteral("v"));
        store.flush();
        QVERIFY(!store.lastSaveSucceeded());
        QCOMPARE(store.lastSaveError(), QStringLiteral("The preferences could not be saved to \u201C%1\u201D: "
                                                       "\u201Cpreferences.plist\u201D is a link made by another user.")
                                            .arg(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), held);
        QVERIFY(QFileInfo(path).isSymLink());
    }

    // What the store writes it reads back at the next start, also past the 16 MiB that
    // files from elsewhere may take; a save past its own limit fails, says why, and leaves
    // the file as it was.
    void sizeLimits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        const QStringList large(18 * 1024, QString(1024, u'r')); // 18 MiB of text
        {
            PreferencesStore store(path);
            store.setValue("RenameActionsSeq", large);
            QVERIFY(store.lastSaveSucceeded());
        }
        QVERIFY(QFileInfo(path).size() > Plist::maxInputSize);
        {
            PreferencesStore again(path);
            QVERIFY(again.keptAsidePath().isEmpty());
            QCOMPARE(again.value("RenameActionsSeq").toStringList(), large);
        }

        const QString small = dir.filePath("small.plist");
        PreferencesStore limited(small, 1024 * 1024);
        limited.setValue("kept", QStringLiteral("old"));
        QVERIFY(limited.lastSaveSucceeded());
        limited.setValue("RenameActionsSeq", large);
        QVERIFY(!limited.lastSaveSucceeded());
        QVERIFY(limited.lastSaveError().contains(QStringLiteral("not saved")));
        const PreferencesStore reopened(small);
        QCOMPARE(reopened.keys(), QStringList{"kept"});
    }

    // The parts of one save are written together, once: counted as the file's
    // replacements in its folder.
    void batchIsWrittenOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        PreferencesStore store(path);
        store.setValue("first", 1);
        store.flush();

        ReplacementCounter replacements(dir.path(), "preferences.plist");
        QVERIFY(replacements.isValid());
        {
            const PreferencesStore::Batch batch(store);
            store.setValue("RenameActionsSeq", QVariantList{QStringLiteral("r")});
            store.setValue("RenamerUUIDOrder", QVariantList{QStringLiteral("u")});
            const PreferencesStore::Batch inner(store);
            store.setValue("RenamerLayout", QVariantList{});
        }
        store.flush();
        QCOMPARE(replacements.count(), 1);
        QCOMPARE(PreferencesStore(path).keys(), (QStringList{"RenameActionsSeq", "RenamerLayout", "RenamerUUIDOrder", "first"}));
    }

    // Changes from several threads while the file is being written: the file ends with the
    // last value of every key.
    void concurrentChangesAreAllWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        {
            PreferencesStore store(path);
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([&store, t] {
                    for (int i = 0; i < 200; ++i)
                        store.setValue(QStringLiteral("k%1").arg(t), i);
                });
            }
            for (std::thread &thread : threads)
                thread.join();
        }
        const PreferencesStore again(path);
        for (int t = 0; t < 4; ++t)
            QCOMPARE(again.value(QStringLiteral("k%1").arg(t)).toInt(), 199);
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

    // The disk fills up: the save fails with the system's reason, the file keeps the last
    // values saved (nothing cut, nothing emptied), and the next start reads them. Once
    // there is room the next change, or a flush, saves everything.
    void fullDiskKeepsThePreferences_data()
    {
        QTest::addColumn<QString>("retry");
        QTest::newRow("retried by the next change") << "change";
        QTest::newRow("retried by a flush") << "flush";
        QTest::newRow("retried on request") << "request";
    }
    void fullDiskKeepsThePreferences()
    {
        QFETCH(QString, retry);
        QTemporaryDir dir;
        QV_SMALL_VOLUME(volume, dir.filePath("config"));
        const QString path = volume.filePath("preferences.plist");
        const QStringList renamers(40, QString(80, u'r'));
        QList<PreferencesStore::SaveOutcome> outcomes;
        QMutex outcomesMutex;
        {
            PreferencesStore store(path);
            store.addSaveObserver([&](const PreferencesStore::SaveOutcome &outcome) {
                QMutexLocker lock(&outcomesMutex);
                outcomes.append(outcome);
            });
            store.setValue("RenameActionsSeq", renamers);
            QVERIFY(store.lastSaveSucceeded());
            const QByteArray saved = readFile(path);

            // Smaller than a write buffer: a buffered writer learns of the full disk only
            // when it flushes.
            QVERIFY(volume.fill());
            store.setValue("RenameActionsSeq", renamers + QStringList(20, QString(80, u'n')));
            QVERIFY(!store.lastSaveSucceeded());
            QVERIFY2(store.lastSaveError().endsWith(QStringLiteral(": No space left on device.")),
                     qPrintable(store.lastSaveError()));
            QCOMPARE(readFile(path), saved);
            QCOMPARE(PreferencesStore(path).value("RenameActionsSeq").toStringList(), renamers);
            {
                QMutexLocker lock(&outcomesMutex);
                QVERIFY(!outcomes.isEmpty() && !outcomes.last().ok());
                QCOMPARE(outcomes.last().revision, store.revision());
                QCOMPARE(outcomes.last().error, store.lastSaveError());
            }

            QVERIFY(volume.empty());
            if (retry == QLatin1String("change"))
                store.setValue("Other", 1);
            else if (retry == QLatin1String("flush"))
                store.flush();
            else
                store.retryFailedWrite();
            QTRY_VERIFY(store.lastSaveSucceeded());
        }
        QCOMPARE(PreferencesStore(path).value("RenameActionsSeq").toStringList().size(), 60);
        QMutexLocker lock(&outcomesMutex);
        QVERIFY(outcomes.last().ok());
    }

    // What is at the path and is no regular file is never read (a pipe would hold the start
    // forever, a device would be read until memory runs out): the store starts empty at
    // once, keeps the odd entry aside under a new name, says why, and saves at the path.
    void oddPathsAreKeptAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "fifo" << "It is not a regular file.";
        QTest::newRow("link to /dev/zero") << "zero" << "It is not a regular file.";
        QTest::newRow("folder") << "folder" << "It is not a regular file.";
        QTest::newRow("larger than the store reads") << "large" << "It is larger than 1 MB.";
    }
    void oddPathsAreKeptAside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        if (kind == QLatin1String("large"))
            QVERIFY(writeFile(path, QByteArray(1024 * 1024 + 1, ' ')));
        else
            QVERIFY(makeOddEntry(path, kind));

        // Opened on a thread of its own, so that a store that waits forever fails the test.
        auto opened = std::make_shared<std::atomic<bool>>(false);
        auto store = std::make_shared<std::unique_ptr<PreferencesStore>>();
        std::thread([path, opened, store] {
            *store = std::make_unique<PreferencesStore>(path, 1024 * 1024);
            opened->store(true);
        }).detach();
        QTRY_VERIFY_WITH_TIMEOUT(opened->load(), 10000);

        PreferencesStore &prefs = **store;
        QVERIFY(prefs.allValues().isEmpty());
        QCOMPARE(prefs.keptAsidePath(), path + QStringLiteral(".unreadable"));
        QCOMPARE(prefs.keptAsideReason(), reason);
        const QFileInfo kept(prefs.keptAsidePath());
        QVERIFY(kept.exists() || kept.isSymLink());
        prefs.setValue("k", QStringLiteral("v"));
        QVERIFY(prefs.lastSaveSucceeded());
        QCOMPARE(PreferencesStore(path).value("k").toString(), QStringLiteral("v"));
    }

    // The values read are bounded as their bytes are: a file of more values than the store
    // takes is kept aside with the reason, and the store never writes one it would refuse.
    void valueCountIsBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "<key>Many</key>\n<array>\n";
        for (quint64 i = 0; i < PreferencesStore::maxValueCount; ++i)
            xml += "<true/>";
        xml += "\n</array>\n</dict>\n</plist>\n";
        QVERIFY(writeFile(path, xml));
        {
            PreferencesStore store(path);
            QVERIFY(store.allValues().isEmpty());
            QCOMPARE(store.keptAsideReason(), QStringLiteral("The property list holds too many values."));
            QCOMPARE(readFile(store.keptAsidePath()), xml);
        }

        PreferencesStore store(dir.filePath("fresh.plist"));
        store.setValue("kept", QStringLiteral("old"));
        QVERIFY(store.lastSaveSucceeded());
        store.setValue("Many", QVariantList(qsizetype(PreferencesStore::maxValueCount), QVariant(true)));
        QVERIFY(!store.lastSaveSucceeded());
        QVERIFY2(store.lastSaveError().contains(QStringLiteral("at most 2,000,000 can be read back")),
                 qPrintable(store.lastSaveError()));
        QCOMPARE(PreferencesStore(dir.filePath("fresh.plist")).keys(), QStringList{"kept"});
    }

    // Two stores on one file, as two windows of the program: each write takes in, key by
    // key, what the other wrote since, and never undoes it; a key that both changed has
    // the value of the later write. Changes are written "a=2" (set), "-a" (remove).
    void aWriteTakesInTheOtherStoresKeys_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("set there") << QStringList{"a=2"} << QStringList{"b=3"} << QVariantMap{{"a", "2"}, {"b", "3"}};
        QTest::newRow("added there") << QStringList{"c=5"} << QStringList{"b=3"}
                                     << QVariantMap{{"a", "1"}, {"b", "3"}, {"c", "5"}};
        QTest::newRow("removed there") << QStringList{"-a"} << QStringList{"b=3"} << QVariantMap{{"b", "3"}};
        QTest::newRow("set on both sides: the later write wins")
            << QStringList{"a=2"} << QStringList{"a=3"} << QVariantMap{{"a", "3"}, {"b", "1"}};
        QTest::newRow("set there, removed here") << QStringList{"a=2"} << QStringList{"-a"} << QVariantMap{{"b", "1"}};
        QTest::newRow("removed there, set here")
            << QStringList{"-a"} << QStringList{"a=3"} << QVariantMap{{"a", "3"}, {"b", "1"}};
    }

    void aWriteTakesInTheOtherStoresKeys()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QVariantMap, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        {
            PreferencesStore start(path);
            start.setValue("a", "1");
            start.setValue("b", "1");
        }
        PreferencesStore one(path);
        PreferencesStore two(path);
        const auto change = [](PreferencesStore &store, const QStringList &changes) {
            for (const QString &change : changes) {
                if (change.startsWith(u'-'))
                    store.remove(change.mid(1));
                else
                    store.setValue(change.section(u'=', 0, 0), change.section(u'=', 1));
            }
            store.flush();
        };
        change(one, first);
        change(two, second);
        QCOMPARE(PreferencesStore(path).allValues(), expected);
        QCOMPARE(two.allValues(), expected);
        // The first takes in the second's write with its next one.
        one.setValue("z", "9");
        one.flush();
        expected.insert("z", "9");
        QCOMPARE(one.allValues(), expected);
        QCOMPARE(PreferencesStore(path).allValues(), expected);
    }

    // Two stores that write at the same moment lose nothing of each other: a merge of the
    // file and its write are one step, which the other waits for.
    void storesWritingAtOnceLoseNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        {
            PreferencesStore one(path);
            PreferencesStore two(path);
            std::thread other([&two] {
                for (int i = 0; i < 40; ++i) {
                    two.setValue(QStringLiteral("two %1").arg(i), i);
                    two.flush();
                }
            });
            for (int i = 0; i < 40; ++i) {
                one.setValue(QStringLiteral("one %1").arg(i), i);
                one.flush();
            }
            other.join();
            one.flush();
        }
        QCOMPARE(PreferencesStore(path).keys().size(), 80);
    }

    // A store that someone listens to notices within seconds that another store, or a
    // hand, changed its file, and takes the change in. A hand's file that cannot be read is
    // taken in nowhere and kept aside, not written over, by the next write.
    void changesFromOutsideAreTakenIn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        QMutex heardMutex;
        QStringList heard;
        PreferencesStore watcher(path);
        watcher.setValue("a", "1");
        watcher.flush();
        watcher.addChangeObserver([&](const QStringList &keys) {
            QMutexLocker lock(&heardMutex);
            heard += keys;
        });

        {
            PreferencesStore other(path);
            other.setValue("a", "2");
        }
        QTRY_COMPARE_WITH_TIMEOUT(watcher.value("a").toString(), QStringLiteral("2"), 20000);
        {
            QMutexLocker lock(&heardMutex);
            QCOMPARE(heard, QStringList{"a"});
        }

        const QByteArray byHand = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                                  "<key>a</key><string>2</string><key>b</key><string>by hand</string>\n</dict>\n</plist>\n";
        QVERIFY(replaceByHand(path, byHand));
        QTRY_COMPARE_WITH_TIMEOUT(watcher.value("b").toString(), QStringLiteral("by hand"), 20000);

        QVERIFY(replaceByHand(path, "not a property list"));
        watcher.setValue("c", "3");
        watcher.flush();
        QCOMPARE(PreferencesStore(path).allValues(), (QVariantMap{{"a", "2"}, {"b", "by hand"}, {"c", "3"}}));
        QCOMPARE(readFile(path + QStringLiteral(".unreadable")), QByteArray("not a property list"));
    }

    // While another process holds the folder's lock (a second instance stopped while it
    // saves), nothing is written: not by the store's thread, not by a flush. The changes
    // stay pending, the observers hear why, and once the lock is free the store's own
    // thread writes them, merged with the other store's.
    void aHeldLockHoldsEveryWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        {
            PreferencesStore first(path);
            first.setValue("a", "1");
            first.flush();
        }
        const QByteArray before = readFile(path);
        QMutex heardMutex;
        QList<PreferencesStore::SaveOutcome> heard;
        PreferencesStore one(path);
        PreferencesStore two(path);
        one.addSaveObserver([&](const PreferencesStore::SaveOutcome &outcome) {
            QMutexLocker lock(&heardMutex);
            heard.append(outcome);
        });
        const auto lastHeard = [&] {
            QMutexLocker lock(&heardMutex);
            return heard.isEmpty() ? std::optional<PreferencesStore::SaveOutcome>() : heard.last();
        };

        HeldFolderLock holder(dir.path());
        QVERIFY(holder.isHeld());
        one.setValue("one", "1");
        two.setValue("two", "2");
        two.remove("a");
        QTRY_VERIFY_WITH_TIMEOUT(lastHeard().has_value(), 20000);
        const QString heldBy = QStringLiteral("Another program (\u201c%1\u201d, process %2) holds the preferences.")
                                   .arg(HeldFolderLock::shellProgram())
                                   .arg(holder.pid());
        QCOMPARE(lastHeard()->error, heldBy);
        QVERIFY(lastHeard()->waitsForLock);
        // A flush that waits only a moment for the lock gives up as soon.
        const PreferencesStore::SaveOutcome flushed = two.flush(std::chrono::milliseconds(0));
        QVERIFY(flushed.waitsForLock);
        QCOMPARE(flushed.error, heldBy);
        QCOMPARE(readFile(path), before);
        QVERIFY(holder.isHeld());

        holder.release();
        const QVariantMap both{{"one", "1"}, {"two", "2"}};
        QTRY_COMPARE_WITH_TIMEOUT(PreferencesStore(path).allValues(), both, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(lastHeard()->ok(), 20000);
        QVERIFY(one.lastSaveSucceeded());
        QVERIFY(two.lastSaveSucceeded());
    }

    // While the lock stays held, the observers hear again each time more changes come to
    // wait for it (a value, or the keeper's values), not only when the holder changes: one
    // that tells the user of some keys only (the renamers) learns that those wait too. A
    // try that finds nothing new waiting tells nothing. Once the lock is free, one write
    // holds them all.
    void changesThatComeWhileTheLockIsHeldAreTold_data()
    {
        QTest::addColumn<bool>("byKeeper");
        QTest::newRow("a value") << false;
        QTest::newRow("the keeper's values") << true;
    }
    void changesThatComeWhileTheLockIsHeldAreTold()
    {
        QFETCH(bool, byKeeper);
        struct Kept : PreferencesStore::Keeper
        {
            std::optional<QVariantMap> values(const std::optional<QVariantMap> &, const QVariantMap &) override
            {
                return QVariantMap{{"kept", "mine"}};
            }
            void written(bool) override {}
        };
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        // Heard until the store has gone: it writes what is left when it goes.
        QMutex heardMutex;
        QList<PreferencesStore::SaveOutcome> heard;
        PreferencesStore store(path);
        if (byKeeper)
            store.setKeeper({"kept"}, std::make_shared<Kept>());
        store.addSaveObserver([&](const PreferencesStore::SaveOutcome &outcome) {
            QMutexLocker lock(&heardMutex);
            heard.append(outcome);
        });
        const auto heardSoFar = [&] {
            QMutexLocker lock(&heardMutex);
            return heard;
        };

        HeldFolderLock holder(dir.path());
        QVERIFY(holder.isHeld());
        store.setValue("setting", true);
        const quint64 first = store.revision();
        QTRY_VERIFY_WITH_TIMEOUT(!heardSoFar().isEmpty(), 20000);
        QVERIFY(heardSoFar().last().waitsForLock);
        QCOMPARE(heardSoFar().last().revision, first);
        const QString heldBy = heardSoFar().last().error;
        QVERIFY2(heldBy.startsWith(QStringLiteral("Another program (")), qPrintable(heldBy));

        if (byKeeper)
            store.keeperChanged();
        else
            store.setValue("later", "1");
        const quint64 second = store.revision();
        QVERIFY(second > first);
        QTRY_VERIFY_WITH_TIMEOUT(heardSoFar().last().revision >= second, 20000);
        QVERIFY(heardSoFar().last().waitsForLock);
        QCOMPARE(heardSoFar().last().error, heldBy);
        const qsizetype told = heardSoFar().size();
        QVERIFY(store.flush(std::chrono::milliseconds(0)).waitsForLock);
        QCOMPARE(heardSoFar().size(), told);
        QVERIFY(!QFileInfo::exists(path));

        holder.release();
        QTRY_VERIFY_WITH_TIMEOUT(heardSoFar().last().ok(), 20000);
        QCOMPARE(heardSoFar().last().revision, second);
        const QVariantMap written = byKeeper ? QVariantMap{{"setting", true}, {"kept", "mine"}}
                                             : QVariantMap{{"setting", true}, {"later", "1"}};
        QCOMPARE(PreferencesStore(path).allValues(), written);
        if (byKeeper)
            store.removeKeeper();
    }

    // The store's own write is never taken for somebody else's lock: however long it takes
    // (a large library, a slow disk, a loaded machine), a caller of the same store waits for
    // it and reports that write's outcome; and the store's thread waits in the same way for
    // a caller's slow write. The write is made slower than folderLockWait on purpose: its
    // keeper takes that long for its values.
    void theStoresOwnSlowWriteIsWaitedFor_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<bool>("fits");
        QTest::newRow("its thread writes; a flush") << "thread" << "flush" << true;
        QTest::newRow("its thread writes; a quit's short flush") << "thread" << "quit" << true;
        QTest::newRow("its thread writes; did the last save succeed") << "thread" << "succeeded" << true;
        QTest::newRow("its thread writes too much; a flush") << "thread" << "flush" << false;
        QTest::newRow("its thread writes too much; why did the last save fail") << "thread" << "error" << false;
        QTest::newRow("a flush writes; its thread") << "flush" << "thread" << true;
    }
    void theStoresOwnSlowWriteIsWaitedFor()
    {
        QFETCH(QString, writer);
        QFETCH(QString, caller);
        QFETCH(bool, fits);
        struct SlowKeeper : PreferencesStore::Keeper
        {
            QVariant library;
            std::atomic<bool> asked = false;
            std::optional<QVariantMap> values(const std::optional<QVariantMap> &, const QVariantMap &) override
            {
                asked = true;
                std::this_thread::sleep_for(PreferencesStore::folderLockWait + std::chrono::milliseconds(700));
                return QVariantMap{{"RenameActionsSeq", library}};
            }
            void written(bool) override {}
        };
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        QMutex heardMutex;
        QList<PreferencesStore::SaveOutcome> heard;
        PreferencesStore store(path, 1024 * 1024);
        store.setValue("kept", QStringLiteral("old"));
        QVERIFY(store.flush().ok());
        store.addSaveObserver([&](const PreferencesStore::SaveOutcome &outcome) {
            QMutexLocker lock(&heardMutex);
            heard.append(outcome);
        });
        auto keeper = std::make_shared<SlowKeeper>();
        keeper->library = fits ? QVariant(QVariantList{QStringLiteral("r")}) : QVariant(QStringList(2 * 1024, QString(1024, u'r')));
        store.setKeeper({"RenameActionsSeq"}, keeper);

        std::optional<PreferencesStore::SaveOutcome> flushed;
        if (writer == QLatin1String("thread")) {
            store.keeperChanged();
            QTRY_VERIFY_WITH_TIMEOUT(keeper->asked.load(), 20000);
            if (caller == QLatin1String("flush"))
                flushed = store.flush();
            else if (caller == QLatin1String("quit"))
                flushed = store.flush(std::chrono::milliseconds(250));
            else if (caller == QLatin1String("succeeded"))
                QCOMPARE(store.lastSaveSucceeded(), fits);
            else
                QVERIFY2(store.lastSaveError().contains(QStringLiteral("not saved")), qPrintable(store.lastSaveError()));
        } else {
            // The store's thread is kept out until the flush asks the keeper: then the batch
            // ends, and the thread has a change of its own to write.
            std::optional<PreferencesStore::Batch> batch(std::in_place, store);
            store.keeperChanged();
            std::thread flushing([&] { flushed = store.flush(); });
            QTRY_VERIFY_WITH_TIMEOUT(keeper->asked.load(), 20000);
            store.setValue("later", "1");
            batch.reset();
            flushing.join();
            QVERIFY(store.lastSaveSucceeded());
        }
        if (flushed) {
            QCOMPARE(flushed->ok(), fits);
            QVERIFY(!flushed->waitsForLock);
            if (!fits)
                QVERIFY2(flushed->error.contains(QStringLiteral("not saved")), qPrintable(flushed->error));
        }
        QVariantMap written{{"kept", "old"}};
        if (fits)
            written.insert("RenameActionsSeq", QVariantList{QStringLiteral("r")});
        if (writer == QLatin1String("flush"))
            written.insert("later", "1");
        QCOMPARE(PreferencesStore(path).allValues(), written);
        QMutexLocker lock(&heardMutex);
        for (const PreferencesStore::SaveOutcome &outcome : std::as_const(heard)) {
            QVERIFY2(!outcome.waitsForLock, qPrintable(outcome.error));
            QCOMPARE(outcome.ok(), fits);
        }
        lock.unlock();
        store.removeKeeper();
    }

    // Who holds the lock is told as far as the process files tell: another Quorvantile
    // (a program of that name, or another store of this process), another program by its
    // name and process, and nobody once it is free. The holder below is a shell whose
    // flock(1) took the lock and ended: only the shell still has the locked folder open.
    void theLockHolderIsNamed_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("text");
        QTest::newRow("a shell") << "sh" << "Another program (\u201c%1\u201d, process %2) holds the preferences.";
        QTest::newRow("another Quorvantile") << "quorvantile" << "Another Quorvantile holds the preferences.";
        QTest::newRow("this process") << "this" << "Another Quorvantile holds the preferences.";
        QTest::newRow("nobody") << "" << "Another program holds the preferences.";
    }
    void theLockHolderIsNamed()
    {
        QFETCH(QString, holder);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QTemporaryDir programs;
        const QString folder = dir.filePath("Quorvantile");
        QVERIFY(QDir().mkpath(folder));
        std::optional<HeldFolderLock> held;
        int ownFd = -1;
        if (holder == QLatin1String("this")) {
            ownFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QCOMPARE(::flock(ownFd, LOCK_EX | LOCK_NB), 0);
        } else if (!holder.isEmpty()) {
            const QString shell = holder == QLatin1String("sh") ? QStringLiteral("sh")
                                                                 : HeldFolderLock::shellNamed(programs.path(), holder);
            QVERIFY(!shell.isEmpty());
            held.emplace(folder, shell);
            QVERIFY(held->isHeld());
        }

        const std::optional<FolderLockHolder::Holder> found = FolderLockHolder::of(folder);
        QCOMPARE(found.has_value(), !holder.isEmpty());
        if (held)
            QCOMPARE(found->pid, held->pid());
        if (holder == QLatin1String("sh"))
            text = text.arg(HeldFolderLock::shellProgram()).arg(held->pid());
        QCOMPARE(PreferencesStore::lockBusyError(found), text);

        // A store that finds it held says the same.
        if (!holder.isEmpty()) {
            PreferencesStore store(folder + QStringLiteral("/preferences.plist"));
            store.setValue("a", "1");
            const PreferencesStore::SaveOutcome outcome = store.flush(std::chrono::milliseconds(0));
            QVERIFY(outcome.waitsForLock);
            QCOMPARE(outcome.error, text);
            // Let go before the store goes: its last write then has the lock.
            if (ownFd >= 0)
                ::close(ownFd);
            if (held)
                held->release();
            QVERIFY(store.flush().ok());
        }
    }

    // A write replaces only the version of the file it merged with: a file replaced after
    // the merge and before the replace (by a hand, or a program that takes no lock) is
    // read and merged again first, and nothing of either side is lost.
    void aFileChangedBeforeTheReplaceIsMergedAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        {
            PreferencesStore first(path);
            first.setValue("a", "1");
            first.flush();
        }
        // Asked for its values after the store read the file: the first time, the file is
        // replaced meanwhile.
        struct ReplacedMidway : PreferencesStore::Keeper
        {
            QString path;
            QList<std::optional<QVariantMap>> asked;
            QList<bool> outcomes;
            std::optional<QVariantMap> values(const std::optional<QVariantMap> &theirs, const QVariantMap &) override
            {
                asked.append(theirs);
                if (asked.size() == 1)
                    replaceByHand(path, Plist::writeXml(QVariantMap{{"a", "1"}, {"hand", "yes"}, {"kept", "theirs"}}));
                return QVariantMap{{"kept", "mine"}};
            }
            void written(bool ok) override { outcomes.append(ok); }
        };
        auto keeper = std::make_shared<ReplacedMidway>();
        keeper->path = path;
        PreferencesStore store(path);
        store.setKeeper({"kept"}, keeper);
        // One write holds both, however soon the store's thread wakes: a value it wrote
        // before the hand's file came would be one the hand removed.
        {
            const PreferencesStore::Batch batch(store);
            store.setValue("mine", "1");
            store.keeperChanged();
        }
        QVERIFY(store.flush().ok());

        const QVariantMap all{{"a", "1"}, {"hand", "yes"}, {"mine", "1"}, {"kept", "mine"}};
        QCOMPARE(PreferencesStore(path).allValues(), all);
        QCOMPARE(store.allValues(), all);
        // Asked again with what the hand wrote; the first answer was never written.
        QCOMPARE(keeper->asked.size(), 2);
        QCOMPARE(keeper->asked.last(), std::optional(QVariantMap{{"kept", "theirs"}}));
        QCOMPARE(keeper->outcomes, (QList<bool>{false, true}));
        store.removeKeeper();
    }

    // A file damaged while a store runs (cut short, or replaced by something that holds no
    // settings) is kept aside as at the start, and the store writes what it holds in its
    // place, without any change of its own: else the next start would lose it all.
    void aFileDamagedUnderARunningStoreIsWrittenBack_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut short") << "cut";
        QTest::newRow("not a property list") << "garbage";
        QTest::newRow("a property list of no settings") << "array";
    }
    void aFileDamagedUnderARunningStoreIsWrittenBack()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        // Heard until the store has gone: it writes what is left when it goes.
        QMutex heardMutex;
        QList<PreferencesStore::SaveOutcome> heard;
        PreferencesStore store(path);
        QVariantMap library;
        for (int i = 0; i < 200; ++i)
            library.insert(QStringLiteral("renamer %1").arg(i), QVariantMap{{"name", QStringLiteral("Renamer %1").arg(i)}});
        store.setValue("library", library);
        store.setValue("x", "1");
        QVERIFY(store.flush().ok());
        const QVariantMap held = store.allValues();
        store.addSaveObserver([&](const PreferencesStore::SaveOutcome &outcome) {
            QMutexLocker lock(&heardMutex);
            heard.append(outcome);
        });
        const auto heardSoFar = [&] {
            QMutexLocker lock(&heardMutex);
            return heard;
        };
        store.addChangeObserver([](const QStringList &) {}); // someone listens: the store watches its file

        QByteArray damaged;
        if (damage == QLatin1String("cut")) {
            damaged = readFile(path).left(int(QFileInfo(path).size() / 2));
            QVERIFY(QFile::resize(path, damaged.size())); // in place, as a full disk or a crash leaves it
        } else {
            damaged = damage == QLatin1String("garbage") ? QByteArray("\x01\x02 not a property list")
                                                          : Plist::writeXml(QVariantList{1, 2});
            QVERIFY(replaceByHand(path, damaged));
        }
        const QString aside = path + QStringLiteral(".unreadable");
        QTRY_COMPARE_WITH_TIMEOUT(readFile(aside), damaged, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(PreferencesStore(path).allValues(), held, 20000);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".unreadable 2")));
        QCOMPARE(store.allValues(), held);
        // The outcome is told once the file is in place, so it may come a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(heardSoFar().size(), 1, 20000);
        const PreferencesStore::SaveOutcome told = heardSoFar().first();
        QVERIFY(told.ok());
        QCOMPARE(told.keptAsidePath, aside);
        QVERIFY(!told.keptAsideReason.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferencesstore.moc"
