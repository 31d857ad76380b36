#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

// Writes a file the program keeps whole (its preferences, an exported renamers file, the
// cache of generated names, a file manager's actions): the new contents replace the old
// ones all at once or not at all.
//
// The bytes go to a new file beside the old one (".name.XXXXXXXX"), readable by the user
// alone while it is written; every byte must reach it (a full disk is noticed at the
// write, at the flush to the disk or at the close, wherever the file system reports it),
// its size is checked, it is synced to the disk, and only then does it get its mode and is
// it renamed over the old file. On any failure the new file is removed and the old one
// stays exactly as it was. (QSaveFile is not enough: it buffers the writes and, in Qt 6.4,
// misses a failure of the last flush inside commit(), and then renames a cut file over a
// good one.) A new file that a killed save left beside the same file stays where it is,
// unless the caller says the folder is the program's alone (Leftovers::removeStale).
//
// A symbolic link on the way is followed, so that the user's own links (a dotfiles set-up)
// stay and their targets get the new contents; but only a link of this user's or of
// root's, wherever it stands: a link another user made (in a folder of theirs that
// everyone may write, sticky or not, or in one of the user's) could make the name the
// user picks lead to any file of the user's, and the save would replace that file. Each
// link of a chain, also one standing for a folder, is judged. The path is walked one name
// at a time from opened folders, and the new file is created and renamed inside the
// folder so found, so a folder swapped in meanwhile is never written into. A path whose
// end is not a regular file (a folder, a named pipe, a device) is refused. Whatever is
// refused writes nothing.
namespace WholeFileWriter {

struct Result
{
    int error = 0;  // 0 when the file was written, else the errno value
    QString reason; // the system's text for the error, empty on success
    // The path leads through a link that another user made; `reason` names the link
    // ("“x.plist” is a link made by another user").
    bool refusedLink = false;
    // The caller's last look, right before the old file would have been replaced, said no:
    // nothing was replaced.
    bool superseded = false;

    bool ok() const { return error == 0; }
};

// What a save does with the new files that killed saves of the same file left beside it
// (with a large file, megabytes each).
enum class Leftovers {
    // Nothing but the save's own new file is touched. For every folder the user chose, or
    // that other programs write: a name there that looks like a left-over new file
    // (".Renamers.plist.1234abcd") may be a file of the user's.
    keep,
    // Those over a minute old that no save holds locked are removed. Only for a folder the
    // program alone writes (its preferences, its cache of generated names).
    removeStale,
};

// Asked once the new contents are whole on the disk, right before they replace the old
// file: false leaves the old file as it is (a caller that merged with one version of the
// file sees that it changed since, and merges again).
using BeforeReplace = std::function<bool()>;

// Replaces the file at `path` with `bytes`. The file gets the permission bits of `mode`
// when given; else those of the file it replaces when that is the user's own; else those
// a new file gets (read and write for everyone, less the umask). Set-user, set-group and
// sticky bits are never given.
Result write(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode = std::nullopt,
             const BeforeReplace &beforeReplace = {}, Leftovers leftovers = Leftovers::keep);

// Whether write() would be refused at `path` before it writes anything (a link of
// another user on the way, an end that is not a regular file, a folder that is missing),
// for a caller that must know before it writes something else; ok() when the write would
// be tried. Nothing is written.
Result check(const QString &path);

} // namespace WholeFileWriter
