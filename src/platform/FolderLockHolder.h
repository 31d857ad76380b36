#pragma once

#include <QString>

#include <optional>

// Who holds the flock() lock of a folder, as far as the kernel's process files tell.
//
// The lock belongs to an open file: every process that still has that file open holds it
// (a shell that took the lock with flock(1) and went on, its children), while /proc/locks
// names only the process that took it, which may have ended since. So the holder is the
// process one of whose open files is the folder and carries the lock (its fdinfo lists the
// lock); the process named in /proc/locks is looked at first, every process after it.
// Processes of other users are hidden from an ordinary user: then nobody may be found.
namespace FolderLockHolder {

struct Holder
{
    qint64 pid = 0;
    // The file name of its program ("quorvantile", "sh"); its command name when the program
    // cannot be read. Empty when neither can.
    QString program;
    // The holder is this process (another store of it holds the lock).
    bool isThisProcess = false;
};

// A process that holds the lock of `folder`; none when none can be found (the lock is
// free, or its holder is hidden).
std::optional<Holder> of(const QString &folder);

} // namespace FolderLockHolder
