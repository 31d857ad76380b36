#pragma once

#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>
#include <sys/types.h>

class FolderListing;

// The few file-system operations the rename engine stands on, over Linux system calls.
//
// Every method is virtual so that tests can wrap the real operations (fail the Nth move,
// create a file just before a move) while still acting on real folders. The engine holds a
// pointer to one of these; `FileOperations::system()` is the plain one.
//
// Paths are UTF-8 on disk. Nothing here follows symbolic links: a link is an item of its own.
class FileOperations
{
public:
    enum class ItemType { file, directory, symlink, other };

    // What the system tells about one item (links not followed).
    struct ItemInfo
    {
        ItemType type = ItemType::other;
        qint64 size = 0;
        qint64 modifiedNs = 0; // modification time, nanoseconds since 1970
        qint64 bornNs = 0;     // creation time, where the file system records it; else 0
        dev_t device = 0;
        ino_t inode = 0;
    };

    virtual ~FileOperations();

    // The shared instance that acts on the real file system without any wrapping.
    static FileOperations &system();

    // Moves `from` to `to` and never replaces an existing item at `to`, whatever its kind.
    // Returns 0 on success, else an errno value (EEXIST when `to` is taken, EXDEV across
    // file systems: nothing is ever copied). A path holding U+0000 is refused with EINVAL.
    virtual int move(const QString &from, const QString &to);

    // The item at the path; nothing when it cannot be read (missing, or a parent not searchable).
    virtual std::optional<ItemInfo> itemInfo(const QString &path);
    // True when something is at the path, a dangling symbolic link included.
    bool exists(const QString &path);

    // The names in a folder, "." and ".." left out, in the folder's own stored spelling.
    // Nothing when the folder cannot be read.
    virtual std::optional<QStringList> folderEntries(const QString &folder);

    // Whether names in this folder differ by letter case. Writes nothing: asks the casefold
    // attribute where the file system has one, knows kernel FAT and exFAT, and otherwise looks
    // an existing name up under another case: a name in the folder, else the folder's own name
    // and those of the folders above it on the same volume. Unknown means case-sensitive.
    virtual bool folderIsCaseSensitive(const QString &folder);

    // Whether the file system of the folder keeps an item's inode number for its life, across
    // renames and edits (ext4, xfs, btrfs, tmpfs and the like), so that (device, inode) tells
    // items apart. Not on FUSE, network or FAT file systems, nor on any this does not know.
    virtual bool inodesAreStable(const QString &folder);

    // Whether two paths name one item. (device, inode) where those are stable; where they are
    // not (exFAT through FUSE gives each spelling of a name its own inode), two paths in one
    // folder whose lower-cased names are equal are one item when both resolve and only one
    // spelling is an entry of the folder. `listing`, when given, must be the listing of that
    // folder kept current by the caller; otherwise the folder is read when needed. With the
    // listing of a case-insensitive folder, paths in it are compared by the entry they find,
    // without looking other spellings up.
    virtual bool isSameItem(const QString &a, const QString &b, const FolderListing *listing = nullptr);

    // Copies an item to a path where nothing is: a file with its contents, permission bits and
    // modification time, a symbolic link as a link, a folder as a whole tree. Never writes over
    // anything (every item is created exclusively) and removes its partial copy when it fails.
    // Returns 0 or an errno value.
    virtual int copyItem(const QString &from, const QString &to);

    // The move for file systems that refuse RENAME_NOREPLACE (FUSE, some network file
    // systems): claims `to` by creating it exclusively, then renames over that placeholder
    // only while it is still the one made and still empty, and removes it when the rename
    // fails. Never renames over an item it did not create. Public for tests, which may act
    // between the claim and the rename through `beforeRename`.
    static int moveClaimingDestination(const QByteArray &from, const QByteArray &to,
                                       const std::function<void()> &beforeRename = {});
};

class FolderSnapshot;

// Moves and lookups of items directly inside one folder, for work on many items of it. The
// folder is opened once and items are named relative to it: no walk of the whole path per
// item, and every item is found in the folder that was opened even if that folder is moved or
// replaced meanwhile. Moves never replace, exactly as FileOperations::move.
//
// A path not plainly inside the folder (another folder, doubled slashes, a trailing slash),
// a folder that cannot be opened, and any subclass of FileOperations (which may wrap move or
// itemInfo) take the path-based methods instead.
class FolderOperations
{
public:
    FolderOperations(FileOperations &ops, const QString &folder);
    ~FolderOperations();
    FolderOperations(const FolderOperations &) = delete;
    FolderOperations &operator=(const FolderOperations &) = delete;

    FileOperations &operations() const { return m_ops; }
    const QString &folder() const { return m_folder; }

    int move(const QString &from, const QString &to);
    std::optional<FileOperations::ItemInfo> itemInfo(const QString &path);
    bool exists(const QString &path) { return itemInfo(path).has_value(); }
    // The folder's names now, read through the open folder; nothing on the path route or
    // when the folder cannot be read.
    std::optional<FolderSnapshot> snapshot();

private:
    // The name of a path directly inside the folder, when it can be reached by name.
    std::optional<QStringView> nameIn(const QString &path) const;

    FileOperations &m_ops;
    QString m_folder;
    int m_fd = -1; // -1: the path-based methods answer
};

// The names of one folder at one moment, as the bytes the system gave, in one buffer: for
// the existence questions about many names of a large folder, which cost far less asked here
// than of the system one by one. It goes stale as soon as anything in the folder moves.
class FolderSnapshot
{
public:
    // Whether the name was an entry of the folder when it was read; nothing for a path not
    // plainly inside the folder.
    std::optional<bool> holds(const QString &path) const;

private:
    friend class FolderOperations;
    QString m_folder;
    QByteArray m_names;                                    // each name followed by a NUL
    std::vector<std::pair<size_t, qsizetype>> m_entries; // (hash of the name, where it starts), sorted
};
