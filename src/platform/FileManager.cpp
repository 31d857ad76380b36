#include "platform/FileManager.h"

#include "platform/NativePath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>

namespace FileManager {

namespace {

// Long enough for a file manager that D-Bus starts on demand; nothing waits meanwhile.
constexpr int answerTimeoutMs = 10000;

void openWithXdgOpen(const QUrl &folder)
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {folder.toString(QUrl::FullyEncoded)});
}

QUrl folderOf(const QUrl &file)
{
    QByteArray path = NativePath::fromUrl(file);
    const qsizetype slash = path.lastIndexOf('/');
    path.truncate(slash > 0 ? slash : 1);
    return NativePath::toUrl(path);
}

} // namespace

bool showItems(const QList<QUrl> &files, FolderOpener openFolder)
{
    if (files.isEmpty())
        return false;
    if (!openFolder)
        openFolder = openWithXdgOpen;
    const QUrl folder = folderOf(files.first());

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return true;
    }
    QStringList uris;
    uris.reserve(files.size());
    for (const QUrl &file : files)
        uris.append(file.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder, openFolder](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolder(folder);
        done->deleteLater();
    });
    return true;
}

bool showItems(const QStringList &paths)
{
    QList<QUrl> files;
    files.reserve(paths.size());
    for (const QString &path : paths)
        files.append(NativePath::fileUrl(path));
    return showItems(files);
}

} // namespace FileManager
