#include "session/AINameCache.h"
#include "support/OddEntry.h"
#include "support/SharedFolder.h"
#include "support/SmallVolume.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets the modification time to whole seconds plus nanoseconds.
void setModified(const QString &path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestAINameCache : public QObject
{
    Q_OBJECT

private slots:
    void key()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Q3 report.pdf");
        writeFile(file, "12345");
        setModified(file, 1'700'000'000, 900'000'000);
        const QString expected = file + QStringLiteral("|5|1700000000");
        QCOMPARE(AINameCache::cacheKey(QUrl::fromLocalFile(file)), expected);
        // "." and ".." standardize away; links are not followed.
        QCOMPARE(AINameCache::cacheKey(QUrl::fromLocalFile(dir.path() + "/./sub/../Q3 report.pdf")), expected);

        // Another size is another key.
        writeFile(file, "123456");
        setModified(file, 1'700'000'000, 0);
        QCOMPARE(AINameCache::cacheKey(QUrl::fromLocalFile(file)), file + QStringLiteral("|6|1700000000"));

        const QString missing = dir.filePath("missing.txt");
        QCOMPARE(AINameCache::cacheKey(QUrl::fromLocalFile(missing)), missing + QStringLiteral("|0|0"));
    }

    void malformedFilesLoadEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray(R"(["a"])");
        QTest::newRow("number value") << QByteArray(R"({"a|1|2":"x","b|1|2":3})");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("empty") << QByteArray();
    }

    // Unusable files load as an empty cache, which the next save replaces.
    void malformedFilesLoadEmpty()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("ai-names.json");
        writeFile(path, content);
        AINameCache cache(path);
        QVERIFY(cache.entries().isEmpty());
        cache.store("k", "v");
        cache.save();
        QCOMPARE(AINameCache(path).entries(), (QHash<QString, QString>{{"k", "v"}}));
    }

    void saveCreatesFoldersAndRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("deep/er/ai-names.json");
        AINameCache cache(path);
        QCOMPARE(cache.lookup("a"), std::nullopt);
        cache.store("a", "Beach \"day\"");
        cache.store("a", QString::fromUtf8("Caf\u00e9"));
        cache.store("b|1|2", "/slash/");
        QVERIFY(!QFile::exists(path)); // only save writes
        cache.save();
        const AINameCache reloaded(path);
        QCOMPARE(reloaded.entries(), cache.entries());
        QCOMPARE(reloaded.lookup("a"), std::optional<QString>(QString::fromUtf8("Caf\u00e9")));
        // Compact: one line.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains('\n'));

        // The folder is the program's own: a new file that a killed save left goes with the
        // next save once it is stale.
        const QString left = dir.filePath("deep/er/.ai-names.json.0c3fa9e1");
        writeFile(left, "{\"cut");
        setModified(left, time(nullptr) - 3600, 0);
        cache.save();
        QVERIFY(!QFile::exists(left));
    }

    void memoryOnlyAndUnwritable()
    {
        AINameCache memory(std::nullopt);
        memory.store("a", "b");
        memory.save();
        QCOMPARE(memory.lookup("a"), std::optional<QString>("b"));

        // A folder where the file should be: the save fails silently, names stay.
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("taken"));
        AINameCache blocked(dir.filePath("taken"));
        blocked.store("a", "b");
        blocked.save();
        QCOMPARE(blocked.lookup("a"), std::optional<QString>("b"));
        QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
    }

    // A cache kept in a shared folder (a data folder set to /tmp), where another user made
    // its name a link to a file of the user's: the save writes nothing through it.
    void anotherUsersLinkIsNotWrittenThrough()
    {
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        QTemporaryDir dir;
        const QString target = dir.filePath("notes.json");
        writeFile(target, "{\"mine\":\"kept\"}");
        const QString shared = dir.filePath("shared");
        QVERIFY(SharedFolder::makeFolder(shared, 01777));
        const QString path = shared + QStringLiteral("/ai-names.json");
        QVERIFY(SharedFolder::makeLink(target, path, SharedFolder::otherUser));
        AINameCache cache(path);
        cache.store("a|1|2", "Beach day");
        cache.save();
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{\"mine\":\"kept\"}"));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"ai-names.json"});
        QCOMPARE(cache.lookup("a|1|2"), std::optional<QString>("Beach day")); // kept in memory
    }

    // A disk that fills up keeps the names saved before, whole; a named pipe at the path is
    // not waited on.
    void fullDiskAndOddPaths()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("pipe.json");
        QVERIFY(makeOddEntry(pipe, QStringLiteral("fifo")));
        QVERIFY(AINameCache(pipe).entries().isEmpty());

        QV_SMALL_VOLUME(volume, dir.filePath("data"));
        const QString path = volume.filePath("ai-names.json");
        AINameCache cache(path);
        cache.store("a|1|2", "Beach day");
        cache.save();
        QVERIFY(volume.fill());
        for (int i = 0; i < 50; ++i)
            cache.store(QStringLiteral("/photos/%1.jpg|1|2").arg(i), QStringLiteral("Holiday %1").arg(i));
        cache.save();
        QCOMPARE(AINameCache(path).entries(), (QHash<QString, QString>{{"a|1|2", "Beach day"}}));
        QVERIFY(volume.empty());
        cache.save();
        QCOMPARE(AINameCache(path).entries().size(), 51);
    }

    // Lookups, stores and saves from several threads at once (run under the sanitizers).
    void concurrentUse()
    {
        QTemporaryDir dir;
        AINameCache cache(dir.filePath("ai-names.json"));
        // Each thread keeps what it read back; the comparisons run here, where a failure
        // is reported.
        QList<QStringList> readBack(4);
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&cache, &readBack, t] {
                for (int i = 0; i < 200; ++i) {
                    const QString key = QString::number(t) + u'|' + QString::number(i);
                    cache.store(key, key);
                    readBack[t].append(cache.lookup(key).value_or(QStringLiteral("<none>")));
                    if (i % 50 == 0)
                        cache.save();
                }
            }));
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
        for (int t = 0; t < 4; ++t) {
            QStringList keys;
            for (int i = 0; i < 200; ++i)
                keys.append(QString::number(t) + u'|' + QString::number(i));
            QCOMPARE(readBack[t], keys);
        }
        cache.save();
        QCOMPARE(AINameCache(dir.filePath("ai-names.json")).entries().size(), 800);
    }

    void defaultLocation()
    {
        QTemporaryDir home;
        const QString data = home.filePath("not/yet/there");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QCOMPARE(AINameCache::defaultStorePath(), std::optional<QString>(data + "/Quorvantile/ai-names.json"));
        QVERIFY(QFileInfo(data).isDir());
    }
};

QTEST_GUILESS_MAIN(TestAINameCache)
#include "tst_ainamecache.moc"
