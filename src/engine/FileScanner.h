#pragma once

#include "engine/ScanOptions.h"
#include "model/FileItem.h"
#include "platform/FileStatus.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

// Turns dropped files and folders into records for the working list.
//
// Linux lists a folder in no useful order, so each folder's entries are sorted by name
// (the collation of the file list) and a subfolder's contents follow its own entry: a
// scanned folder arrives sorted and sequence numbers follow the names. Hidden entries
// (a name starting with ".") inside folders are skipped with their contents; hidden
// items dropped directly are kept. Symbolic links are records of their own and are never
// descended; a folder reached again (a bind mount of an ancestor) is not searched twice.
// Duplicates are dropped by canonical key, the first met wins. Inside folders an entry's
// kind comes from the listing where the file system gives it, and a file's dates are left
// to be read when first needed (FileItem::loadStatus); folders and dropped items are
// looked up at once. Each dropped path is
// standardized first ("dir/", "dir//" and "dir/./" all give "dir" and "dir/a.txt"), so a
// record's path is the one a rename computes for it.
//
// Synchronous; it changes nothing on disk and reports no errors: what cannot be read is
// kept as well as it can be (a path that cannot be read becomes a file record without dates).
namespace FileScanner {

using Progress = std::function<void(qsizetype count)>;
using ShouldCancel = std::function<bool()>;

// Progress comes every time the result reaches a multiple of this, and once at the end.
constexpr qsizetype progressInterval = 32;

QList<FileItem> scan(const QList<QUrl> &urls, const ScanOptions &options = {}, const Progress &progress = {},
                     const ShouldCancel &shouldCancel = {});

// One record from a url (standardized) and its status (none: unreadable, a file without
// dates).
// Linux has no "date added": the birth time stands in for it where the file system
// records one, else the modification time; never the change time, which renames alter.
FileItem makeItem(const QUrl &url, const std::optional<FileStatus> &status);

QString canonicalKey(const QUrl &url);

} // namespace FileScanner
