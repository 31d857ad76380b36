#pragma once

#include <QString>

#include <memory>

namespace RenameEngine {

// Why an item was not renamed (or not moved back), with the sentence shown to the user.
// File names in the sentences are last path components between “ and ”.
struct RenameError
{
    enum class Kind {
        system,               // a move refused by the system: `code` is the errno value
        strandedFile,         // left under a temporary name: `path` the original, `otherPath` where it is
        missingAfterMove,     // `path` the destination, not found after the move
        destinationTaken,     // `path` the destination, held by another item
        caseChangeNotApplied, // `path` the expected name, `otherPath` the name the volume kept
        itemChanged,          // undo: the item at `path` is not the one the rename left there: `code` an ItemChange
        unusableName,         // `message` holds the text
        waitedFor,            // `path` could not go on because `otherPath` could not make way: `underlying` why
        heldBack,             // undo: `path` stays because `otherPath`, moved with it, could not be moved back
    };

    // What undo found changed in an item since the rename (the `code` of itemChanged).
    enum class ItemChange {
        replaced,     // another item is there (its identity on the volume differs)
        kind,         // a file, a folder or a link where another kind was renamed
        size,         // where the volume has no stable identity: the size differs
        modified,     // ... the modification time differs
        sizeAndModified,
    };

    Kind kind = Kind::system;
    QString path;
    QString otherPath;
    int code = 0;
    // For system errors: whether the source still existed after the refusal (decides what
    // ENOENT means). For unusable names: the text.
    bool sourceExists = false;
    QString message;
    std::shared_ptr<const RenameError> underlying; // stranded files, waitedFor

    QString text() const;
    bool isStranded() const { return kind == Kind::strandedFile; }

    static RenameError system(int code, const QString &from, const QString &to, bool sourceExists);
    static RenameError stranded(const QString &originalPath, const QString &leftAtPath, const RenameError &underlying);
    static RenameError missingAfterMove(const QString &destinationPath);
    static RenameError destinationTaken(const QString &destinationPath);
    static RenameError caseChangeNotApplied(const QString &expectedName, const QString &actualName);
    static RenameError itemChanged(const QString &path, ItemChange change = ItemChange::replaced);
    static RenameError unusableName(const QString &text);
    // The pair of `path` (to become `destination`) cannot be renamed because the item at
    // `blocker` could not leave its name first, for `reason`. A reason that holds for the whole
    // volume (read-only, full) is given as the pair's own.
    static RenameError waitedFor(const QString &path, const QString &destination, const QString &blocker,
                                 const RenameError &reason);
    static RenameError heldBack(const QString &path, const QString &refusedPath);
};

// The user's sentence for a move of `from` to `to` that the system refused with `code`.
QString moveErrorText(int code, const QString &from, const QString &to, bool sourceExists);

} // namespace RenameEngine
