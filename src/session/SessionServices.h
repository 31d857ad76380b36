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

// Shows files selected in the desktop's file manager. `failed` runs, on the caller's
// thread and at most once, when they could not be shown at all.
class FileRevealer
{
public:
    using Failure = std::function<void()>;

    virtual ~FileRevealer() = default;
    virtual void reveal(const QStringList &paths, Failure failed) = 0;
    // Files given as URLs, which keep a name in another encoding exact; by default as
    // their paths.
    virtual void revealFiles(const QList<QUrl> &files, Failure failed)
    {
        QStringList paths;
        for (const QUrl &file : files)
            paths.append(file.toLocalFile());
        reveal(paths, std::move(failed));
    }

    // What the user is told when the files could not be shown.
    static QString failureMessage()
    {
        return QStringLiteral("Couldn\u2019t show the files: no file manager answered, and their folder could not "
                              "be opened.");
    }
};
