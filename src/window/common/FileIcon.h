#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>

// The icons of file types drawn in the file rows, looked up once per extension for the
// life of the process: a list of thousands of files of a few types asks the icon theme
// only a few times, and every folder shares one entry.
//
// The lookup never fails: a type the theme has no icon for, a file without extension or
// an extension no type claims gets the generic file icon. Main thread only (the cache has
// no lock).
namespace FileIcon {

// The cache key: "//folder" for any directory (it cannot be an extension), else the
// lower-cased extension of the file name, empty for a name without one.
QString cacheKey(const QUrl &url, bool isDirectory);

// The icon to draw at 16 by 16 for the item.
QIcon icon(const QUrl &url, bool isDirectory);

} // namespace FileIcon
