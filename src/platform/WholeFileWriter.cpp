#include "platform/WholeFileWriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFileWriter {

namespace {

Result failure(int error)
{
    return {error, QString::fromLocal8Bit(std::strerror(error))};
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Where the contents go: the path, or the end of the chain of symbolic links at it (which
// may name nothing yet). Sets `exists` and `status` for an item at the end.
std::optional<QByteArray> finalPath(const QByteArray &path, bool &exists, struct stat &status, int &error)
{
    QByteArray at = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(at.constData(), &status) != 0) {
            if (errno != ENOENT) {
                error = errno;
                return std::nullopt;
            }
            exists = false;
            return at;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            return at;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(at.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            error = errno;
            return std::nullopt;
        }
        target.truncate(length);
        at = target.startsWith('/') ? target : folderOf(at) + '/' + target;
    }
    error = ELOOP;
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray &bytes, int &error)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A new file beside `target`, created exclusively (so nothing of anyone else's is ever
// opened), with the permission bits a new file gets under the umask.
int createBeside(const QByteArray &target, QByteArray &temporary, int &error)
{
    // ".name.XXXXXXXX": hidden, and within the length a name may have.
    const QByteArray folder = folderOf(target);
    QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    name.truncate(NAME_MAX - 11);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray suffix = QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        temporary = folder + "/." + name + '.' + suffix;
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

} // namespace

Result write(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode)
{
    const QByteArray given = QFile::encodeName(path);
    if (given.isEmpty() || given.contains('\0'))
        return failure(EINVAL);
    bool exists = false;
    struct stat status {};
    int error = 0;
    const std::optional<QByteArray> target = finalPath(given, exists, status, error);
    if (!target)
        return failure(error);
    if (exists && !S_ISREG(status.st_mode)) {
        // Never written over: a folder, a pipe, a socket or a device is not ours to replace.
        return {S_ISDIR(status.st_mode) ? EISDIR : EINVAL, QStringLiteral("it is not a regular file")};
    }

    QByteArray temporary;
    const int fd = createBeside(*target, temporary, error);
    if (fd < 0)
        return failure(error);
    bool written = true;
    if (mode)
        written = ::fchmod(fd, *mode) == 0;
    else if (exists)
        written = ::fchmod(fd, status.st_mode & 07777) == 0;
    if (!written)
        error = errno;
    written = written && writeAll(fd, bytes, error);
    // The disk may report a full volume only when the data is flushed to it.
    if (written && ::fsync(fd) != 0) {
        error = errno;
        written = false;
    }
    struct stat result {};
    if (written && ::fstat(fd, &result) != 0) {
        error = errno;
        written = false;
    } else if (written && result.st_size != off_t(bytes.size())) {
        error = EIO; // the file holds other than what was written
        written = false;
    }
    if (::close(fd) != 0 && written) {
        error = errno;
        written = false;
    }
    if (!written) {
        ::unlink(temporary.constData());
        return failure(error);
    }
    if (::rename(temporary.constData(), target->constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    // The new name itself is made durable with its folder; a folder that cannot be synced
    // (some file systems refuse) changes nothing about the file just written.
    const int folder = ::open(folderOf(*target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

} // namespace WholeFileWriter
