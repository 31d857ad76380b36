#pragma once

#include <QString>

#include <optional>

// The system calls behind the write test of a folder.
namespace WriteProbe {

// access(W_OK): whether the user may write the folder, by permission bits, ACLs, the
// immutable flag and read-only mounts (the kernel checks all of them).
bool userMayWrite(const QString &path);
// Whether the path names a folder that can be looked up: 0, else the errno value (ENOENT,
// ENOTDIR also for a path that names something other than a folder, EACCES when a folder
// above it cannot be searched, ENAMETOOLONG...). Links are followed.
int folderReachError(const QString &path);
// Creates a new file exclusively (O_WRONLY | O_CREAT | O_EXCL, mode 0600) and closes it.
// 0 on success, else the errno value.
int createExclusive(const QString &path);
// Whether the folder is append-only (the inode flag set by `chattr +a`): new entries can be
// made there but never removed or renamed, so a probe would leave its marker behind.
bool isAppendOnly(const QString &folder);
// unlink; 0 on success, else the errno value.
int remove(const QString &path);
// The read-only flag of the volume holding the path (statvfs); none when unreadable.
std::optional<bool> volumeIsReadOnly(const QString &path);

} // namespace WriteProbe
