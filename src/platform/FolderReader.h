#pragma once

#include "platform/FileStatus.h"

#include <QByteArray>
#include <QList>

#include <optional>

// An open folder, listed and descended through its descriptor (openat, fdopendir,
// readdir, statx), so a walk never looks a whole path up again and never passes through
// a symbolic link below where it started.
class FolderReader
{
public:
    // What the listing itself says an entry is (the directory entry's type), where the file
    // system gives it.
    enum class Type : quint8 { unknown, directory, symlink, other };

    struct Entry
    {
        QByteArray name;
        std::optional<FileStatus> status; // links not followed; none when unreadable or not read
        Type type = Type::unknown; // from the status when it was read, else from the listing
        bool statusRead = false;
    };

    // Which entries get their status read with the listing.
    enum class Status {
        all,
        // Folders (a walk needs their identity) and entries whose type the listing does
        // not give; every other entry keeps the listing's type and no status.
        foldersAndUnknown,
    };

    FolderReader() = default;
    ~FolderReader();
    FolderReader(FolderReader &&other) noexcept;
    FolderReader &operator=(FolderReader &&other) noexcept;
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    // The folder at a path; links within the path are followed. Invalid when it is not
    // a folder or cannot be opened.
    static FolderReader open(const QByteArray &path);
    // A subfolder by name; invalid when the name is a link or cannot be opened.
    FolderReader openChild(const QByteArray &name) const;

    bool isValid() const { return m_fd >= 0; }

    // Every entry but "." and "..", in the order the file system gives them; names
    // starting with "." are left out when `skipHidden`. A large folder's entries are looked up
    // by a few threads at once.
    QList<Entry> entries(bool skipHidden, Status which = Status::all) const;

private:
    explicit FolderReader(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// A name and a status hold nothing that points into themselves: a growing list of entries
// may move them as bytes.
Q_DECLARE_TYPEINFO(FolderReader::Entry, Q_RELOCATABLE_TYPE);
