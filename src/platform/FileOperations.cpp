#include "platform/FileOperations.h"

#include "platform/FolderListing.h"

#include "platform/PathText.h"
#include "platform/Text.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <ftw.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

namespace {

constexpr unsigned long kExt4Magic = 0xEF53;
constexpr unsigned long kF2fsMagic = 0xF2F52010;
constexpr unsigned long kMsdosMagic = 0x4d44;
constexpr unsigned long kExfatMagic = 0x2011BAB0;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool holdsNul(const QString &path)
{
    return path.contains(QChar(u'\0'));
}

// The name with the case of its last ASCII letter swapped ("photo.jpg" -> "photo.jpG").
// ASCII only: every case-insensitive volume folds those, while rarer letters (ß and SS, the
// Kelvin sign) fold differently from one volume to the next. The last letter because exFAT
// through FUSE keeps the looked-up spelling as an item of its own for about a second, which
// would make that spelling read as taken: it should be one nobody asks for.
QString asciiCaseSwapped(const QString &name)
{
    QString out = name;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const char16_t u = out.at(i).unicode();
        if (u >= u'a' && u <= u'z') {
            out[i] = QChar(char16_t(u - 32));
            break;
        }
        if (u >= u'A' && u <= u'Z') {
            out[i] = QChar(char16_t(u + 32));
            break;
        }
    }
    return out;
}

// The answer of looking `name` up in `folder` under another case, or nothing when the name
// has no ASCII letter to swap.
std::optional<bool> probeSensitivity(FileOperations &ops, const QString &folder, const QString &name)
{
    const QString swapped = asciiCaseSwapped(name);
    if (swapped == name)
        return std::nullopt;
    if (!ops.itemInfo(PathText::appendingPathComponent(folder, swapped)))
        return true; // not found: names differ by case here
    // Found: either the volume folded the lookup, or a second item really has that spelling.
    const auto entries = ops.folderEntries(folder);
    return entries && entries->contains(swapped);
}

// The first name in the folder with an ASCII letter, read without listing the whole folder.
std::optional<QString> firstNameWithLetter(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    std::optional<QString> found;
    while (const dirent *entry = ::readdir(dir)) {
        for (const char *c = entry->d_name; *c; ++c) {
            if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) {
                found = QFile::decodeName(entry->d_name);
                break;
            }
        }
        if (found)
            break;
    }
    ::closedir(dir);
    return found;
}

int copyFileContents(int in, int out)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break; // this pair of file systems wants plain reads and writes
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

// A copied folder and the permission bits it gets once the whole copy has succeeded: until
// then every copied folder stays writable, so a failed copy can always be removed.
struct FolderMode
{
    QByteArray path;
    mode_t mode;
};

// Copies one item; `created` tells whether anything was made at `to`.
int copyTree(const QByteArray &from, const QByteArray &to, bool &created, QList<FolderMode> &folderModes)
{
    created = false;
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, 0);
        const ssize_t n = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        target.truncate(n);
        if (::symlink(target.constData(), to.constData()) != 0)
            return errno;
        created = true;
        return 0;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
        created = true;
        DIR *dir = ::opendir(from.constData());
        if (!dir)
            return errno;
        int error = 0;
        for (;;) {
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                error = errno; // a read error is not the end of the folder
                break;
            }
            const char *n = entry->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            bool child = false;
            error = copyTree(from + '/' + n, to + '/' + n, child, folderModes);
            if (error)
                break;
        }
        ::closedir(dir);
        if (error)
            return error;
        folderModes.append({to, mode_t(st.st_mode & 07777)});
        return 0;
    }
    if (!S_ISREG(st.st_mode))
        return ENOTSUP; // devices, sockets and pipes are not copied
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    created = true;
    int error = copyFileContents(in, out);
    if (!error) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno;
    return error;
}

// See FileOperations::moveClaimingDestination; names relative to `folder` (or AT_FDCWD).
//
// link()+unlink() would be the classic no-replace move, but exFAT through FUSE refuses links.
// So the destination is claimed by creating it exclusively (an empty file, or an empty folder
// for a folder, which is what rename(2) may replace for that kind), and the item is renamed
// over the placeholder only while it is still the one made here and still empty. Whoever
// creates that name meanwhile gets EEXIST; whoever wrote into the placeholder keeps what they
// wrote. Something that removes the placeholder and puts its own item there between the last
// check and the rename is the one case left, and it needs two steps inside a few microseconds.
int moveClaimingDestinationAt(int folder, const char *from, const char *to, const std::function<void()> &beforeRename)
{
    struct stat source;
    if (::fstatat(folder, from, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const bool isFolder = S_ISDIR(source.st_mode);
    int fd = -1;
    struct stat claimed;
    if (isFolder) {
        if (::mkdirat(folder, to, 0700) != 0)
            return errno;
        if (::fstatat(folder, to, &claimed, AT_SYMLINK_NOFOLLOW) != 0)
            return errno; // gone at once: someone else's business now, not ours to remove
    } else {
        fd = ::openat(folder, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        if (::fstat(fd, &claimed) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
    }
    // Still the placeholder made here, and (a file) still empty.
    const auto stillOurs = [&] {
        struct stat now;
        if (::fstatat(folder, to, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != claimed.st_dev
            || now.st_ino != claimed.st_ino)
            return false;
        struct stat held;
        return fd < 0 || (::fstat(fd, &held) == 0 && held.st_size == 0 && now.st_size == 0);
    };
    if (beforeRename)
        beforeRename();
    int error = 0;
    if (!stillOurs())
        error = EEXIST;
    else if (::renameat(folder, from, folder, to) != 0) {
        error = errno;
        if (stillOurs())
            ::unlinkat(folder, to, isFolder ? AT_REMOVEDIR : 0);
    }
    if (fd >= 0)
        ::close(fd);
    return error;
}

// The no-replace move, names relative to `folder` (or AT_FDCWD).
int moveAt(int folder, const char *from, const char *to)
{
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // EINVAL: the file system does not take the flag (FUSE, some network file systems), or
    // the move itself is impossible (a folder into itself), which rename(2) reports again.
    if (error != EINVAL)
        return error;
    return moveClaimingDestinationAt(folder, from, to, {});
}

constexpr unsigned kItemInfoMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_BTIME;

// What statx tells of one item, links not followed; nothing when it cannot be read.
std::optional<FileOperations::ItemInfo> itemInfoAt(int folder, const char *name)
{
    struct statx sx;
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kItemInfoMask, &sx) != 0)
        return std::nullopt;
    FileOperations::ItemInfo info;
    if (S_ISREG(sx.stx_mode))
        info.type = FileOperations::ItemType::file;
    else if (S_ISDIR(sx.stx_mode))
        info.type = FileOperations::ItemType::directory;
    else if (S_ISLNK(sx.stx_mode))
        info.type = FileOperations::ItemType::symlink;
    info.size = qint64(sx.stx_size);
    info.modifiedNs = qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    if (sx.stx_mask & STATX_BTIME)
        info.bornNs = qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    info.inode = sx.stx_ino;
    return info;
}

// The bytes of one file name for a system call, encoded as every path here is. ASCII names
// (the common case, many thousands per batch) are copied without an allocation.
class NameBytes
{
public:
    explicit NameBytes(QStringView name)
    {
        const qsizetype n = name.size();
        if (n < qsizetype(sizeof m_ascii)) {
            qsizetype i = 0;
            for (; i < n && name[i].unicode() < 0x80; ++i)
                m_ascii[i] = char(name[i].unicode());
            if (i == n) {
                m_ascii[n] = 0;
                m_data = m_ascii;
                return;
            }
        }
        m_encoded = QFile::encodeName(name.toString());
        m_data = m_encoded.constData();
    }
    NameBytes(const NameBytes &) = delete;
    NameBytes &operator=(const NameBytes &) = delete;

    const char *data() const { return m_data; }

private:
    char m_ascii[256];
    QByteArray m_encoded;
    const char *m_data = nullptr;
};

// The name of a path directly inside `folder`, when the path is plainly the folder's text, a
// slash and the name.
std::optional<QStringView> plainNameIn(const QString &folder, const QString &path)
{
    const auto name = PathText::nameDirectlyIn(path, folder);
    if (!name || *name == u"." || *name == u".." || name->contains(QChar(u'\0')))
        return std::nullopt;
    return name;
}

// A name from the system as text. ASCII, the common case, needs no decoding.
QString decodedName(const char *name)
{
    const char *c = name;
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    return *c ? QFile::decodeName(name) : QString::fromLatin1(name, c - name);
}

size_t nameHash(const char *name)
{
    return qHashBits(name, std::strlen(name));
}

// Removes what a failed copy made; carries on past an entry it cannot remove so that as
// little as possible is left.
int removeEntry(const char *path, const struct stat *, int flag, struct FTW *)
{
    if (flag == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

} // namespace

FileOperations::~FileOperations() = default;

int FileOperations::copyItem(const QString &from, const QString &to)
{
    if (holdsNul(from) || holdsNul(to) || from.isEmpty() || to.isEmpty())
        return EINVAL;
    // A folder copied into itself would copy its own copy without end.
    if (PathText::standardizing(to).startsWith(PathText::standardizing(from) + u'/'))
        return EINVAL;
    const QByteArray t = encoded(to);
    bool created = false;
    QList<FolderMode> folderModes;
    const int error = copyTree(encoded(from), t, created, folderModes);
    // Everything under `to` was made by this copy: `to` itself was created exclusively.
    if (error) {
        if (created)
            ::nftw(t.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        return error;
    }
    // Folders were recorded after their contents, so this sets the deepest ones first.
    for (const FolderMode &folder : folderModes)
        ::chmod(folder.path.constData(), folder.mode);
    return 0;
}

FileOperations &FileOperations::system()
{
    static FileOperations ops;
    return ops;
}

int FileOperations::moveClaimingDestination(const QByteArray &from, const QByteArray &to,
                                            const std::function<void()> &beforeRename)
{
    if (from.isEmpty() || to.isEmpty() || from.contains('\0') || to.contains('\0'))
        return EINVAL;
    return moveClaimingDestinationAt(AT_FDCWD, from.constData(), to.constData(), beforeRename);
}

int FileOperations::move(const QString &from, const QString &to)
{
    if (holdsNul(from) || holdsNul(to) || from.isEmpty() || to.isEmpty())
        return EINVAL;
    return moveAt(AT_FDCWD, encoded(from).constData(), encoded(to).constData());
}

std::optional<FileOperations::ItemInfo> FileOperations::itemInfo(const QString &path)
{
    if (holdsNul(path) || path.isEmpty())
        return std::nullopt;
    return itemInfoAt(AT_FDCWD, encoded(path).constData());
}

bool FileOperations::exists(const QString &path)
{
    return itemInfo(path).has_value();
}

std::optional<QStringList> FileOperations::folderEntries(const QString &folder)
{
    if (holdsNul(folder))
        return std::nullopt;
    DIR *dir = ::opendir(encoded(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names.append(decodedName(n));
    }
    ::closedir(dir);
    return names;
}

bool FileOperations::folderIsCaseSensitive(const QString &folder)
{
    const QByteArray f = encoded(folder);
    struct statfs fs;
    if (::statfs(f.constData(), &fs) != 0)
        return true;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == kMsdosMagic || type == kExfatMagic)
        return false;
    if (type == kExt4Magic || type == kF2fsMagic) {
        const int fd = ::open(f.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            int flags = 0;
            const int rc = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
            ::close(fd);
            if (rc == 0)
                return (flags & FS_CASEFOLD_FL) == 0;
        }
    }
    // No attribute to ask (exFAT through FUSE reports only "fuseblk"): look an existing name up
    // under another case, which writes nothing.
    if (const auto name = firstNameWithLetter(folder)) {
        if (const auto answer = probeSensitivity(*this, folder, *name))
            return *answer;
    }
    // An empty folder, or one without a name to swap ("2024" holding "001"): ask the folders
    // above it on the same volume, which fold names as it does: its own name in its parent,
    // then the parent's names, and so on up to the root of the volume.
    struct stat own;
    if (::stat(f.constData(), &own) != 0)
        return true;
    QString current = PathText::standardizing(folder);
    for (int depth = 0; depth < 64; ++depth) {
        const QString parent = PathText::deletingLastPathComponent(current);
        if (parent.isEmpty() || parent == current)
            break;
        struct stat up;
        if (::stat(encoded(parent).constData(), &up) != 0 || up.st_dev != own.st_dev)
            break; // `current` is the root of its volume
        if (const auto answer = probeSensitivity(*this, parent, PathText::lastPathComponent(current)))
            return *answer;
        if (const auto name = firstNameWithLetter(parent)) {
            if (const auto answer = probeSensitivity(*this, parent, *name))
                return *answer;
        }
        current = parent;
    }
    return true;
}

bool FileOperations::inodesAreStable(const QString &folder)
{
    struct statfs fs;
    if (holdsNul(folder) || ::statfs(encoded(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case kExt4Magic:
    case kF2fsMagic:
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x2FC12FC1: // zfs
    case 0xCA451A4E: // bcachefs
        return true;
    default:
        return false;
    }
}

bool FileOperations::isSameItem(const QString &a, const QString &b, const FolderListing *listing)
{
    const QString pa = PathText::standardizing(a);
    const QString pb = PathText::standardizing(b);
    if (listing && !listing->caseSensitive() && listing->isValid()) {
        const QString folder = PathText::standardizing(listing->folder());
        if (PathText::deletingLastPathComponent(pa) == folder && PathText::deletingLastPathComponent(pb) == folder) {
            const auto ea = listing->entryFor(PathText::lastPathComponent(pa));
            return ea && ea == listing->entryFor(PathText::lastPathComponent(pb));
        }
    }
    const auto ia = itemInfo(pa);
    const auto ib = itemInfo(pb);
    if (!ia || !ib)
        return pa == pb;
    if (ia->device == ib->device && ia->inode == ib->inode)
        return true;
    if (pa == pb)
        return true;
    // Inodes that are not stable (exFAT through FUSE): two spellings of one name in one folder
    // are one item when the volume resolves both but lists only one of them.
    const QString folder = PathText::deletingLastPathComponent(pa);
    if (folder != PathText::deletingLastPathComponent(pb))
        return false;
    const QString na = PathText::lastPathComponent(pa);
    const QString nb = PathText::lastPathComponent(pb);
    if (Text::lower(na) != Text::lower(nb))
        return false;
    FolderListing read;
    if (!listing || !listing->isValid()) {
        read = FolderListing::read(folder, *this);
        listing = &read;
    }
    if (!listing->isValid())
        return false;
    return listing->contains(na) != listing->contains(nb);
}

FolderOperations::FolderOperations(FileOperations &ops, const QString &folder)
    : m_ops(ops)
    , m_folder(folder)
{
    // Only the plain operations are known to wrap nothing.
    if (typeid(ops) == typeid(FileOperations) && !folder.isEmpty() && !holdsNul(folder))
        m_fd = ::open(encoded(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

FolderOperations::~FolderOperations()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QStringView> FolderOperations::nameIn(const QString &path) const
{
    if (m_fd < 0)
        return std::nullopt;
    return plainNameIn(m_folder, path);
}

std::optional<FolderSnapshot> FolderOperations::snapshot()
{
    if (m_fd < 0)
        return std::nullopt;
    // An O_PATH handle cannot be read: open the folder it names for reading.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    FolderSnapshot snapshot;
    snapshot.m_folder = m_folder;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        snapshot.m_entries.emplace_back(nameHash(entry->d_name), snapshot.m_names.size());
        snapshot.m_names.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
    }
    const int error = errno;
    ::closedir(dir);
    if (error)
        return std::nullopt; // a partial listing would rule out names that are there
    std::sort(snapshot.m_entries.begin(), snapshot.m_entries.end());
    return snapshot;
}

std::optional<bool> FolderSnapshot::holds(const QString &path) const
{
    const auto name = plainNameIn(m_folder, path);
    if (!name)
        return std::nullopt;
    const NameBytes bytes(*name);
    const size_t hash = nameHash(bytes.data());
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::pair<size_t, qsizetype>(hash, 0));
    for (; it != m_entries.end() && it->first == hash; ++it) {
        if (std::strcmp(m_names.constData() + it->second, bytes.data()) == 0)
            return true;
    }
    return false;
}

int FolderOperations::move(const QString &from, const QString &to)
{
    const auto f = nameIn(from);
    const auto t = f ? nameIn(to) : std::nullopt;
    if (!t)
        return m_ops.move(from, to);
    return moveAt(m_fd, NameBytes(*f).data(), NameBytes(*t).data());
}

std::optional<FileOperations::ItemInfo> FolderOperations::itemInfo(const QString &path)
{
    const auto name = nameIn(path);
    if (!name)
        return m_ops.itemInfo(path);
    return itemInfoAt(m_fd, NameBytes(*name).data());
}
