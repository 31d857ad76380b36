#pragma once

#include "model/RenameSequence.h"
#include "session/AIServices.h"
#include "session/FileMove.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Told after every batch and every undo which files moved, so that a file preview that is
// open keeps showing the same files under their new names.
class MovedFilesSink
{
public:
    virtual ~MovedFilesSink() = default;
    virtual void filesMoved(const FileMoves &moves) = 0;
};

// Nobody follows the moves: the sink until the application hands in its own
// (RenamePreviewViewModel::setMovedFilesSink).
class NullMovedFilesSink final : public MovedFilesSink
{
public:
    void filesMoved(const FileMoves &) override {}
};

// Shows files selected in the desktop's file manager.
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const QStringList &paths) = 0;
    // Files given as URLs, which keep a name in another encoding exact; by default as
    // their paths.
    virtual void revealFiles(const QList<QUrl> &files)
    {
        QStringList paths;
        for (const QUrl &file : files)
            paths.append(file.toLocalFile());
        reveal(paths);
    }
};
