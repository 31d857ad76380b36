#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// Puts something other than a regular file at `path`, where a program expects one of its
// own files: "fifo" (a named pipe, which a plain open waits on forever), "zero" (a link
// to /dev/zero, which never ends), "null" (a link to /dev/null) or "folder". True when made.
inline bool makeOddEntry(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("null"))
        return QFile::link(QStringLiteral("/dev/null"), path);
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    return false;
}
