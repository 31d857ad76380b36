#pragma once

#include "model/RenameSequence.h"
#include "session/FileMove.h"

#include <QStringList>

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

// Until the window has a file preview nobody follows the moves.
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
};

// The on-device language model. This build has none: it is never available and every
// request answers nothing.
class AIServices
{
public:
    virtual ~AIServices() = default;
    virtual bool isAvailable() const { return false; }
    // Builds a renamer from a plain-English request; `done` runs on the main thread.
    virtual void generateRenamer(const QString &request, std::function<void(std::optional<RenameSequence>)> done)
    {
        Q_UNUSED(request);
        done(std::nullopt);
    }
};
