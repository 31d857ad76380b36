#include "ApplicationLifecycle.h"
#include "ApplicationVersion.h"
#include "LaunchArguments.h"
#include "ShellServices.h"
#include "TestHost.h"
#include "WindowParts.h"
#include "WindowScene.h"
#include "ai/LocalModelServices.h"
#include "platform/AppIdentity.h"
#include "platform/MemoryPages.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/FileIntake.h"
#include "window/QuickLookController.h"
#include "window/QuitGuard.h"
#include "window/SymbolIcons.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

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

// Files named on the command line; each argument that names nothing is reported and
// skipped.
QList<QUrl> filesFromCommandLine(int argc, char **argv)
{
    const LaunchFiles files = launchFilesFromArguments(argumentsAfterQt(argc, argv), QFile::encodeName(QDir::currentPath()));
    for (const QByteArray &missing : files.missing) {
        const QByteArray message = missingFileMessage(missing);
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
    }
    return files.urls;
}

} // namespace

int main(int argc, char *argv[])
{
    // Lists of a hundred thousand files are built in a few hundred megabytes of small
    // records: a heap in large pages takes far fewer page faults to fill.
    MemoryPages::preferLargePagesForHeap();
    QApplication app(argc, argv);
    identifyApplication();

    // The one session controller of the process, with the local model server's services.
    SessionEnvironment environment = SessionEnvironment::production();
    environment.ai = LocalModelServices::makeShared();
    RenamePreviewViewModel session(std::move(environment));
    // The file preview follows the files that a rename or an undo moves.
    session.setMovedFilesSink(QuickLookController::movedFilesSink());
    connectSessionToApplication(app, session);
    const QList<QUrl> launchFiles = filesFromCommandLine(argc, argv);
    QuitGuard quitGuard([] { QCoreApplication::quit(); });
    WindowScene scene(session, quitGuard, isRunningTests(), applicationWindowParts());

    // The files wait in the intake until the window has registered as their receiver.
    FileIntake::shared().deliver(launchFiles);
    scene.open();
    startShellServices(PreferencesStore::standard());
    return app.exec();
}
