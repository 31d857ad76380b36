/*
 * Records why an item could not be renamed or moved back, and puts that reason into words when
 * asked. The static makers fill a RenameError, and what its paths and code mean depends on the
 * kind, so a maker and its case in text() must agree on them. System refusals get their sentence
 * from moveErrorText(), while an unusable name arrives with its sentence already written. An error
 * can hold another as its cause, and text() then calls itself on that one and puts the result in
 * parentheses.
 */
#include "engine/RenameError.h"

#include "platform/PathText.h"

#include <cerrno>
#include <cstring>

namespace RenameEngine {
namespace {

QString quoted(const QString &path)
{
    return QStringLiteral("“") + PathText::lastPathComponent(path) + QStringLiteral("”");
}

} // namespace

// Turns an errno value into a sentence. The paths are used only for the names shown, and
// sourceExists matters only for ENOENT, so callers may pass any value for it with other codes.
QString moveErrorText(int code, const QString &from, const QString &to, const bool sourceExists)
{
    const QString name = quoted(from);
    const QString target = quoted(to);
    switch (code) {
    case EACCES:
        return name + QStringLiteral(" couldn't be renamed because you don't have permission to change its folder.");
    case EPERM: // an immutable item or folder, or a folder that lets only owners rename
        return name + QStringLiteral(" couldn't be renamed because it or its folder is protected against changes.");
    case EROFS:
        return name + QStringLiteral(" couldn't be renamed because the volume is read-only.");
    case ENOENT:
        // exFAT through FUSE answers ENOENT for a name holding a character it refuses.
        if (sourceExists)
            return name + QStringLiteral(" couldn't be renamed to ") + target
                   + QStringLiteral(": the volume does not allow that name.");
        return name + QStringLiteral(" couldn't be renamed because it no longer exists.");
    // POSIX lets a rename onto a non-empty folder fail with either of these codes, so both mean
    // that the name is taken. The sentence names the destination alone, since that is where the
    // obstacle is.
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("Couldn't rename to ") + target + QStringLiteral(": another file already has that name.");
    case ENAMETOOLONG:
        return name + QStringLiteral(" couldn't be renamed: the new name is longer than the system allows.");
    case EXDEV:
        return name + QStringLiteral(" couldn't be renamed: it can't be moved to another volume.");
    // EDQUOT means the user's quota is used up, which can happen while the volume still has room;
    // it shares the wording for a full volume.
    case ENOSPC:
    case EDQUOT:
        return name + QStringLiteral(" couldn't be renamed because the volume is full.");
    case EBUSY:
        return name + QStringLiteral(" couldn't be renamed because it is in use.");
    case EINVAL:
        return name + QStringLiteral(" couldn't be renamed to ") + target + QStringLiteral(": that name can't be used there.");
    case EIO:
        return name + QStringLiteral(" couldn't be renamed because the volume reported a read or write error.");
    case ENOTDIR:
    case EISDIR:
        return name + QStringLiteral(" couldn't be renamed to ") + target
               + QStringLiteral(": a file and a folder can't take each other's place.");
    // strerror() answers in the encoding of the locale, hence fromLocal8Bit(). The text is copied
    // into the QString at once, because a later strerror() call may overwrite the buffer.
    default:
        return name + QStringLiteral(" couldn't be renamed (") + QString::fromLocal8Bit(std::strerror(code))
               + QStringLiteral(").");
    }
}

// Each case returns or ends in a shared return, so the line after the switch is reached only by a
// value outside the enum.
QString RenameError::text() const
{
    switch (kind) {
    case Kind::system:
        return moveErrorText(code, path, otherPath, sourceExists);
    // For /d/a.txt left as /d/a (renaming 3F2A).txt after EACCES, both names are shown and the
    // EACCES sentence follows in parentheses. Without an underlying error the parentheses stay
    // empty.
    case Kind::strandedFile:
        return quoted(path) + QStringLiteral(" couldn't be renamed and was left as ") + quoted(otherPath)
               + QStringLiteral(" in the same folder. Rename it back by hand. (")
               + (underlying ? underlying->text() : QString()) + QStringLiteral(")");
    case Kind::missingAfterMove:
        return QStringLiteral("Couldn't find ") + quoted(path)
               + QStringLiteral(" after renaming it. Check the folder before renaming again.");
    case Kind::destinationTaken:
        return QStringLiteral("Couldn't rename to ") + quoted(path) + QStringLiteral(": another file already has that name.");
    // The roles are reversed here: path is the wanted spelling and otherPath the one still on
    // disk, so otherPath comes first in the sentence.
    case Kind::caseChangeNotApplied:
        return quoted(otherPath) + QStringLiteral(" couldn't be renamed to ") + quoted(path)
               + QStringLiteral(": the drive kept the old spelling.");
    // For this kind, code is an ItemChange and not an errno value. The replaced case breaks out to
    // the general sentence below the inner switch, which also serves a number that matches no
    // enumerator.
    case Kind::itemChanged:
        switch (ItemChange(code)) {
        case ItemChange::replaced:
            break;
        case ItemChange::kind:
            return quoted(path) + QStringLiteral(" wasn't moved back: it is not the same kind of item as the one renamed.");
        case ItemChange::size:
            return quoted(path) + QStringLiteral(" wasn't moved back: its size changed since it was renamed.");
        case ItemChange::modified:
            return quoted(path) + QStringLiteral(" wasn't moved back: it was modified since it was renamed.");
        case ItemChange::sizeAndModified:
            return quoted(path)
                   + QStringLiteral(" wasn't moved back: its size and modification time changed since it was renamed.");
        }
        return quoted(path) + QStringLiteral(" wasn't moved back: another item has taken its place since it was renamed.");
    case Kind::unusableName:
        return message;
    case Kind::waitedFor:
        return quoted(path) + QStringLiteral(" couldn't be renamed: ") + quoted(otherPath)
               + QStringLiteral(" had to make way first and couldn't. (") + (underlying ? underlying->text() : QString())
               + QStringLiteral(")");
    case Kind::heldBack:
        return quoted(path) + QStringLiteral(" wasn't moved back because ") + quoted(otherPath)
               + QStringLiteral(", renamed together with it, couldn't be.");
    }
    return message;
}

namespace {

// Fields not passed here keep their defaults: code 0, sourceExists false, no message and no
// underlying error. Makers that need more set it afterwards.
RenameError make(RenameError::Kind kind, const QString &path, const QString &otherPath = {})
{
    RenameError e;
    e.kind = kind;
    e.path = path;
    e.otherPath = otherPath;
    return e;
}

} // namespace

RenameError RenameError::system(int code, const QString &from, const QString &to, bool sourceExists)
{
    RenameError e = make(Kind::system, from, to);
    e.code = code;
    e.sourceExists = sourceExists;
    return e;
}

// A struct can't contain itself by value, so the cause is copied to the heap behind a shared
// pointer. Copies of the outer error share that one constant object.
RenameError RenameError::stranded(const QString &originalPath, const QString &leftAtPath, const RenameError &underlying)
{
    RenameError e = make(Kind::strandedFile, originalPath, leftAtPath);
    e.underlying = std::make_shared<const RenameError>(underlying);
    return e;
}

RenameError RenameError::missingAfterMove(const QString &destinationPath)
{
    return make(Kind::missingAfterMove, destinationPath);
}

RenameError RenameError::destinationTaken(const QString &destinationPath)
{
    return make(Kind::destinationTaken, destinationPath);
}

RenameError RenameError::caseChangeNotApplied(const QString &expectedName, const QString &actualName)
{
    return make(Kind::caseChangeNotApplied, expectedName, actualName);
}

RenameError RenameError::itemChanged(const QString &path, ItemChange change)
{
    RenameError e = make(Kind::itemChanged, path);
    e.code = int(change);
    return e;
}

RenameError RenameError::waitedFor(const QString &path, const QString &destination, const QString &blocker,
                                   const RenameError &reason)
{
    // These codes would stop the pair itself just as they stopped the blocker, so the result is a
    // plain system error and not waitedFor. It also keeps chains short: if c fails with ENOSPC, b
    // waiting for c gets ENOSPC, and a waiting for b gets ENOSPC too. With EACCES, b would wrap
    // c's error and a would wrap b's, one level of parentheses for each.
    if (reason.kind == Kind::system
        && (reason.code == EROFS || reason.code == ENOSPC || reason.code == EDQUOT))
        return system(reason.code, path, destination, true);
    RenameError e = make(Kind::waitedFor, path, blocker);
    e.underlying = std::make_shared<const RenameError>(reason);
    return e;
}

RenameError RenameError::heldBack(const QString &path, const QString &refusedPath)
{
    return make(Kind::heldBack, path, refusedPath);
}

RenameError RenameError::unusableName(const QString &text)
{
    RenameError e = make(Kind::unusableName, {});
    e.message = text;
    return e;
}

} // namespace RenameEngine
