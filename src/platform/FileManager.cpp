#include "platform/FileManager.h"

#include "platform/PathText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QUrl>

namespace FileManager {

namespace {

bool openFolderOf(const QString &path)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {PathText::deletingLastPathComponent(path)});
}

} // namespace

bool showItems(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openFolderOf(paths.first());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    const QString first = paths.first();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [first](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            openFolderOf(first);
        finished->deleteLater();
    });
    return true;
}

} // namespace FileManager
