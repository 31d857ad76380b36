// The headless driver on real folders: it must behave as the application does.
#include "support/RunProgram.h"
#include "support/TestVolume.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs the driver to its end; its standard output.
QString runDriver(const QStringList &arguments, QProcess::ExitStatus *status = nullptr)
{
    QProcess driver;
    driver.start(QStringLiteral(QV_BENCH_DRIVER), arguments);
    if (!driver.waitForFinished(60000))
        return QStringLiteral("<timed out>");
    if (status)
        *status = driver.exitStatus();
    return QString::fromUtf8(driver.readAllStandardOutput());
}

bool writeText(const QString &path, const QString &text)
{
    return writeFile(path, text.toUtf8());
}

// True once a name in the folder holds " (renaming ": the batch is half way.
bool holdsTemporaryName(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strstr(entry->d_name, " (renaming ")) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

class TestDriver : public QObject
{
    Q_OBJECT

private slots:
    // A polite stop in the middle of a batch lets it finish: every swap done, nothing left
    // under a temporary name, the result printed; then the process ends by that signal.
    void politeStopLetsTheBatchFinish_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void politeStopLetsTheBatchFinish()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkdir(folder));
        constexpr int swaps = 1000;
        QString pairs;
        for (int i = 0; i < swaps; ++i) {
            const QString a = folder + QStringLiteral("/a%1").arg(i);
            const QString b = folder + QStringLiteral("/b%1").arg(i);
            QVERIFY(writeText(a, QStringLiteral("a%1").arg(i)) && writeText(b, QStringLiteral("b%1").arg(i)));
            pairs += a + u'\t' + b + u'\n' + b + u'\t' + a + u'\n';
        }
        QVERIFY(writeText(dir.filePath(QStringLiteral("pairs")), pairs));

        QProcess driver;
        driver.start(QStringLiteral(QV_BENCH_DRIVER), {QStringLiteral("batch"), dir.filePath(QStringLiteral("pairs"))});
        QVERIFY(driver.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!holdsTemporaryName(folder) && driver.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::usleep(200);
        QVERIFY2(driver.state() == QProcess::Running, "the batch ended before the stop could be sent");
        ::kill(pid_t(driver.processId()), signal);
        QVERIFY(driver.waitForFinished(60000));

        QCOMPARE(driver.exitStatus(), QProcess::CrashExit); // ended by the signal, once done
        QVERIFY2(driver.readAllStandardOutput().contains("renamed 2000, failed 0"), "no result printed");
        QVERIFY(!holdsTemporaryName(folder));
        for (int i = 0; i < swaps; i += 199) {
            QCOMPARE(readFile(folder + QStringLiteral("/a%1").arg(i)), QStringLiteral("b%1").arg(i).toUtf8());
            QCOMPARE(readFile(folder + QStringLiteral("/b%1").arg(i)), QStringLiteral("a%1").arg(i).toUtf8());
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2 * swaps);
    }

    // Undo counts the files it restored, not the moves it made (a swap makes four).
    void undoCountsFiles()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
        QVERIFY(writeText(a, "a") && writeText(b, "b") && writeText(c, "c"));
        QVERIFY(writeText(dir.filePath("pairs"), a + '\t' + b + '\n' + b + '\t' + a + '\n' + c + '\t' + dir.filePath("d") + '\n'));
        const QString out = runDriver({QStringLiteral("batch"), dir.filePath("pairs"), QStringLiteral("--undo")});
        QVERIFY2(out.contains(QStringLiteral("renamed 3, failed 0")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("undo: restored 3, failed 0")), qPrintable(out));
        QCOMPARE(readFile(a), QByteArray("a"));
        QCOMPARE(readFile(c), QByteArray("c"));
    }

    // Paths are standardized before they are compared: no spurious number, no "another folder".
    void pathsAreStandardized()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkdir(folder));
        const QList<std::pair<QString, QString>> pairs{
            {"/x1", "//y1"},          // doubled slash in the destination
            {"/x2", "/./y2"},         // a dot
            {"//x3", "/y3"},          // doubled slash in the source
            {"/x4", "/../files/y4"}}; // a step up and back
        QString list;
        for (const auto &[from, to] : pairs) {
            QVERIFY(writeText(folder + QStringLiteral("/x") + from.back(), "x"));
            list += folder + from + u'\t' + folder + to + u'\n';
        }
        QVERIFY(writeText(dir.filePath("pairs"), list));
        const QString out = runDriver({QStringLiteral("batch"), dir.filePath("pairs")});
        QVERIFY2(out.startsWith(QStringLiteral("renamed 4, failed 0")), qPrintable(out));
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"y1", "y2", "y3", "y4"}));
    }

    // preview --print keeps one row a line of three columns whatever the names hold.
    void printedNamesAreEscaped()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkdir(folder));
        for (const char *name : {"tab\there", "line\nfeed", "back\\slash", "plain"})
            QVERIFY(writeText(folder + u'/' + QString::fromUtf8(name), "x"));
        QVERIFY(writeText(dir.filePath("list.txt"), "nothing\tmatches\n"));
        const QString out = runDriver({QStringLiteral("preview"), folder, QStringLiteral("--list"), dir.filePath("list.txt"),
                                       QStringLiteral("--print")});
        QStringList rows = out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!rows.isEmpty() && rows.takeLast().startsWith(QStringLiteral("rows 4 in ")), qPrintable(out));
        rows.sort();
        QCOMPARE(rows, (QStringList{"back\\\\slash\tback\\\\slash\t", "line\\nfeed\tline\\nfeed\t", "plain\tplain\t",
                                    "tab\\there\ttab\\there\t"}));
    }

    // FAILED lines escape their fields as --print does: a name holding a line feed, a tab,
    // a carriage return or a backslash keeps the line whole with its three fields. (The
    // folder is immutable, so that every move fails.)
    void failedLinesAreEscaped_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("rename") << "rename";
        QTest::newRow("batch") << "batch";
    }
    void failedLinesAreEscaped()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkdir(folder));
        // The batch's list holds one path a line and a tab between the two: no such names there.
        const QStringList names = command == QLatin1String("rename")
                                      ? QStringList{"tab\tthere", "lane\nfeed", "back\\slash"}
                                      : QStringList{"carriage\rreturn", "back\\slash"};
        QString pairs;
        for (const QString &name : names) {
            QVERIFY(writeText(folder + u'/' + name, "x"));
            pairs += folder + u'/' + name + u'\t' + folder + u'/' + name + QStringLiteral(" new\n");
        }
        QVERIFY(writeText(dir.filePath("pairs"), pairs));
        const QByteArray renamer =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array><dict><key>Name</key>"
            "<string>r</string><key>UUID</key><string>U</string><key>Actions</key><array><dict><key>Type</key>"
            "<integer>1</integer><key>Find</key><string>a</string><key>Replace</key><string>A</string></dict>"
            "</array></dict></array></plist>";
        QVERIFY(writeFile(dir.filePath("renamer.plist"), renamer));
        if (!runProgram("chattr", {"+i", folder}))
            QSKIP("chattr +i is not available on this file system");
        const QString out =
            command == QLatin1String("rename")
                ? runDriver({command, folder, QStringLiteral("--renamer"), dir.filePath("renamer.plist")})
                : runDriver({command, dir.filePath("pairs")});
        runProgram("chattr", {"-i", folder});

        QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.takeLast().startsWith(QStringLiteral("renamed 0, failed %1").arg(names.size())),
                 qPrintable(out));
        QCOMPARE(lines.size(), names.size());
        QStringList escapedNames;
        for (QString name : names)
            escapedNames.append(name.replace(u'\\', QStringLiteral("\\\\"))
                                    .replace(u'\t', QStringLiteral("\\t"))
                                    .replace(u'\n', QStringLiteral("\\n"))
                                    .replace(u'\r', QStringLiteral("\\r")));
        for (const QString &line : std::as_const(lines)) {
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields.at(0), QStringLiteral("FAILED"));
            const QString name = fields.at(1).mid(folder.size() + 1);
            QVERIFY2(escapedNames.contains(name), qPrintable(line));
            QVERIFY2(fields.at(2).contains(u'\u201c' + name + u'\u201d'), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestDriver)
#include "tst_driver.moc"
