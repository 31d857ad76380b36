#include "platform/FolderReader.h"

#include "platform/ParallelRanges.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// A folder of many entries is looked up by several threads at once: each lookup waits on the
// kernel (or a network or FUSE server), and lookups of different names do not wait on each
// other. Small folders are not worth starting a thread for.
constexpr qsizetype kEntriesPerThread = 1024;
constexpr unsigned kMaxThreads = 4;

FolderReader::Type typeOf(unsigned char direntType)
{
    switch (direntType) {
    case DT_DIR: return FolderReader::Type::directory;
    case DT_LNK: return FolderReader::Type::symlink;
    case DT_UNKNOWN: return FolderReader::Type::unknown;
    default: return FolderReader::Type::other;
    }
}

FolderReader::Type typeOf(const std::optional<FileStatus> &status)
{
    if (!status)
        return FolderReader::Type::unknown;
    return status->isDirectory ? FolderReader::Type::directory
         : status->isSymlink   ? FolderReader::Type::symlink
                               : FolderReader::Type::other;
}

} // namespace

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

QList<FolderReader::Entry> FolderReader::entries(bool skipHidden, Status which) const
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
        result.append({QByteArray(name), std::nullopt, typeOf(entry->d_type), false});
    }
    ::closedir(dir);

    // The entries to look up: all, or those the listing leaves in doubt and the folders.
    std::vector<Entry *> toRead;
    toRead.reserve(size_t(result.size()));
    for (Entry &entry : result) {
        if (which == Status::all || entry.type == Type::directory || entry.type == Type::unknown)
            toRead.push_back(&entry);
    }
    // Every thread writes the statuses of its own range of entries.
    const auto statRange = [this, &toRead](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            Entry &entry = *toRead[size_t(i)];
            entry.status = FileStatus::readAt(m_fd, entry.name.constData(), false);
            entry.type = typeOf(entry.status);
            entry.statusRead = true;
        }
    };
    const qsizetype n = qsizetype(toRead.size());
    runInRanges(n, kEntriesPerThread, kMaxThreads, statRange);
    return result;
}
