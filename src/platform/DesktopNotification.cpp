#include "platform/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>
#include <QVariantMap>

namespace DesktopNotification {

namespace {

// Services that read the body as markup take these three as markup; the others show the
// text as it is, and these three are rare in it.
QString escapedBody(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

} // namespace

void show(const Notice &notice, std::function<void(bool shown)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Answered on a later turn, as with a bus.
        QTimer::singleShot(0, [done] {
            if (done)
                done(false);
        });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!notice.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notice.desktopEntry);
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
    // a new notice, no actions, and the service's own time on screen.
    call << notice.appName << uint(0) << notice.iconName << notice.summary << escapedBody(notice.body)
         << QStringList() << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher *answered) {
        if (done)
            done(!answered->isError());
        answered->deleteLater();
    });
}

} // namespace DesktopNotification
