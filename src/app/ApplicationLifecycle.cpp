#include "ApplicationLifecycle.h"

#include "platform/AppIdentity.h"
#include "platform/UnixSignals.h"
#include "session/RenamePreviewViewModel.h"
#include "window/QuitGuard.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSessionManager>

#include <csignal>
#include <cstdio>

void connectSessionToApplication(QApplication &app, RenamePreviewViewModel &controller)
{
    static bool connected = false;
    Q_ASSERT(!connected);
    if (connected)
        return;
    connected = true;

    QPointer<RenamePreviewViewModel> session(&controller);
    // The last save; renamers that still cannot be saved (a quit asked by a signal, with
    // nobody to ask) are at least reported where the launch can see it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller, [session] {
        if (!session)
            return;
        if (const std::optional<QString> unsaved = session->saveRenamersBeforeQuit()) {
            const QByteArray line = AppIdentity::id().toUtf8() + ": your renamers could not be saved: "
                                    + unsaved->toUtf8() + '\n';
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        }
    });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &controller, [session](Qt::ApplicationState state) {
        if (session && state != Qt::ApplicationActive)
            session->flushPendingPersist();
    });
}

void connectQuitRequests(QuitGuard &guard, RenamePreviewViewModel *controller)
{
    QPointer<QuitGuard> quitGuard(&guard);
    QPointer<RenamePreviewViewModel> session(controller);
    UnixSignals *signals_ = UnixSignals::install({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(signals_, &UnixSignals::received, &guard, [quitGuard, session] {
        if (session)
            session->flushPendingPersist();
        if (quitGuard)
            quitGuard->requestQuitUnattended();
    });

#if QT_CONFIG(sessionmanager)
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Direct: the session manager waits for the answer inside this call.
        QObject::connect(
            app, &QGuiApplication::commitDataRequest, &guard,
            [quitGuard, session](QSessionManager &manager) {
                if (session)
                    session->flushPendingPersist();
                if (quitGuard)
                    handleSessionEnd(*quitGuard, {[&manager] { return manager.allowsInteraction(); },
                                                  [&manager] { manager.cancel(); }});
            },
            Qt::DirectConnection);
        // Restarted at the next login as a plain launch. Qt's own restart command adds
        // "-session" and "-name" with their values, which this program, reading every
        // argument as a file, would report as missing files.
        QObject::connect(
            app, &QGuiApplication::saveStateRequest, &guard,
            [](QSessionManager &manager) { manager.setRestartCommand({QCoreApplication::applicationFilePath()}); },
            Qt::DirectConnection);
    }
#endif
}

void handleSessionEnd(QuitGuard &guard, const SessionEnd &end)
{
    // With nothing moving the session may end: its last step closes the window, which
    // quits through the guard as any close does.
    if (!guard.wouldWait() || guard.isWaitingForBatch())
        return;
    if (!end.allowsInteraction || !end.allowsInteraction()) {
        guard.requestQuitUnattended();
        return;
    }
    QEventLoop loop;
    bool quitWhenDone = false;
    const QMetaObject::Connection answered = QObject::connect(&guard, &QuitGuard::boxAnswered, &loop, [&](bool quit) {
        quitWhenDone = quit;
        loop.quit();
    });
    guard.requestQuit();
    if (guard.box())
        loop.exec();
    else
        quitWhenDone = true; // the batch ended meanwhile: the guard decided at once
    QObject::disconnect(answered);
    if (!quitWhenDone && end.cancel)
        end.cancel();
}
