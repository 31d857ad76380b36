#include "engine/FileScanner.h"
#include "engine/RenamePreview.h"
#include "platform/NameCollator.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/RunProgram.h"
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setModified(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The records as paths relative to `root` ("." for root itself), folders marked with "/".
QStringList relative(const QList<FileItem> &items, const QString &root)
{
    QStringList paths;
    for (const FileItem &item : items) {
        QString path = QDir(root).relativeFilePath(item.path());
        if (item.isDirectory)
            path += u'/';
        paths << path;
    }
    return paths;
}

QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

class TestFileScanner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;

private slots:
    void initTestCase()
    {
        // A small tree; written in an order unlike the sorted one.
        m_root = m_dir.filePath("root");
        for (const char *name : {"sub/deep/d.txt", "b.txt", "sub/c.txt", "a10.txt", "A.txt", "a9.txt", ".hidden.txt",
                                 ".hiddendir/inner.txt", "sub/.h/x.txt"})
            touch(m_root + u'/' + QLatin1String(name));
        QVERIFY(QFile::link(m_root + "/b.txt", m_root + "/link-to-b"));
    }

    void options_data()
    {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("foldersOnly");
        QTest::addColumn<QStringList>("expected");
        const QStringList topFiles{"A.txt", "a9.txt", "a10.txt", "b.txt"};
        QTest::newRow("defaults") << true << false << false << topFiles + QStringList{"sub/c.txt", "sub/deep/d.txt"};
        QTest::newRow("direct entries only") << false << false << false << topFiles;
        QTest::newRow("direct entries and folders") << false << true << false
                                                    << QStringList{"./"} + topFiles + QStringList{"sub/"};
        QTest::newRow("all levels and folders")
            << true << true << false
            << QStringList{"./"} + topFiles + QStringList{"sub/", "sub/c.txt", "sub/deep/", "sub/deep/d.txt"};
        QTest::newRow("folders only") << true << false << true << QStringList{"./", "sub/", "sub/deep/"};
        QTest::newRow("folders only, one level") << false << false << true << QStringList{"./", "sub/"};
        QTest::newRow("folders only and folders") << true << true << true << QStringList{"./", "sub/", "sub/deep/"};
    }
    void options()
    {
        QFETCH(bool, subfolders);
        QFETCH(bool, folders);
        QFETCH(bool, foldersOnly);
        QFETCH(QStringList, expected);
        for (bool packages : {false, true}) { // no packages on Linux: the flag changes nothing
            const ScanOptions options{subfolders, folders, foldersOnly, packages};
            const auto items = FileScanner::scan({url(m_root)}, options);
            // link-to-b is the same file as b.txt, met later: dropped.
            QCOMPARE(relative(items, m_root), expected);
            for (const FileItem &item : items)
                QVERIFY(!item.isPackage);
        }
    }

    // A folder handed in with a trailing or doubled slash, a "." or a ".." gives the same
    // records as the plain path: the folder's own path, and its files under it.
    void droppedPathsAreStandardized_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("trailing slash") << "/";
        QTest::newRow("doubled slashes") << "//";
        QTest::newRow("dot") << "/./";
        QTest::newRow("dot dot") << "/sub/..";
    }
    void droppedPathsAreStandardized()
    {
        QFETCH(QString, spelling);
        const ScanOptions withFolders{true, true, false, false};
        const QString given = m_root + spelling;
        const auto items = FileScanner::scan({url(given)}, withFolders);
        const auto plain = FileScanner::scan({url(m_root)}, withFolders);
        QCOMPARE(items.size(), plain.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].path(), plain[i].path());
            QCOMPARE(items[i].url(), plain[i].url());
            QCOMPARE(items[i].originalName, plain[i].originalName);
        }
        QCOMPARE(items.first().path(), m_root);
        QCOMPARE(items.at(1).path(), m_root + "/A.txt");
        QCOMPARE(FileScanner::makeItem(url(given), {}).path(), m_root);
    }

    void hiddenKeptWhenDroppedDirectly()
    {
        const auto items = FileScanner::scan({url(m_root + "/.hidden.txt"), url(m_root + "/.hiddendir")});
        // The hidden folder's own contents count as inside a folder: not hidden themselves.
        QCOMPARE(relative(items, m_root), (QStringList{".hidden.txt", ".hiddendir/inner.txt"}));
    }

    void duplicatesFirstMetWins()
    {
        const auto items = FileScanner::scan(
            {url(m_root + "/link-to-b"), url(m_root + "/sub/c.txt"), url(m_root + "/sub"), url(m_root + "/sub/c.txt")});
        QCOMPARE(relative(items, m_root), (QStringList{"link-to-b", "sub/c.txt", "sub/deep/d.txt"}));
        QCOMPARE(items.first().canonicalKey(), m_root + "/b.txt");
    }

    void linkToFolderIsNotDescended()
    {
        QTemporaryDir dir;
        touch(dir.filePath("real/x.txt"));
        QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("alias")));
        const auto items = FileScanner::scan({url(dir.filePath("alias")), url(dir.filePath("real"))});
        QCOMPARE(relative(items, dir.path()), (QStringList{"alias", "real/x.txt"}));
        QVERIFY(FileScanner::scan({url(dir.path())}, ScanOptions{true, false, true, false}).size() == 2); // . and real
    }

    void vanishedPath()
    {
        const QString gone = m_dir.filePath("gone/photo.jpg");
        const auto items = FileScanner::scan({url(gone)});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].originalName, QStringLiteral("photo.jpg"));
        QCOMPARE(items[0].dateAdded, FileItem::distantPast());
        QVERIFY(!items[0].dateModified && !items[0].dateCreated && !items[0].isDirectory);
        QVERIFY(FileScanner::scan({url(gone)}, ScanOptions{true, false, true, false}).isEmpty());
    }

    // Inside folders a record's kind comes from the listing and its dates stay unread; a
    // folder and an item dropped directly are looked up at once. Reading the dates later
    // gives what the file has then, at its current path, and a vanished file reads as one
    // without dates.
    void datesOfFolderEntriesAreReadWhenFirstNeeded()
    {
        QTemporaryDir dir;
        touch(dir.filePath("top.txt"));
        touch(dir.filePath("sub/inner.txt"));
        touch(dir.filePath("gone.txt"));
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("link")));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600) == 0);
        QList<FileItem> items = FileScanner::scan({url(dir.path()), url(dir.filePath("top.txt"))},
                                                  ScanOptions{true, true, false, false});
        QCOMPARE(relative(items, dir.path()),
                 (QStringList{"./", "gone.txt", "link", "pipe", "sub/", "sub/inner.txt", "top.txt"}));
        QHash<QString, bool> loaded;
        for (const FileItem &item : items)
            loaded.insert(QDir(dir.path()).relativeFilePath(item.path()), item.isStatusLoaded());
        QVERIFY(loaded.value(".") && loaded.value("sub"));
        QVERIFY(!loaded.value("gone.txt") && !loaded.value("link") && !loaded.value("pipe")
                && !loaded.value("sub/inner.txt") && !loaded.value("top.txt")); // top.txt: met in the folder first

        FileItem &inner = items[5];
        QCOMPARE(inner.dateAdded, FileItem::distantPast());
        QVERIFY(!inner.dateModified);
        setModified(dir.filePath("sub/inner.txt"), 1'000'000'000);
        inner.loadStatus();
        QVERIFY(inner.isStatusLoaded());
        QCOMPARE(inner.dateModified, QDateTime::fromSecsSinceEpoch(1'000'000'000, QTimeZone::utc()));
        setModified(dir.filePath("sub/inner.txt"), 1'100'000'000);
        inner.loadStatus(); // read once
        QCOMPARE(inner.dateModified, QDateTime::fromSecsSinceEpoch(1'000'000'000, QTimeZone::utc()));

        // A link's own dates (its target does not even exist).
        setModified(dir.filePath("link"), 1'200'000'000);
        items[2].loadStatus();
        QCOMPARE(items[2].dateModified, QDateTime::fromSecsSinceEpoch(1'200'000'000, QTimeZone::utc()));

        QVERIFY(QFile::remove(dir.filePath("gone.txt")));
        items[1].loadStatus();
        QVERIFY(items[1].isStatusLoaded() && !items[1].dateModified && !items[1].dateCreated);
        QCOMPARE(items[1].dateAdded, FileItem::distantPast());
    }

    void dates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.jpg");
        touch(path);
        const struct timespec times[2] = {{978307200, 0}, {978307200, 500000000}}; // 2001-01-01
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0); // moves the change time
        FileItem item = FileScanner::scan({url(dir.path())}).value(0, FileScanner::makeItem(url(path), {}));
        QVERIFY(!item.isStatusLoaded()); // read when first needed
        item.loadStatus();
        QCOMPARE(item.dateModified, QDateTime::fromMSecsSinceEpoch(978307200500LL, QTimeZone::utc()));
        // Birth time where the file system has it, else the modification time.
        QCOMPARE(item.dateAdded, item.dateCreated ? *item.dateCreated : *item.dateModified);
        if (item.dateCreated)
            QVERIFY(*item.dateCreated > *item.dateModified);
    }

    // The entries of a folder of thousands are looked up by several threads at once; each
    // record still carries its own entry's facts.
    void largeFolderEachRecordItsOwnFacts()
    {
        QTemporaryDir dir;
        constexpr int count = 5000;
        constexpr qint64 base = 1000000000;
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1").arg(i));
            touch(path);
            const struct timespec times[2] = {{base + i, 0}, {base + i, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        }
        for (int i = 0; i < count; i += 500)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d%1").arg(i)));
        QList<FileItem> items = FileScanner::scan({url(dir.path())});
        RenamePreview::loadFileStatuses(items); // by several threads as well
        QCOMPARE(items.size(), count);
        for (const FileItem &item : items) {
            QVERIFY(!item.isDirectory);
            const qint64 i = QStringView(item.currentName).mid(1).toLongLong();
            QCOMPARE(item.dateModified, QDateTime::fromSecsSinceEpoch(base + i, QTimeZone::utc()));
        }
    }

    // At the user's process limit no thread can be started: a large folder is still read
    // whole, on the scanning thread, and the process goes on. The scan runs in a child
    // process of this test as a user of its own with a limit of one process.
    void largeFolderWhenNoThreadCanStart()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run a scan as another user");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        constexpr int count = 5000;
        for (int i = 0; i < count; ++i)
            touch(dir.filePath(QStringLiteral("f%1").arg(i)));
        // A user id nobody else runs as, so that this process alone reaches the limit.
        const QString user = QString::number(40000 + ::getpid() % 20000);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_SCAN_PROBE", dir.path());
        env.insert("ASAN_OPTIONS", "detect_leaks=0"); // the leak check at exit needs a thread
        child.setProcessEnvironment(env);
        child.start("prlimit", {"--nproc=1", "setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups",
                                QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(60000));
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        if (lines.first() != "threads refused")
            QSKIP(qPrintable("the process limit does not hold here: " + child.readAllStandardError()));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(lines.value(1).toInt(), count);
        QCOMPARE(lines.value(2).toInt(), count);
    }

    void undecodableName()
    {
        QTemporaryDir dir;
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        touch(dir.filePath("caf\uFFFD.txt"));
        const auto items = FileScanner::scan({url(dir.path())});
        QCOMPARE(items.size(), 2); // the two never merge
        int marked = 0;
        for (const FileItem &item : items) {
            if (item.hasUndecodablePath()) {
                ++marked;
                QCOMPARE(item.nativePath(), raw);
                QCOMPARE(item.canonicalKey(), FileItem::canonicalKeyOf(item.url()));
            }
        }
        QCOMPARE(marked, 1);
    }

    // A folder of plain-ASCII names is ordered by the collator's cheap keys, one with any
    // other name by full sort keys: both give the collation order, ties broken by bytes.
    void folderOrderWithAndWithoutCheapKeys()
    {
        QTemporaryDir dir;
        const QList<QByteArray> names{"a10", "A9", "a9", "a09", "a 1", "a-1", "a_1", "a1.TXT", "a1.txt", "007", "7",
                                      "0", "(2)", "(10)", "~x", "x\x01y", "xy", "IMG_0010 photo.jpg",
                                      "img_2 photo.jpg", QByteArray(255, '5'), QByteArray(254, '5')};
        for (const char *folder : {"ascii", "mixed"}) {
            QVERIFY(QDir(dir.path()).mkdir(folder));
            for (const QByteArray &name : names) {
                const int fd = ::open(QFile::encodeName(dir.filePath(folder)) + '/' + name, O_CREAT | O_WRONLY, 0644);
                QVERIFY(fd >= 0);
                ::close(fd);
            }
        }
        touch(dir.filePath("mixed/caf\u00e9"));
        auto namesIn = [&](const char *folder) {
            QList<QByteArray> found;
            for (const FileItem &item : FileScanner::scan({url(dir.filePath(folder))})) {
                const QByteArray name = item.nativePath().mid(item.nativePath().lastIndexOf('/') + 1);
                if (name.isValidUtf8() && !QString::fromUtf8(name).contains(u'\u00e9'))
                    found << name;
            }
            return found;
        };
        QList<QByteArray> expected = names;
        const NameCollator &collator = NameCollator::current();
        std::sort(expected.begin(), expected.end(), [&](const QByteArray &a, const QByteArray &b) {
            const QByteArray ka = collator.sortKey(QString::fromLatin1(a));
            const QByteArray kb = collator.sortKey(QString::fromLatin1(b));
            return ka != kb ? ka < kb : a < b;
        });
        QCOMPARE(namesIn("ascii"), expected);
        QCOMPARE(namesIn("mixed"), expected);
    }

    // A record's name shares its path's text until either is changed.
    void recordNamesAreTheirOwn()
    {
        QTemporaryDir dir;
        touch(dir.filePath("sub/photo \u00e9t\u00e9.jpg"));
        touch(dir.filePath("sub/plain.jpg"));
        QList<FileItem> items = FileScanner::scan({url(dir.path())});
        QCOMPARE(items.size(), 2);
        for (FileItem &item : items) {
            const QString path = item.path();
            QVERIFY(path.endsWith(u'/' + item.originalName));
            QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(item.originalName.utf16())), item.originalName); // ends where the path ends
            item.currentName += QStringLiteral(".bak");
            item.originalName.prepend(u'x');
            QCOMPARE(item.path(), path);
            QCOMPARE(item.nativePath(), path.toUtf8());
            QCOMPARE(item.url(), QUrl::fromLocalFile(path));
        }
        QCOMPARE(items[0].currentName, QStringLiteral("photo \u00e9t\u00e9.jpg.bak"));
        QCOMPARE(items[1].originalName, QStringLiteral("xplain.jpg"));
    }

    void progress_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QList<qsizetype>>("calls");
        QTest::newRow("70") << 70 << QList<qsizetype>{32, 64, 70};
        QTest::newRow("64") << 64 << QList<qsizetype>{32, 64, 64};
        QTest::newRow("none") << 0 << QList<qsizetype>{0};
    }
    void progress()
    {
        QFETCH(int, files);
        QFETCH(QList<qsizetype>, calls);
        QTemporaryDir dir;
        for (int i = 0; i < files; ++i)
            touch(dir.filePath(QStringLiteral("f%1").arg(i)));
        QList<qsizetype> seen;
        const auto items = FileScanner::scan({url(dir.path())}, {}, [&](qsizetype n) { seen << n; });
        QCOMPARE(seen, calls);
        QCOMPARE(items.size(), files);
    }

    void cancellation()
    {
        QList<qsizetype> seen;
        auto record = [&](qsizetype n) { seen << n; };
        QVERIFY(FileScanner::scan({url(m_root)}, {}, record, [] { return true; }).isEmpty());
        QCOMPARE(seen, QList<qsizetype>{0});

        // Asked before each dropped item and each entry: the fourth answer stops the
        // search inside the folder, and nothing after it is taken.
        seen.clear();
        int asked = 0;
        const auto items = FileScanner::scan({url(m_root), url(m_root + "/.hidden.txt")}, {}, record,
                                             [&] { return ++asked >= 4; });
        QCOMPARE(relative(items, m_root), (QStringList{"A.txt", "a9.txt"}));
        QCOMPARE(seen, QList<qsizetype>{2});
    }

    void bindMountOfAncestor()
    {
        QTemporaryDir dir;
        touch(dir.filePath("x.txt"));
        const QString loop = dir.filePath("sub/loop");
        QDir().mkpath(loop);
        if (!runProgram("mount", {"--bind", dir.path(), loop}))
            QSKIP("cannot bind-mount here (needs root)");
        const auto items = FileScanner::scan({url(dir.path())}, ScanOptions{true, true, false, false});
        runProgram("umount", {loop});
        QCOMPARE(relative(items, dir.path()), (QStringList{"./", "sub/", "sub/loop/", "x.txt"}));
    }
};

int main(int argc, char *argv[])
{
    // The child of largeFolderWhenNoThreadCanStart: says whether a thread can be started,
    // then scans the folder and prints the number of records, then reads their dates (by
    // several threads where it can) and prints the number of records with dates.
    if (const char *folder = std::getenv("QV_SCAN_PROBE")) {
        bool refused = false;
        try {
            std::thread([] {}).join();
        } catch (const std::system_error &) {
            refused = true;
        }
        std::printf("%s\n", refused ? "threads refused" : "threads started");
        std::fflush(stdout);
        QList<FileItem> items = FileScanner::scan({QUrl::fromLocalFile(QFile::decodeName(folder))});
        std::printf("%lld\n", static_cast<long long>(items.size()));
        RenamePreview::loadFileStatuses(items);
        std::printf("%lld\n", static_cast<long long>(std::count_if(
                                   items.cbegin(), items.cend(), [](const FileItem &i) { return bool(i.dateModified); })));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestFileScanner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filescanner.moc"
