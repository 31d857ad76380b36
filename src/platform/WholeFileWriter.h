#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Writes a file the program keeps whole (its preferences, an exported renamers file, the
// cache of generated names, a file manager's actions): the new contents replace the old
// ones all at once or not at all.
//
// The bytes go to a new file beside the old one; every byte must reach it (a full disk is
// noticed at the write, at the flush to the disk or at the close, wherever the file system
// reports it), its size is checked, it is synced to the disk, and only then is it renamed
// over the old file. On any failure the new file is removed and the old one stays exactly
// as it was. (QSaveFile is not enough: it buffers the writes and, in Qt 6.4, misses a
// failure of the last flush inside commit(), and then renames a cut file over a good one.)
//
// A symbolic link at the path is followed, so that the link stays and its target gets the
// new contents. A path whose target is not a regular file (a folder, a named pipe, a
// device) is refused and nothing is written.
namespace WholeFileWriter {

struct Result
{
    int error = 0;  // 0 when the file was written, else the errno value
    QString reason; // the system's text for the error, empty on success

    bool ok() const { return error == 0; }
};

// Replaces the file at `path` with `bytes`. A new file gets `mode` (default: read and
// write for everyone, less the umask); an existing file keeps its permission bits unless
// `mode` is given.
Result write(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode = std::nullopt);

} // namespace WholeFileWriter
