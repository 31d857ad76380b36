#include "platform/ChosenFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ChosenFile {

namespace {

Contents failed(Failure failure, int error = 0)
{
    Contents contents;
    contents.failure = failure;
    contents.error = error;
    if (error)
        contents.errorText = QString::fromLocal8Bit(std::strerror(error));
    return contents;
}

} // namespace

Contents read(const QByteArray &path, qsizetype limit)
{
    // O_NONBLOCK: opening a pipe returns at once instead of waiting for a writer (for a
    // regular file the flag changes nothing). O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(Failure::unreadable, errno);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return failed(Failure::unreadable, errno);
    if (!S_ISREG(status.st_mode))
        return failed(Failure::notRegular);
    if (status.st_size > limit)
        return failed(Failure::tooLarge);

    // The size may change while we read; one byte beyond the limit tells a file that grew
    // too large from one that fits.
    Contents contents;
    contents.bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == contents.bytes.size()) {
            if (total > limit)
                return failed(Failure::tooLarge);
            contents.bytes.resize(std::min(limit + 1, total * 2 + 4096));
        }
        const ssize_t got = ::read(fd, contents.bytes.data() + total, size_t(contents.bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(Failure::unreadable, errno);
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > limit)
        return failed(Failure::tooLarge);
    contents.bytes.truncate(total);
    return contents;
}

Contents read(const QString &path, qsizetype limit)
{
    return read(QFile::encodeName(path), limit);
}

} // namespace ChosenFile
