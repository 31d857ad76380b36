#include "platform/PrivateFolder.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

QByteArray runtimeFolder(const QByteArray &name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/'))
        return runtime + '/' + name;
    return "/tmp/" + name + '-' + QByteArray::number(uint(::getuid()));
}

QString ensure(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Opened without following a link, so that the checks and the chmod below act on the
    // folder itself and not on whatever a link planted there points at.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? QStringLiteral("not a folder")
                                                   : QString::fromLocal8Bit(std::strerror(errno));
    struct stat info;
    QString problem;
    if (::fstat(fd, &info) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    else if (info.st_uid != ::getuid())
        problem = QStringLiteral("owned by another user");
    else if ((info.st_mode & 077) != 0 && ::fchmod(fd, info.st_mode & 0700) != 0)
        problem = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return problem;
}

} // namespace PrivateFolder
