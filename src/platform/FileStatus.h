#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// What the scanner needs to know of one path, from statx.
struct FileStatus
{
    bool isDirectory = false;
    bool isRegularFile = false; // not a folder, device, socket or pipe
    bool isSymlink = false; // only ever set when links are not followed
    qint64 size = 0;
    // Birth time, when the file system records it (ext4, btrfs, xfs, tmpfs do; many
    // FUSE and network file systems do not).
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    // Identity of the item on its volume (a folder met again through a bind mount has
    // the same pair).
    quint64 device = 0;
    quint64 inode = 0;

    // Status of the path, links followed or not; none when it cannot be read.
    static std::optional<FileStatus> read(const QByteArray &nativePath, bool followLinks = true);
    // The same for a name inside an open folder (a walk reads each entry this way, without
    // the kernel looking the whole path up again).
    static std::optional<FileStatus> readAt(int folderFd, const char *name, bool followLinks);
};
