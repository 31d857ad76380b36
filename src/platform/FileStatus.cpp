/*
 * Asks the kernel once for a path's type, size, times and identity; read() is readAt() relative to
 * the working directory, and a failed call gives no status, whatever the cause.
 */
#include "platform/FileStatus.h"

#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>

static QDateTime fromStatx(const struct statx_timestamp &t)
{
    // The nanosecond part counts forward even before 1970: -1 s with 500000000 ns gives -1000 +
    // 500 = -500 ms.
    const qint64 ms = qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    // Before Qt 6.5 a date in a QTimeZone is a heap object; one made with Qt::UTC is
    // held inline. A scan makes hundreds of thousands of these.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::UTC);
#else
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
#endif
}

std::optional<FileStatus> FileStatus::read(const QByteArray &nativePath, bool followLinks)
{
    return readAt(AT_FDCWD, nativePath.constData(), followLinks);
}

std::optional<FileStatus> FileStatus::readAt(int folderFd, const char *name, bool followLinks)
{
    struct statx sx;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    const unsigned mask = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    if (::statx(folderFd, name, flags, mask, &sx) != 0)
        return std::nullopt;
    FileStatus status;
    status.isDirectory = S_ISDIR(sx.stx_mode);
    status.isRegularFile = S_ISREG(sx.stx_mode);
    status.isSymlink = S_ISLNK(sx.stx_mode);
    status.size = qint64(sx.stx_size);
    status.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    status.inode = sx.stx_ino;
    // statx succeeds even when the file system lacks a requested field, so the returned mask
    // decides whether a time is set or stays empty.
    if (sx.stx_mask & STATX_MTIME)
        status.modified = fromStatx(sx.stx_mtime);
    if (sx.stx_mask & STATX_BTIME)
        status.created = fromStatx(sx.stx_btime);
    return status;
}
