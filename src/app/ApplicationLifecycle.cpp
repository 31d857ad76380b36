#include "ApplicationLifecycle.h"

#include "platform/UnixSignals.h"
#include "session/RenamePreviewViewModel.h"

#include <QApplication>
#include <QPointer>

#include <csignal>

void connectSessionToApplication(QApplication &app, RenamePreviewViewModel &controller)
{
    static bool connected = false;
    Q_ASSERT(!connected);
    if (connected)
        return;
    connected = true;

    QPointer<RenamePreviewViewModel> session(&controller);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller,
                     &RenamePreviewViewModel::flushPendingPersist);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &controller, [session](Qt::ApplicationState state) {
        if (session && state != Qt::ApplicationActive)
            session->flushPendingPersist();
    });

    UnixSignals *signals_ = UnixSignals::install({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(signals_, &UnixSignals::received, &app, [session] {
        static bool quitting = false;
        if (!session) {
            QCoreApplication::quit();
            return;
        }
        session->flushPendingPersist();
        if (quitting)
            return;
        quitting = true;
        // Files half-way through a batch would be left under temporary names: wait.
        session->whenFilesStopMoving([] { QCoreApplication::quit(); });
    });
}
