/*
 * Asks the desktop's file manager over the session bus to show files, and falls back to opening a
 * folder when there is no bus or the call fails. Paths given as text are turned into URLs first
 * and take the same route. The answer and the end of the fallback process arrive as signals, so a
 * running event loop is needed. `failed` goes only to the fallback: an error on the bus alone does
 * not run it.
 */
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

void openWithXdgOpen(const QUrl &folder, const Failure &failed)
{
    // Not detached: its exit status tells whether anything opened. xdg-open returns once
    // the desktop's opener has the folder, or stays while the program it started runs; the
    // process is left to end by itself, never killed, so that program stays open.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({folder.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A program that cannot start emits this signal but never `finished`, so it is reported and
    // cleaned up here. Other errors are left alone: a crash also emits `finished`, and handling
    // both would call `failed` twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (failed)
            failed();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed();
                         process->deleteLater();
                     });
    // Started after both connections, because a failed start may be signalled from within start().
    process->start();
}

QUrl folderOf(const QUrl &file)
{
    QByteArray path = NativePath::fromUrl(file);
    const qsizetype slash = path.lastIndexOf('/');
    // Expects an absolute path. "/home/a.txt" has its last slash at 5 and becomes "/home";
    // "/a.txt" has it at 0, so one byte is kept and the root "/" remains.
    path.truncate(slash > 0 ? slash : 1);
    return NativePath::toUrl(path);
}

} // namespace

// False only for an empty list. True means that a request was started, not that anything was
// shown.
bool showItems(const QList<QUrl> &files, FolderOpener openFolder, Failure failed)
{
    if (files.isEmpty())
        return false;
    if (!openFolder)
        openFolder = openWithXdgOpen;
    // The fallback opens this one folder, even when the files lie in several.
    const QUrl folder = folderOf(files.first());

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder, failed);
        return true;
    }
    QStringList uris;
    uris.reserve(files.size());
    for (const QUrl &file : files)
        uris.append(file.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The second argument of ShowItems is a startup identifier; it is left empty.
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [folder, openFolder, failed](QDBusPendingCallWatcher *done) {
                         // A missing service and an answer later than answerTimeoutMs both count
                         // as errors. The lambda holds copies of what it needs, since showItems
                         // has returned by then.
                         if (done->isError())
                             openFolder(folder, failed);
                         done->deleteLater();
                     });
    return true;
}

bool showItems(const QStringList &paths, Failure failed)
{
    QList<QUrl> files;
    files.reserve(paths.size());
    for (const QString &path : paths)
        files.append(NativePath::fileUrl(path));
    // The empty opener selects xdg-open.
    return showItems(files, {}, std::move(failed));
}

} // namespace FileManager
