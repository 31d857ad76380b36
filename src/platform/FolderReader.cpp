#include "platform/FolderReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

FolderReader::~FolderReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderReader::FolderReader(FolderReader &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FolderReader &FolderReader::operator=(FolderReader &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FolderReader FolderReader::open(const QByteArray &path)
{
    return FolderReader(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

FolderReader FolderReader::openChild(const QByteArray &name) const
{
    if (m_fd < 0)
        return {};
    return FolderReader(::openat(m_fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

QList<FolderReader::Entry> FolderReader::entries(bool skipHidden) const
{
    QList<Entry> result;
    if (m_fd < 0)
        return result;
    // The stream owns the descriptor it is given; keep ours for openat and statx.
    const int streamFd = ::dup(m_fd);
    if (streamFd < 0)
        return result;
    DIR *dir = ::fdopendir(streamFd);
    if (!dir) {
        ::close(streamFd);
        return result;
    }
    ::rewinddir(dir);
    while (const struct dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (skipHidden || name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        result.append({QByteArray(name), FileStatus::readAt(m_fd, name, false)});
    }
    ::closedir(dir);
    return result;
}
