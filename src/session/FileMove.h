#pragma once

#include <QList>
#include <QString>

// One move made on disk, as absolute paths: the file that was at `from` is now at `to`.
struct FileMove
{
    QString from;
    QString to;

    bool operator==(const FileMove &) const = default;
};

using FileMoves = QList<FileMove>;
