#include "app/instance/ActivationToken.h"
#include "ApplicationIdentity.h"
#include "ApplicationLifecycle.h"
#include "ApplicationParts.h"
#include "app/instance/HandOffNotice.h"
#include "app/instance/InstanceProtocol.h"
#include "app/instance/InstanceServer.h"
#include "app/instance/LaunchArguments.h"
#include "QuitDeadline.h"
#include "RenamerCommands.h"
#include "ShellServices.h"
#include "app/instance/SingleInstance.h"
#include "TestHost.h"
#include "WindowParts.h"
#include "WindowScene.h"
#include "ai/LocalModelServices.h"
#include "platform/AppIdentity.h"
#include "platform/MemoryPages.h"
#include "platform/PreferenceNotifier.h"
#include "platform/PreferencesStore.h"
#include "platform/UnixSignals.h"
#include "session/RenamePreviewViewModel.h"
#include "window/FileIntake.h"
#include "window/preview/QuickLookController.h"
#include "window/QuitGuard.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// The program is started by a test that talks to it (QUORVANTILE_TEST_CHANNEL=1).
bool testChannel()
{
    return qEnvironmentVariable("QUORVANTILE_TEST_CHANNEL") == QLatin1String("1");
}

void printLine(const QByteArray &line)
{
    const QByteArray text = line.endsWith('\n') ? line : line + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

// What the launch asked for. Each argument that names nothing is reported and skipped.
LaunchRequest readLaunchRequest(int argc, char **argv)
{
    const LaunchRequest request =
        launchRequestFromArguments(programArguments(argc, argv), QFile::encodeName(QDir::currentPath()));
    for (const QByteArray &missing : request.files.missing)
        printLine(missingFileMessage(missing));
    return request;
}

// What later launches may ask of this instance.
InstanceHandlers instanceHandlers(WindowScene &scene, QuitGuard &quitGuard, RenamePreviewViewModel &session)
{
    InstanceHandlers handlers;
    handlers.open = [](const QList<QUrl> &urls, const QString &token) {
        // Paths that name nothing (a file removed since the launch looked) are refused as
        // on the command line. The disk is asked off the window's thread, by one thread,
        // so that hand-overs keep their order.
        static QThreadPool *checks = [] {
            auto *pool = new QThreadPool(qApp);
            pool->setMaxThreadCount(1);
            return pool;
        }();
        checks->start([urls, token] {
            const LaunchFiles files = existingFiles(urls);
            QMetaObject::invokeMethod(
                qApp,
                [files, token] {
                    for (const QByteArray &missing : files.missing)
                        printLine(missingFileMessage(missing));
                    useActivationToken(token);
                    FileIntake::shared().deliver(files.urls);
                },
                Qt::QueuedConnection);
        });
    };
    auto activations = std::make_shared<int>(0);
    handlers.activate = [&scene, activations](const QString &token) {
        ++*activations;
        useActivationToken(token);
        scene.open();
    };
    handlers.quit = [&quitGuard] { quitGuard.requestQuit(); };
    // Tests read the list, the layout, how often the window was asked to come forward and
    // the names of the renamers through the channel.
    if (testChannel()) {
        handlers.testState = [&session, activations] {
            QList<QUrl> urls;
            for (const FileItem &item : session.session().items)
                urls.append(item.url());
            QJsonArray renamers;
            for (const RenameSequence &renamer : session.renamers())
                renamers.append(renamer.name);
            return QJsonObject{{QStringLiteral("urls"), InstanceProtocol::encodedUrls(urls)},
                               {QStringLiteral("rightToLeft"), QGuiApplication::isRightToLeft()},
                               {QStringLiteral("activations"), *activations},
                               {QStringLiteral("renamers"), renamers}};
        };
    }
    return handlers;
}

// Tests that start the program do what a user would through its standard input, a command
// a line: "new-renamer NAME" makes a renamer, as New Renamer in the sidebar does. An
// instance that runs apart has no channel, and this reaches it all the same.
void readTestCommands(RenamePreviewViewModel &session)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &session);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &session, [input, pending, &session] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(chunk, got);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QString line = QString::fromUtf8(pending->left(end));
            pending->remove(0, end + 1);
            if (line.startsWith(QLatin1String("new-renamer ")))
                session.newRenamer(line.mid(12));
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Lists of a hundred thousand files are built in a few hundred megabytes of small
    // records: a heap in large pages takes far fewer page faults to fill.
    MemoryPages::preferLargePagesForHeap();
    // A request to end that comes while the application starts waits for its handler
    // (connectQuitRequests) instead of cutting the start short.
    UnixSignals::holdBack({SIGTERM, SIGINT, SIGHUP});
    const LaunchRequest request = readLaunchRequest(argc, argv);
    if (request.service && request.files.urls.isEmpty()) {
        printLine(noFilesSelectedMessage);
        return 1;
    }

    // One instance per user: a launch while one runs hands its files over and ends here,
    // before it has built anything. A test host runs apart and never takes the socket.
    // A launch whose running instance did not take its files keeps them: it opens a
    // window of its own with them and tells its user why.
    const bool testHost = isRunningTests();
    std::optional<SingleInstance> instance;
    bool ranApart = false;
    if (!testHost) {
        instance.emplace(SingleInstance::standardSettings());
        // A launch that named only what is no file (a web address) asks for nothing.
        const SingleInstance::Outcome outcome =
            instance->handOff(request.files.urls, launchActivationToken(), !request.namedAnything);
        if (!instance->message().isEmpty())
            printLine(AppIdentity::id().toUtf8() + ": " + instance->message().toUtf8());
        if (outcome == SingleInstance::Outcome::handedOver)
            return 0;
        ranApart = outcome == SingleInstance::Outcome::runApart;
    }

    // Qt is given the program's name alone: every other argument is a file of ours, and
    // none may be read as an option of Qt ("-reverse", "-style b.txt").
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    identifyApplication();

    // The one session controller of the process, with the local model server's services.
    SessionEnvironment environment = SessionEnvironment::production();
    environment.ai = LocalModelServices::makeShared();
    RenamePreviewViewModel session(std::move(environment));
    // The file preview follows the files that a rename or an undo moves.
    session.setMovedFilesSink(QuickLookController::movedFilesSink());
    connectSessionToApplication(app, session);
    // Once the quit is decided nothing moves files any more: whatever a document or a
    // library still does then, the process ends within a few seconds.
    QuitGuard quitGuard([] {
        QuitDeadline::arm();
        QCoreApplication::quit();
    });
    WindowScene scene(session, quitGuard, testHost, applicationWindowParts());
    connectQuitRequests(quitGuard, testHost ? nullptr : &session);

    RenamerCommands commands(session, quitGuard.quitAction(),
                             session.store() ? PreferenceNotifier::of(session.store()) : nullptr,
                             applicationMenuBarParts(scene));
    scene.window()->setMenuBar(commands.menuBar());

    // The files wait in the intake until the window has registered as their receiver.
    FileIntake::shared().deliver(request.files.urls);
    scene.open();

    InstanceServer server(instanceHandlers(scene, quitGuard, session));
    if (testChannel())
        readTestCommands(session);
    if (instance && !instance->listen(server))
        printLine(AppIdentity::id().toUtf8() + ": " + instance->message().toUtf8());
    if (ranApart)
        HandOffNotice::show(HandOffNotice::text(request.files.urls.size(), instance->message()), scene.window());
    // Once the quit is decided, later launches start an instance of their own.
    QObject::connect(&quitGuard, &QuitGuard::quitDecidedChanged, &server, [&server, &instance] {
        if (instance)
            instance->stopWaiting();
        server.close();
    });

    startShellServices(PreferencesStore::standard());
    return app.exec();
}
