#include "app/instance/ChannelTestSupport.h"

#include "app/ApplicationVersion.h"
#include "app/instance/SingleInstance.h"
#include "platform/NativePath.h"
#include "platform/PrivateFolder.h"
#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <future>

#include <sys/stat.h>

namespace {

QByteArray jsonLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// What an instance was asked to do, in order.
struct Recorder
{
    QStringList calls;

    InstanceHandlers handlers()
    {
        InstanceHandlers handlers;
        handlers.open = [this](const QList<QUrl> &urls, const QString &token) {
            QStringList names;
            for (const QUrl &url : urls)
                names.append(QString::fromLatin1(url.toEncoded()));
            calls.append(QStringLiteral("open ") + names.join(u' ') + QStringLiteral(" token=") + token);
        };
        handlers.activate = [this](const QString &token) { calls.append(QStringLiteral("activate token=") + token); };
        handlers.quit = [this] { calls.append(QStringLiteral("quit")); };
        return handlers;
    }
};

// A private runtime folder for each test: the instance socket and its lock live there.
struct Channel
{
    QTemporaryDir dir;
    QByteArray folder = QFile::encodeName(dir.path()) + "/quorvantile";
    Recorder recorder;
    std::unique_ptr<InstanceServer> server;

    QByteArray socketPath() const { return folder + "/instance.sock"; }

    SingleInstance::Settings settings(const QString &version = buildVersion()) const
    {
        SingleInstance::Settings settings;
        settings.folder = folder;
        settings.appVersion = version;
        settings.executable = InstanceServer::executableIdentity();
        settings.replyTimeout = patientReply;
        settings.quitWait = std::chrono::milliseconds(500);
        return settings;
    }

    // The running instance: listening through the launch rule, as the application does.
    bool start(std::optional<InstanceHandlers> handlers = std::nullopt)
    {
        server = std::make_unique<InstanceServer>(handlers ? *handlers : recorder.handlers());
        SingleInstance launch(settings());
        if (offThread([&] { return launch.handOff({}, {}); }) != SingleInstance::Outcome::becomeInstance)
            return false;
        return launch.listen(*server);
    }
};

// A socket that takes connections into its queue and never accepts one, as an instance
// whose process has stopped; with `full`, its queue is filled to the brim first. Closed,
// it leaves its file behind, as a process that died.
struct WedgedListener
{
    int fd = -1;
    QList<int> queued;

    bool open(const QByteArray &path, bool full)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
            return false;
        while (full && queued.size() < 1000) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(client);
                return errno == EAGAIN;
            }
            queued.append(client);
        }
        return !full;
    }

    void close()
    {
        for (int client : std::as_const(queued))
            ::close(client);
        queued.clear();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    ~WedgedListener() { close(); }
};

// Runs a Python script as the user nobody, with the socket's path as its argument.
void startAsNobody(QProcess &process, const QString &script, const QByteArray &socketPath)
{
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3",
                                              "-c", script, QString::fromLocal8Bit(socketPath)});
}

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT

private slots:
    // A request that is refused as a whole: an error comes back and nothing is done, also
    // with the earlier parts of a list given in several lines.
    void refusedRequestsChangeNothing_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("error");
        const auto open = [](const QJsonArray &urls, bool more = false) {
            return jsonLine({{"v", 1}, {"op", "open"}, {"urls", urls}, {"more", more}});
        };
        QTest::newRow("another protocol version") << QList<QByteArray>{jsonLine({{"v", 2}, {"op", "activate"}})}
                                                  << "unsupported protocol version";
        QTest::newRow("no version") << QList<QByteArray>{jsonLine({{"op", "activate"}})} << "unsupported protocol version";
        QTest::newRow("unknown op") << QList<QByteArray>{jsonLine({{"v", 1}, {"op", "delete"}})} << "unknown request: delete";
        QTest::newRow("files without a test instance") << QList<QByteArray>{jsonLine({{"v", 1}, {"op", "files"}})}
                                                       << "unknown request: files";
        QTest::newRow("not JSON") << QList<QByteArray>{"open /etc/passwd\n"} << "not a JSON object";
        QTest::newRow("web address") << QList<QByteArray>{open({"file:///tmp/a.txt", "https://example.com/a.txt"})}
                                     << "not a file URL: https://example.com/a.txt";
        QTest::newRow("relative path") << QList<QByteArray>{open({"file:a.txt"})} << "not an absolute path: file:a.txt";
        QTest::newRow("another host") << QList<QByteArray>{open({"file://server/a.txt"})}
                                      << "not a local file: file://server/a.txt";
        QTest::newRow("decoded text") << QList<QByteArray>{open({QString::fromUtf8("file:///tmp/caf\u00e9.txt")})}
                                      << QString::fromUtf8("a URL is not percent-encoded: file:///tmp/caf\u00e9.txt");
        QTest::newRow("a URL that is not text") << QList<QByteArray>{open({1})} << "a URL is not text";
        QTest::newRow("no list") << QList<QByteArray>{jsonLine({{"v", 1}, {"op", "open"}, {"urls", "file:///a"}})}
                                 << "no list of URLs";
        QTest::newRow("the end of a list in parts is refused")
            << QList<QByteArray>{open({"file:///tmp/a.txt"}, true), open({"file:b.txt"})} << "not an absolute path: file:b.txt";
        QTest::newRow("a refused part drops the list")
            << QList<QByteArray>{open({"file:///tmp/a.txt"}, true), open({"ftp://x/b"}, true), open({})}
            << "not a file URL: ftp://x/b";
    }

    void refusedRequestsChangeNothing()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, error);
        Channel c;
        QVERIFY(c.start());
        const QStringList answers = exchange(c.socketPath(), lines);
        QVERIFY2(answers.contains(error), qPrintable(answers.join(" | ")));
        QCoreApplication::processEvents();
        if (QTest::currentDataTag() == QLatin1String("a refused part drops the list"))
            QCOMPARE(c.recorder.calls, QStringList{"open  token="}); // the empty last part alone
        else
            QCOMPARE(c.recorder.calls, QStringList{});
    }

    // A line over the limit is answered with an error, the connection closed, nothing done.
    void anOverlongLineIsRefused()
    {
        Channel c;
        QVERIFY(c.start());
        const QByteArray line = "{\"v\":1,\"op\":\"open\",\"urls\":[\"file:///" +
                                QByteArray(InstanceProtocol::maxLineBytes + 16, 'a') + "\"]}\n";
        const QStringList answers = exchange(c.socketPath(), {line, InstanceProtocol::activateLine({})});
        QCOMPARE(answers.value(0), QStringLiteral("the request is too long"));
        QCOMPARE(answers.value(1), QStringLiteral("no answer"));
        QCoreApplication::processEvents();
        QCOMPARE(c.recorder.calls, QStringList{});
    }

    // What a launch sends is acted on in order: a long list in several lines arrives as
    // one, with the launch's token; names that are not UTF-8 keep their bytes.
    void requestsAreActedOnInOrder()
    {
        Channel c;
        QVERIFY(c.start());
        QList<QUrl> urls;
        for (int i = 0; i < 30000; ++i)
            urls.append(NativePath::toUrl("/tmp/files/" + QByteArray::number(i) + " name.txt"));
        urls.append(NativePath::toUrl("/tmp/files/caf\xE9.txt"));
        const QList<QByteArray> parts = InstanceProtocol::openLines(urls, QStringLiteral("token-1"));
        QVERIFY(parts.size() > 1);
        QList<QByteArray> lines = parts;
        lines.prepend(InstanceProtocol::helloLine(QStringLiteral("0.0"), QStringLiteral("/bin/other")));
        lines.append(InstanceProtocol::activateLine(QStringLiteral("token-2")));
        lines.append(InstanceProtocol::quitLine());
        const QStringList answers = exchange(c.socketPath(), lines);
        QCOMPARE(answers, QStringList(lines.size(), QStringLiteral("ok")));
        QTRY_COMPARE(c.recorder.calls.size(), 3);
        QVERIFY(c.recorder.calls.at(0).startsWith(QStringLiteral("open file:///tmp/files/0%20name.txt ")));
        QVERIFY(c.recorder.calls.at(0).endsWith(QStringLiteral(" file:///tmp/files/caf%E9.txt token=token-1")));
        QCOMPARE(c.recorder.calls.at(0).count(u' '), 30001 + 1);
        QCOMPARE(c.recorder.calls.mid(1), (QStringList{"activate token=token-2", "quit"}));
    }

    void helloTellsWhoAnswers()
    {
        Channel c;
        QVERIFY(c.start());
        const std::optional<InstanceProtocol::Reply> reply = offThread([&c] {
            InstanceClient client(patientReply);
            client.connectTo(c.socketPath());
            return client.request(InstanceProtocol::helloLine(QStringLiteral("1"), QStringLiteral("/x")));
        });
        QVERIFY(reply && reply->ok);
        QCOMPARE(reply->fields.value("version").toString(), buildVersion());
        QCOMPARE(reply->fields.value("executable").toString(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    // A launch while an instance runs: its files go there (or the instance is asked to
    // come forward), and the socket stays the running instance's.
    void aLaunchHandsOverToTheRunningInstance()
    {
        Channel c;
        QVERIFY(c.start());
        SingleInstance launch(c.settings());
        const QList<QUrl> urls{NativePath::toUrl("/tmp/a.txt"), NativePath::toUrl("/tmp/b c.txt")};
        QCOMPARE(offThread([&] { return launch.handOff(urls, QStringLiteral("t")); }), SingleInstance::Outcome::handedOver);
        SingleInstance bare(c.settings());
        QCOMPARE(offThread([&] { return bare.handOff({}, {}); }), SingleInstance::Outcome::handedOver);
        // A launch whose names gave no file (a web address) asks for nothing.
        SingleInstance web(c.settings());
        QCOMPARE(offThread([&] { return web.handOff({}, {}, false); }), SingleInstance::Outcome::handedOver);
        QTRY_COMPARE(c.recorder.calls, (QStringList{"open file:///tmp/a.txt file:///tmp/b%20c.txt token=t", "activate token="}));
        QTest::qWait(100);
        QCOMPARE(c.recorder.calls.size(), 2);
        QVERIFY(c.server->isListening());
    }

    // The instance answers from the socket's own thread: a launch is answered while the
    // main thread is busy with something else until the launch has its answer, and its
    // files are acted on once the main thread is free again.
    void answersWhileTheMainThreadIsBusy()
    {
        Channel c;
        QVERIFY(c.start());
        const QByteArray path = c.socketPath();
        std::future<QString> answer = std::async(std::launch::async, [path] {
            InstanceClient client(patientReply);
            if (client.connectTo(path) != UnixSocketClient::Connection::connected)
                return QStringLiteral("no connection: ") + client.lastError();
            const std::optional<InstanceProtocol::Reply> reply =
                client.requestAll(InstanceProtocol::openLines({NativePath::toUrl("/tmp/a.txt")}, QStringLiteral("t")));
            return reply && reply->ok ? QStringLiteral("ok") : client.lastError();
        });
        // Busy: no event of this thread is handled until the launch has its answer, so the
        // answer cannot have needed this thread (were it needed, the launch would give up
        // waiting and say so).
        QCOMPARE(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        QCOMPARE(answer.get(), QStringLiteral("ok"));
        QCOMPARE(c.recorder.calls, QStringList{});
        QTRY_COMPARE(c.recorder.calls, QStringList{"open file:///tmp/a.txt token=t"});
    }

    // An instance that takes no connection does not hold a launch up: whether it stays
    // silent or its queue is full, the launch runs apart in time, says why, and takes
    // the socket over once that instance has gone.
    void aWedgedInstanceIsLeftInTime_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("silent") << false;
        QTest::newRow("its queue is full") << true;
    }

    void aWedgedInstanceIsLeftInTime()
    {
        QFETCH(bool, full);
        Channel c;
        QVERIFY(PrivateFolder::ensure(c.folder).isEmpty());
        WedgedListener wedged;
        QVERIFY(wedged.open(c.socketPath(), full));
        SingleInstance::Settings settings = c.settings();
        settings.replyTimeout = std::chrono::milliseconds(300);
        settings.takeOverInterval = std::chrono::milliseconds(50);
        // A launch that asked for nothing (a web address) just ends.
        SingleInstance quiet(settings);
        QCOMPARE(offThread([&] { return quiet.handOff({}, {}, false); }), SingleInstance::Outcome::handedOver);
        SingleInstance launch(settings);
        QCOMPARE(offThread([&] { return launch.handOff({NativePath::toUrl("/tmp/a.txt")}, {}); }),
                 SingleInstance::Outcome::runApart);
        QCOMPARE(launch.message(), QStringLiteral("the running instance does not answer"));

        InstanceServer server(c.recorder.handlers());
        QVERIFY(launch.listen(server));
        QVERIFY(launch.isWaitingToTakeOver());
        QTest::qWait(300);
        QVERIFY(!server.isListening());
        wedged.close();
        QTRY_VERIFY(server.isListening());
        QVERIFY(!launch.isWaitingToTakeOver());
        QCOMPARE(exchange(c.socketPath(), {InstanceProtocol::activateLine({})}), QStringList{"ok"});
        QTRY_COMPARE(c.recorder.calls, QStringList{"activate token="});
    }

    // Listening never takes a live instance's name; a stale socket is cleared by a launch
    // that found nobody answering, and that launch becomes the instance.
    void aLiveSocketIsNeverTaken()
    {
        Channel c;
        QVERIFY(c.start());
        Recorder second;
        InstanceServer other(second.handlers());
        QString error;
        QVERIFY(!other.listen(QString::fromLocal8Bit(c.socketPath()), &error));
        QCOMPARE(exchange(c.socketPath(), {InstanceProtocol::activateLine({})}), QStringList{"ok"});
        QTRY_COMPARE(c.recorder.calls, QStringList{"activate token="});
    }

    void aStaleSocketIsCleared()
    {
        Channel c;
        QVERIFY(PrivateFolder::ensure(c.folder).isEmpty());
        QVERIFY(makeStaleSocket(c.socketPath()));
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(c.socketPath())));
        SingleInstance launch(c.settings());
        QCOMPARE(offThread([&] { return launch.handOff({}, {}); }), SingleInstance::Outcome::becomeInstance);
        c.server = std::make_unique<InstanceServer>(c.recorder.handlers());
        QVERIFY(launch.listen(*c.server));
        QCOMPARE(exchange(c.socketPath(), {InstanceProtocol::activateLine({})}), QStringList{"ok"});
    }

    // An instance of another version or program is asked to quit; once it has gone the
    // launch takes over, and when it stays the files go to it after all.
    void anotherVersionMakesWay_data()
    {
        QTest::addColumn<bool>("goes");
        QTest::newRow("it quits") << true;
        QTest::newRow("it stays") << false;
    }

    void anotherVersionMakesWay()
    {
        QFETCH(bool, goes);
        Channel c;
        // The old instance's quit: it stops listening as it ends, or its user keeps it.
        InstanceHandlers handlers = c.recorder.handlers();
        handlers.quit = [&c, goes] {
            c.recorder.calls.append(QStringLiteral("quit"));
            if (goes)
                c.server->close();
        };
        QVERIFY(c.start(handlers));

        SingleInstance::Settings settings = c.settings(QStringLiteral("99.0"));
        // The old instance goes on its own main thread's time: the launch waits for it as
        // long as a launch would. One that stays is waited for only briefly.
        settings.quitWait = goes ? std::chrono::milliseconds(30000) : std::chrono::milliseconds(500);
        SingleInstance launch(settings);
        const SingleInstance::Outcome outcome =
            offThread([&] { return launch.handOff({NativePath::toUrl("/tmp/a.txt")}, {}); });
        if (goes) {
            QCOMPARE(outcome, SingleInstance::Outcome::becomeInstance);
            QCOMPARE(c.recorder.calls, QStringList{"quit"});
            Recorder newer;
            InstanceServer taking(newer.handlers());
            QVERIFY(launch.listen(taking));
        } else {
            QCOMPARE(outcome, SingleInstance::Outcome::handedOver);
            QTRY_COMPARE(c.recorder.calls, (QStringList{"quit", "open file:///tmp/a.txt token="}));
        }
    }

    // Only this user's processes are served, and a launch talks only to this user's
    // instance: here the folder and socket are opened to everyone, so only the peer
    // check stands in the way.
    void otherUsersAreNotServed()
    {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user");
        Channel c;
        QVERIFY(c.start());
        QVERIFY(::chmod(c.dir.path().toLocal8Bit().constData(), 0777) == 0);
        QVERIFY(::chmod(c.folder.constData(), 0777) == 0);
        QVERIFY(::chmod(c.socketPath().constData(), 0777) == 0);
        const QString client = QStringLiteral(
            "import socket,sys\n"
            "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])\n"
            "try:\n"
            "  s.sendall(b'{\"v\":1,\"op\":\"activate\"}\\n'); print('answer:', s.recv(100) or 'none')\n"
            "except ConnectionError: print('answer: none')\n");
        QProcess nobody;
        startAsNobody(nobody, client, c.socketPath());
        QVERIFY(nobody.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(nobody.state() == QProcess::NotRunning, 20000);
        QCOMPARE(nobody.readAllStandardOutput().trimmed() + nobody.readAllStandardError(), QByteArray("answer: none"));
        QCoreApplication::processEvents();
        QCOMPARE(c.recorder.calls, QStringList{});

        // The other way round: a socket of another user is not talked to.
        QTemporaryDir shared;
        QVERIFY(::chmod(shared.path().toLocal8Bit().constData(), 0777) == 0);
        const QByteArray path = QFile::encodeName(shared.path()) + "/instance.sock";
        const QString server = QStringLiteral(
            "import socket,sys,os\n"
            "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); os.chmod(sys.argv[1],0o777); s.listen(1)\n"
            "print('ready', flush=True)\n"
            "c,_=s.accept(); c.settimeout(5)\n"
            "try: print('got', c.recv(100))\n"
            "except Exception: print('got nothing')\n");
        QProcess stranger;
        startAsNobody(stranger, server, path);
        QVERIFY(stranger.waitForReadyRead(20000));
        InstanceClient talker;
        QCOMPARE(talker.connectTo(path), UnixSocketClient::Connection::failed);
        QCOMPARE(talker.lastError(), QStringLiteral("the instance socket belongs to another user"));
        QVERIFY(stranger.waitForFinished(20000));
        QVERIFY(stranger.readAllStandardOutput().contains("got b''"));
    }

    // The folder of the socket: made private, or refused when someone else could have
    // planted it.
    void theFolderIsPrivate()
    {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        const QByteArray fresh = root + "/fresh";
        QVERIFY(PrivateFolder::ensure(fresh).isEmpty());
        struct stat info;
        QVERIFY(::stat(fresh.constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));

        const QByteArray open = root + "/open";
        QVERIFY(::mkdir(open.constData(), 0777) == 0 && ::chmod(open.constData(), 0777) == 0);
        QVERIFY(PrivateFolder::ensure(open).isEmpty());
        QVERIFY(::stat(open.constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));

        const QByteArray link = root + "/link";
        QVERIFY(::symlink(fresh.constData(), link.constData()) == 0);
        QCOMPARE(PrivateFolder::ensure(link), QStringLiteral("not a folder"));

        if (::getuid() == 0) {
            const QByteArray foreign = root + "/foreign";
            QVERIFY(::mkdir(foreign.constData(), 0700) == 0 && ::chown(foreign.constData(), 65534, 65534) == 0);
            QCOMPARE(PrivateFolder::ensure(foreign), QStringLiteral("owned by another user"));
            // A launch then runs on its own instead of using the folder.
            SingleInstance::Settings settings;
            settings.folder = foreign;
            SingleInstance launch(settings);
            QCOMPARE(launch.handOff({}, {}), SingleInstance::Outcome::becomeInstance);
            Recorder recorder;
            InstanceServer server(recorder.handlers());
            QVERIFY(!launch.listen(server));
        }
    }
};

QTEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
