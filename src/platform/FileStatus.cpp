#include "platform/FileStatus.h"

#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>

static QDateTime fromStatx(const struct statx_timestamp &t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, QTimeZone::utc());
}

std::optional<FileStatus> FileStatus::read(const QByteArray &nativePath, bool followLinks)
{
    struct statx sx;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    if (::statx(AT_FDCWD, nativePath.constData(), flags, mask, &sx) != 0)
        return std::nullopt;
    FileStatus status;
    status.isDirectory = S_ISDIR(sx.stx_mode);
    status.isRegularFile = S_ISREG(sx.stx_mode);
    status.isSymlink = S_ISLNK(sx.stx_mode);
    status.size = qint64(sx.stx_size);
    if (sx.stx_mask & STATX_MTIME)
        status.modified = fromStatx(sx.stx_mtime);
    if (sx.stx_mask & STATX_BTIME)
        status.created = fromStatx(sx.stx_btime);
    return status;
}
