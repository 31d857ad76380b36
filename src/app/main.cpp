#include "ApplicationLifecycle.h"
#include "ApplicationVersion.h"
#include "ShellServices.h"
#include "ai/LocalModelServices.h"
#include "platform/PreferencesStore.h"
#include "platform/MemoryPages.h"
#include "session/RenamePreviewViewModel.h"

#include <QApplication>
#include <QLabel>

// Until the main window exists the application opens a small window that says so.
int main(int argc, char *argv[])
{
    // Lists of a hundred thousand files are built in a few hundred megabytes of small
    // records: a heap in large pages takes far fewer page faults to fill.
    MemoryPages::preferLargePagesForHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvantile"));
    QApplication::setOrganizationName(QStringLiteral("Quorvantile"));
    QApplication::setApplicationVersion(buildVersion());
    // The one session controller of the process, with the local model server's services.
    SessionEnvironment environment = SessionEnvironment::production();
    environment.ai = LocalModelServices::makeShared();
    RenamePreviewViewModel session(std::move(environment));
    connectSessionToApplication(app, session);

    QLabel label(QStringLiteral("Quorvantile\n\nThe main window is not built yet: the rename engine, "
                                "the renamer model and the headless driver (quorvantile-bench) are."));
    label.setAlignment(Qt::AlignCenter);
    label.setMargin(24);
    label.setWindowTitle(QStringLiteral("Quorvantile"));
    label.resize(520, 200);
    label.show();
    startShellServices(PreferencesStore::standard());
    return app.exec();
}
