#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A folder every user shares, as /tmp is (sticky, and everyone may write in it), made in a
// test's own temporary folder, and links in it that belong to another user, as a hostile
// user would plant them. Giving an item to another user needs root, as CI runs: a test
// skips when makeFolder() or makeLink() fails for want of it.
namespace SharedFolder {

// The other user: nobody.
inline constexpr uid_t otherUser = 65534;
inline constexpr gid_t otherGroup = 65534;

// Makes the folder `path` with exactly `mode` (01777 for a shared one), owned by `owner`.
inline bool makeFolder(const QString &path, mode_t mode, uid_t owner = ::geteuid())
{
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), 0700) == 0 && ::chown(native.constData(), owner, gid_t(-1)) == 0
           && ::chmod(native.constData(), mode) == 0;
}

// Makes a symbolic link at `path` that leads to `target`, owned by `owner`.
inline bool makeLink(const QString &target, const QString &path, uid_t owner)
{
    const QByteArray native = QFile::encodeName(path);
    return ::symlink(QFile::encodeName(target).constData(), native.constData()) == 0
           && ::lchown(native.constData(), owner, owner == ::geteuid() ? gid_t(-1) : otherGroup) == 0;
}

// Whether another user's items can be made here (only root can).
inline bool canActAsOthers()
{
    return ::geteuid() == 0;
}

} // namespace SharedFolder
