/*
 * Checks how the words of a command line become the files and the mode that a launch starts with.
 * A real temporary folder, filled once, serves as the working directory, and the expected paths
 * are built from it. Arguments go in as raw bytes and results are compared as bytes, because a
 * file name on disk need not be valid UTF-8. Further rows check that Qt's own options drop out,
 * and that the service flag counts only in first place.
 */
#include "app/LaunchArguments.h"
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
        // Opened with the system call so that the byte E9 reaches the disk as it is. A file system
        // that refuses such a name fails the setup here, and Qt Test then runs none of the tests.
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
        // The folder's slashes are kept out of the percent encoding, since they must go on
        // separating the parts of the URI; %20 comes back as the space in "sub folder".
        QTest::newRow("file URI") << QList<QByteArray>{"file://" + QUrl::toPercentEncoding(QString::fromUtf8(root), "/") +
                                                       "/sub%20folder"}
                                  << QList<QByteArray>{root + "/sub folder"} << QList<QByteArray>{};
        QTest::newRow("other schemes are dropped")
            << QList<QByteArray>{"https://example.com/a.txt", "a.txt"} << QList<QByteArray>{root + "/a.txt"}
            << QList<QByteArray>{};
        // A missing path is reported as the user typed it, without the working directory in front,
        // and does not keep a.txt from being found.
        QTest::newRow("missing path") << QList<QByteArray>{"nothing.txt", "a.txt"}
                                      << QList<QByteArray>{root + "/a.txt"} << QList<QByteArray>{"nothing.txt"};
        QTest::newRow("missing file URI") << QList<QByteArray>{"file:///no/such/thing"} << QList<QByteArray>{}
                                          << QList<QByteArray>{"file:///no/such/thing"};
        QTest::newRow("name that is not UTF-8") << QList<QByteArray>{"caf\xE9.txt"}
                                                << QList<QByteArray>{root + "/caf\xE9.txt"} << QList<QByteArray>{};
        QTest::newRow("not UTF-8 in a file URI")
            << QList<QByteArray>{"file://" + QUrl::toPercentEncoding(QString::fromUtf8(root), "/") + "/caf%E9.txt"}
            << QList<QByteArray>{root + "/caf\xE9.txt"} << QList<QByteArray>{};
    }

    void argumentsAreSorted()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, paths);
        QFETCH(QList<QByteArray>, missing);
        const LaunchFiles files = launchFilesFromArguments(arguments, m_root);
        QList<QByteArray> found;
        for (const QUrl &url : files.urls) {
            QVERIFY(url.isLocalFile());
            found.append(NativePath::fromUrl(url));
        }
        QCOMPARE(found, paths);
        QCOMPARE(files.missing, missing);
    }

    // The launch reads its arguments before Qt has taken its own out of them.
    void qtOptionsAreNotFiles_data()
    {
        QTest::addColumn<QList<QByteArray>>("argv");
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::newRow("none") << QList<QByteArray>{"a.txt", "b.txt"} << QList<QByteArray>{"a.txt", "b.txt"};
        // An option takes the word after it along: "offscreen", "fusion" and ":1" go with theirs,
        // and only a.txt is left.
        QTest::newRow("with values")
            << QList<QByteArray>{"-platform", "offscreen", "--style", "fusion", "a.txt", "-display", ":1"}
            << QList<QByteArray>{"a.txt"};
        QTest::newRow("value after =") << QList<QByteArray>{"-stylesheet=x.qss", "--platform=xcb", "a.txt"}
                                       << QList<QByteArray>{"a.txt"};
        QTest::newRow("flags") << QList<QByteArray>{"-reverse", "a.txt", "--nograb"} << QList<QByteArray>{"a.txt"};
        // "--styles" only begins like "--style" and must not be taken for it.
        QTest::newRow("ours and unknown ones stay")
            << QList<QByteArray>{"--service", "-x.txt", "-", "--styles"}
            << QList<QByteArray>{"--service", "-x.txt", "-", "--styles"};
    }

    void qtOptionsAreNotFiles()
    {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(QList<QByteArray>, arguments);
        // The pointers must lead to writable bytes that outlive the call, so the words are copied
        // here. The program name goes in before the pointers are taken, as adding to the list
        // could move its elements.
        QList<QByteArray> storage = argv;
        storage.prepend("quorvantile");
        QList<char *> pointers;
        for (QByteArray &argument : storage)
            pointers.append(argument.data());
        QCOMPARE(argumentsAfterQt(int(pointers.size()), pointers.data()), arguments);
    }

    void serviceTakesItsFlagFirst()
    {
        const LaunchRequest service = launchRequestFromArguments({"--service", "a.txt"}, m_root);
        QVERIFY(service.service);
        QCOMPARE(service.files.urls.size(), 1);
        // In second place the flag is read as a file name, and as no such file exists it ends up
        // among the missing.
        const LaunchRequest plain = launchRequestFromArguments({"a.txt", "--service"}, m_root);
        QVERIFY(!plain.service);
        QCOMPARE(plain.files.missing, QList<QByteArray>{"--service"});
    }

    void cleanupTestCase()
    {
        // The temporary folder cannot remove a name it cannot decode.
        ::unlink((m_root + "/caf\xE9.txt").constData());
    }

    void missingFileMessage()
    {
        // The leading :: is needed because this method has the same name and hides the function
        // under test.
        QCOMPARE(::missingFileMessage("x/caf\xE9.txt"), QByteArray("quorvantile: no such file: x/caf\xE9.txt\n"));
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_launcharguments.moc"
