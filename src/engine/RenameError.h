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
        itemChanged,          // undo: the item at `path` is not the one the rename left there
        unusableName,         // `message` holds the text
    };

    Kind kind = Kind::system;
    QString path;
    QString otherPath;
    int code = 0;
    // For system errors: whether the source still existed after the refusal (decides what
    // ENOENT means). For unusable names: the text.
    bool sourceExists = false;
    QString message;
    std::shared_ptr<const RenameError> underlying; // stranded files

    QString text() const;
    bool isStranded() const { return kind == Kind::strandedFile; }

    static RenameError system(int code, const QString &from, const QString &to, bool sourceExists);
    static RenameError stranded(const QString &originalPath, const QString &leftAtPath, const RenameError &underlying);
    static RenameError missingAfterMove(const QString &destinationPath);
    static RenameError destinationTaken(const QString &destinationPath);
    static RenameError caseChangeNotApplied(const QString &expectedName, const QString &actualName);
    static RenameError itemChanged(const QString &path);
    static RenameError unusableName(const QString &text);
};

// The user's sentence for a move of `from` to `to` that the system refused with `code`.
QString moveErrorText(int code, const QString &from, const QString &to, bool sourceExists);

} // namespace RenameEngine
