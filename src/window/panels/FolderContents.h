#pragma once

#include "session/TaskRunner.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

// One entry of a folder as the Add Files panel lists it.
struct FolderEntry
{
    QByteArray name;     // the bytes on disk
    QString displayName; // the name as text (bytes that are not UTF-8 show as U+FFFD)
    bool isDirectory = false; // a folder, or a link to one
    bool isLink = false;
    bool isHidden = false; // the name starts with "."
    qint64 size = -1;      // none for folders
    // Milliseconds since the epoch, UTC; the lowest value when the date is unknown.
    qint64 modified = std::numeric_limits<qint64>::min();
};

// A folder read for the Add Files panel, off the window's thread: every entry with its
// status, hidden ones included (the panel shows or hides them without reading again),
// each entry's rank in name order, so that the window sorts by plain numbers, and the
// icon names of the files' types, so that the window never waits for the type database.
struct FolderContents
{
    QByteArray path; // standardized absolute path of the folder read
    bool readable = false;
    QList<FolderEntry> entries;
    std::vector<int> nameRank; // per entry: its place when sorted by name
    // Per lower-cased extension of the files ("" for none): the icon names of its type,
    // the specific one first.
    QHash<QString, QStringList> iconNames;
    // The path asked for was a file in this folder: its name, to be selected.
    std::optional<QByteArray> selectName;

    // Reads the folder at `path`; a path that names something else than a folder reads
    // the folder that holds it. Stops early, with what it has, when `cancel` is set.
    static FolderContents read(const QByteArray &path, const CancelToken &cancel = CancelToken());
};

// The order of names under the user's collation (NameCollator): the index of each name in
// sorted order. Names that collate equal are ordered by their bytes.
std::vector<int> nameRanks(const QList<QByteArray> &names);
// The lower-cased extension of a name as the panel files icons under it.
QString iconExtension(const QString &displayName);
