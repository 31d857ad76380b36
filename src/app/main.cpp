#include "ActivationToken.h"
#include "ApplicationLifecycle.h"
#include "ApplicationParts.h"
#include "ApplicationVersion.h"
#include "InstanceServer.h"
#include "LaunchArguments.h"
#include "QuitDeadline.h"
#include "RenamerCommands.h"
#include "ShellServices.h"
#include "SingleInstance.h"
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
#include "window/QuickLookController.h"
#include "window/QuitGuard.h"
#include "window/SymbolIcons.h"

#include <QApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

void identifyApplication()
{
    QApplication::setApplicationName(AppIdentity::displayName());
    QApplication::setOrganizationName(AppIdentity::displayName());
    QApplication::setApplicationDisplayName(AppIdentity::displayName());
    QApplication::setApplicationVersion(buildVersion());
    QGuiApplication::setDesktopFileName(AppIdentity::id());
    SymbolIcons::ensureIconTheme();
}

void printLine(const QByteArray &line)
{
    const QByteArray text = line.endsWith('\n') ? line : line + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

// What the launch asked for, read before Qt takes its own options out of argv. Each
// argument that names nothing is reported and skipped.
LaunchRequest readLaunchRequest(int argc, char **argv)
{
    const LaunchRequest request =
        launchRequestFromArguments(argumentsAfterQt(argc, argv), QFile::encodeName(QDir::currentPath()));
    for (const QByteArray &missing : request.files.missing)
        printLine(missingFileMessage(missing));
    return request;
}

// What later launches may ask of this instance.
InstanceHandlers instanceHandlers(WindowScene &scene, QuitGuard &quitGuard, RenamePreviewViewModel &session)
{
    InstanceHandlers handlers;
    handlers.open = [](const QList<QUrl> &urls, const QString &token) {
        useActivationToken(token);
        FileIntake::shared().deliver(urls);
    };
    handlers.activate = [&scene](const QString &token) {
        useActivationToken(token);
        scene.open();
    };
    handlers.quit = [&quitGuard] { quitGuard.requestQuit(); };
    // Tests read the list through the channel.
    if (qEnvironmentVariable("QUORVANTILE_TEST_CHANNEL") == QLatin1String("1")) {
        handlers.files = [&session] {
            QList<QUrl> urls;
            for (const FileItem &item : session.session().items)
                urls.append(item.url());
            return urls;
        };
    }
    return handlers;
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
    const bool testHost = isRunningTests();
    std::optional<SingleInstance> instance;
    if (!testHost) {
        instance.emplace(SingleInstance::standardSettings());
        const SingleInstance::Outcome outcome = instance->handOff(request.files.urls, launchActivationToken());
        if (!instance->message().isEmpty())
            printLine(AppIdentity::id().toUtf8() + ": " + instance->message().toUtf8());
        if (outcome == SingleInstance::Outcome::handedOver)
            return 0;
        if (outcome == SingleInstance::Outcome::failed)
            return 1;
    }

    QApplication app(argc, argv);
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
    if (instance && !instance->listen(server))
        printLine(AppIdentity::id().toUtf8() + ": " + instance->message().toUtf8());
    // Once the quit is decided, later launches start an instance of their own.
    QObject::connect(&quitGuard, &QuitGuard::quitDecidedChanged, &server, &InstanceServer::close);

    startShellServices(PreferencesStore::standard());
    return app.exec();
}
