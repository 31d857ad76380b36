/*
 * Checks how a program's raw command-line bytes become a launch request: the files to open, the
 * names not found, whether the service flag came first and whether anything was named. The slots
 * share one temporary folder that initTestCase fills before the tables are built, and paths are
 * compared as bytes because one name there is not valid UTF-8. A slot ending in _data lists rows,
 * and the slot named without that ending runs once per row.
 */
#include "app/instance/LaunchArguments.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestLaunchArguments : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_root;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
        QFile(m_dir.filePath("a.txt")).open(QIODevice::WriteOnly);
        QDir().mkdir(m_dir.filePath("sub folder"));
        // A name in Latin-1, not UTF-8: "café.txt" with é as the single byte E9.
        const QByteArray latin1 = m_root + "/caf\xE9.txt";
        // Goes through the system call because the name has to reach the disk as these exact
        // bytes, without passing through QString.
        const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    void argumentsAreSorted_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::addColumn<QList<QByteArray>>("missing");
        const QByteArray root = QFile::encodeName(m_dir.path());
        QTest::newRow("relative and absolute paths")
            << QList<QByteArray>{"a.txt", root + "/sub folder"}
            << QList<QByteArray>{root + "/a.txt", root + "/sub folder"} << QList<QByteArray>{};
        QTest::newRow("dots are resolved") << QList<QByteArray>{"./sub folder/../a.txt"}
                                           << QList<QByteArray>{root + "/a.txt"} << QList<QByteArray>{};
        // The slash is excluded from percent-encoding so that the folder's separators stay; the
        // space is written as %20 and must come back as a space.
        QTest::newRow("file URI") << QList<QByteArray>{"file://" + QUrl::toPercentEncoding(QString::fromUtf8(root), "/") +
                                                       "/sub%20folder"}
                                  << QList<QByteArray>{root + "/sub folder"} << QList<QByteArray>{};
        // A web address shows up in neither list: it is dropped without being reported as missing.
        QTest::newRow("other schemes are dropped")
            << QList<QByteArray>{"https://example.com/a.txt", "a.txt"} << QList<QByteArray>{root + "/a.txt"}
            << QList<QByteArray>{};
        QTest::newRow("missing path") << QList<QByteArray>{"nothing.txt", "a.txt"}
                                      << QList<QByteArray>{root + "/a.txt"} << QList<QByteArray>{"nothing.txt"};
        // A missing URI is reported in the spelling it was given, not as the path it decodes to.
        QTest::newRow("missing file URI") << QList<QByteArray>{"file:///no/such/thing"} << QList<QByteArray>{}
                                          << QList<QByteArray>{"file:///no/such/thing"};
        QTest::newRow("name that is not UTF-8") << QList<QByteArray>{"caf\xE9.txt"}
                                                << QList<QByteArray>{root + "/caf\xE9.txt"} << QList<QByteArray>{};
        // %E9 is a single byte that is not UTF-8 by itself. It must come out as that byte, not as
        // a replacement character.
        QTest::newRow("not UTF-8 in a file URI")
            << QList<QByteArray>{"file://" + QUrl::toPercentEncoding(QString::fromUtf8(root), "/") + "/caf%E9.txt"}
            << QList<QByteArray>{root + "/caf\xE9.txt"} << QList<QByteArray>{};
    }

    void argumentsAreSorted()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, paths);
        QFETCH(QList<QByteArray>, missing);
        // m_root is the folder that relative arguments are resolved against, so the result does
        // not depend on the test's own working directory.
        const LaunchFiles files = launchFilesFromArguments(arguments, m_root);
        QList<QByteArray> found;
        for (const QUrl &url : files.urls) {
            QVERIFY(url.isLocalFile());
            found.append(NativePath::fromUrl(url));
        }
        QCOMPARE(found, paths);
        QCOMPARE(files.missing, missing);
    }

    // Every argument names a file, whatever it starts with: "--service" first and then
    // "--" are the only words of their own. Names that Qt once took for its options
    // arrive as files, with the name after them.
    void everyNameIsAFile_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QList<QByteArray>>("paths"); // relative to the folder
        QTest::addColumn<QList<QByteArray>>("missing");
        QTest::newRow("Qt's flag") << QList<QByteArray>{"-reverse"} << false << QList<QByteArray>{"-reverse"}
                                   << QList<QByteArray>{};
        QTest::newRow("Qt's option with a value") << QList<QByteArray>{"-style", "b.txt"} << false
                                                  << QList<QByteArray>{"-style", "b.txt"} << QList<QByteArray>{};
        // The first "--" ends the program's own words and is dropped. The second is then a file
        // name like the rest, which gives three paths from four arguments.
        QTest::newRow("after --") << QList<QByteArray>{"--", "-reverse", "--", "-platform"} << false
                                  << QList<QByteArray>{"-reverse", "--", "-platform"} << QList<QByteArray>{};
        QTest::newRow("service, then --") << QList<QByteArray>{"--service", "--", "--service", "b.txt"} << true
                                          << QList<QByteArray>{"--service", "b.txt"} << QList<QByteArray>{};
        QTest::newRow("--service later is a name") << QList<QByteArray>{"b.txt", "--service"} << false
                                                   << QList<QByteArray>{"b.txt", "--service"} << QList<QByteArray>{};
        // No "-geometry" file is created below. It is reported as missing, and "b.txt" is still
        // opened instead of being swallowed as its value.
        QTest::newRow("a dash name that is not there") << QList<QByteArray>{"-geometry", "b.txt"} << false
                                                       << QList<QByteArray>{"b.txt"}
                                                       << QList<QByteArray>{"-geometry"};
    }

    void everyNameIsAFile()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(bool, service);
        QFETCH(QList<QByteArray>, paths);
        QFETCH(QList<QByteArray>, missing);
        // Kept apart from m_root because serviceTakesItsFlagFirst needs "--service" to be absent
        // there.
        const QByteArray folder = m_root + "/dashes";
        // This slot runs once per row. mkpath accepts a folder that exists, and O_CREAT without
        // O_EXCL opens the files left by earlier rows.
        QDir().mkpath(QFile::decodeName(folder));
        for (const QByteArray &name : {QByteArray("-reverse"), QByteArray("-style"), QByteArray("b.txt"),
                                       QByteArray("--"), QByteArray("-platform"), QByteArray("--service")}) {
            const int fd = ::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const LaunchRequest request = launchRequestFromArguments(arguments, folder);
        QCOMPARE(request.service, service);
        QList<QByteArray> found;
        for (const QUrl &url : request.files.urls)
            found.append(NativePath::fromUrl(url).mid(folder.size() + 1));
        QCOMPARE(found, paths);
        QCOMPARE(request.files.missing, missing);
        QVERIFY(request.namedAnything);
    }

    // The program's own arguments are all that follows its name, untouched.
    void programArgumentsAreTakenWhole()
    {
        // Owns the bytes that the pointers refer to, so it must outlive the call and stay
        // unchanged once they are taken.
        QList<QByteArray> storage{"quorvantile", "-platform", "offscreen", "-reverse", "caf\xE9.txt"};
        QList<char *> pointers;
        for (QByteArray &argument : storage)
            pointers.append(argument.data());
        // Unlike a real argv, the list has no null pointer after its last entry, so the count
        // alone marks the end. Five entries go in and the four after the program name come back.
        QCOMPARE(programArguments(int(pointers.size()), pointers.data()), storage.mid(1));
    }

    // A launch that names nothing asks for the window; one whose names gave no file asks
    // for nothing.
    void whatALaunchNamed_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<bool>("namedAnything");
        QTest::newRow("nothing") << QList<QByteArray>{} << false;
        QTest::newRow("only --") << QList<QByteArray>{"--"} << false;
        QTest::newRow("service without files") << QList<QByteArray>{"--service", "--"} << false;
        QTest::newRow("a web address") << QList<QByteArray>{"https://example.com/a.txt"} << true;
        QTest::newRow("a missing file") << QList<QByteArray>{"gone.txt"} << true;
    }

    void whatALaunchNamed()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(bool, namedAnything);
        const LaunchRequest request = launchRequestFromArguments(arguments, m_root);
        QCOMPARE(request.namedAnything, namedAnything);
        // Holds for each row, which is why namedAnything is needed: an empty file list cannot tell
        // a bare launch from one whose names led nowhere.
        QVERIFY(request.files.urls.isEmpty());
    }

    void serviceTakesItsFlagFirst()
    {
        const LaunchRequest service = launchRequestFromArguments({"--service", "a.txt"}, m_root);
        QVERIFY(service.service);
        QCOMPARE(service.files.urls.size(), 1);
        const LaunchRequest plain = launchRequestFromArguments({"a.txt", "--service"}, m_root);
        QVERIFY(!plain.service);
        QCOMPARE(plain.files.missing, QList<QByteArray>{"--service"});
    }

    // Qt Test calls this after the last test, wherever it is declared, and before the destructor
    // of m_dir clears the folder.
    void cleanupTestCase()
    {
        // The temporary folder cannot remove a name it cannot decode.
        ::unlink((m_root + "/caf\xE9.txt").constData());
    }

    void missingFileMessage()
    {
        // The leading :: selects the function under test; without it the name would mean this
        // slot, which takes no arguments. The byte E9 has to pass into the message unchanged.
        QCOMPARE(::missingFileMessage("x/caf\xE9.txt"), QByteArray("quorvantile: no such file: x/caf\xE9.txt\n"));
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_launcharguments.moc"
