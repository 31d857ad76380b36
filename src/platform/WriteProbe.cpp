/*
 * Thin wrappers over Linux file calls, each taking a path encoded with QFile::encodeName and
 * keeping no state between calls. Calls that can fail for several reasons hand back errno, with 0
 * for success, while the yes/no checks fold a failure into false or an empty optional. A file made
 * by createExclusive stays on disk until remove is given the same path.
 */
#include "platform/WriteProbe.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace WriteProbe {

bool userMayWrite(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

int folderReachError(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int createExclusive(const QString &path)
{
    // O_EXCL makes a name that already exists, even as a dangling link, fail with EEXIST, so an
    // existing file is never opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

bool isAppendOnly(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // File systems without inode flags (tmpfs, FUSE) refuse the request: not append-only.
    const bool appendOnly = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
    ::close(fd);
    return appendOnly;
}

int remove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

std::optional<bool> volumeIsReadOnly(const QString &path)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    return (fs.f_flag & ST_RDONLY) != 0;
}

} // namespace WriteProbe
