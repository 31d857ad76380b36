#include "platform/FolderLockHolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QMutex>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small file of /proc, whole (they are read in one go and never large).
QByteArray readProcFile(const QByteArray &path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(64 * 1024);
}

QByteArray readLink(const QByteArray &path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length <= 0 || length >= ssize_t(sizeof target))
        return {};
    return QByteArray(target, length);
}

// The numbers of the entries of a /proc folder that are numbers (processes, open files).
QList<qint64> numberedEntries(const QByteArray &folder)
{
    QList<qint64> numbers;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return numbers;
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long long number = std::strtoll(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && number >= 0)
            numbers.append(number);
    }
    ::closedir(dir);
    return numbers;
}

// Whether one of the open files of `pid` is the folder at `canonical` and holds a flock()
// lock on it: the fdinfo of an open file lists the locks that file holds.
bool holdsLock(qint64 pid, const QByteArray &canonical)
{
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    for (const qint64 fd : numberedEntries(process + "/fd")) {
        const QByteArray number = QByteArray::number(fd);
        if (readLink(process + "/fd/" + number) != canonical)
            continue;
        const QByteArray info = readProcFile(process + "/fdinfo/" + number);
        for (const QByteArray &line : info.split('\n')) {
            if (line.startsWith("lock:") && line.contains(" FLOCK "))
                return true;
        }
    }
    return false;
}

// The processes that /proc/locks names as having taken a flock() lock on the inode.
QList<qint64> lockTakers(ino_t inode)
{
    QList<qint64> pids;
    for (const QByteArray &line : readProcFile("/proc/locks").split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "1: FLOCK ADVISORY WRITE 1234 fe:00:5678 0 EOF"; a waiter has "->" after the number.
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> device = fields.at(5).split(':');
        bool ok = false;
        if (device.size() != 3 || device.at(2).toULongLong(&ok) != quint64(inode) || !ok)
            continue;
        const qint64 pid = fields.at(4).toLongLong(&ok);
        if (ok && pid > 0 && !pids.contains(pid))
            pids.append(pid);
    }
    return pids;
}

QString programOf(qint64 pid)
{
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    QByteArray program = readLink(process + "/exe");
    if (program.endsWith(" (deleted)")) // replaced by an update while it runs
        program.chop(10);
    if (!program.isEmpty())
        return QFile::decodeName(program.mid(program.lastIndexOf('/') + 1));
    return QFile::decodeName(readProcFile(process + "/comm").trimmed());
}

} // namespace

namespace FolderLockHolder {

std::optional<Holder> of(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    char canonicalPath[PATH_MAX];
    struct stat status {};
    if (!::realpath(path.constData(), canonicalPath) || ::stat(canonicalPath, &status) != 0)
        return std::nullopt;
    const QByteArray canonical(canonicalPath);

    // The last holder found is asked first: while a holder is stopped, the store asks
    // again every few seconds, and a look at every process each time would be wasteful.
    static QMutex lastMutex;
    static QMap<QByteArray, qint64> lastHolder;
    QList<qint64> candidates;
    {
        QMutexLocker lock(&lastMutex);
        if (const auto it = lastHolder.constFind(canonical); it != lastHolder.cend())
            candidates.append(*it);
    }
    const QList<qint64> takers = lockTakers(status.st_ino);
    for (const qint64 pid : takers) {
        if (!candidates.contains(pid))
            candidates.append(pid);
    }
    const auto found = [&](qint64 pid) -> std::optional<Holder> {
        if (!holdsLock(pid, canonical))
            return std::nullopt;
        {
            QMutexLocker lock(&lastMutex);
            lastHolder.insert(canonical, pid);
        }
        return Holder{pid, programOf(pid), pid == qint64(::getpid())};
    };
    for (const qint64 pid : std::as_const(candidates)) {
        if (const std::optional<Holder> holder = found(pid))
            return holder;
    }
    // The process that took the lock has ended (or is hidden): whoever still has it open.
    // Only while someone holds it at all.
    if (takers.isEmpty())
        return std::nullopt;
    for (const qint64 pid : numberedEntries("/proc")) {
        if (candidates.contains(pid))
            continue;
        if (const std::optional<Holder> holder = found(pid))
            return holder;
    }
    QMutexLocker lock(&lastMutex);
    lastHolder.remove(canonical);
    return std::nullopt;
}

} // namespace FolderLockHolder
