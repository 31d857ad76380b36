/*
 * Derives a row's path text, its kind and whether it changes its file from the row's own fields,
 * and compares two rows. Equality leans on two local helpers for optional texts and text lists,
 * which accept different Unicode spellings of the same text.
 */
#include "engine/RenameRow.h"

#include "platform/NativePath.h"
#include "platform/PathText.h"
#include "platform/Text.h"

namespace {

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both sides have a value or neither does by now, so testing one covers both dereferences, and
    // two absent texts are equal.
    return !a || Text::canonicallyEqual(*a, *b);
}

bool sameTexts(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!Text::canonicallyEqual(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace

QString RenameRow::path() const
{
    return NativePath::displayText(NativePath::fromUrl(url));
}

bool RenameRow::willRename() const
{
    // A pending row has an empty new name, which would differ from the old one, so the flags must
    // be tested as well.
    return !isNamePending && !nameProblem && !isSkippedForMissingInfo && !isOutsideFilter
        && newName != oldName;
}

FileKind RenameRow::kind() const
{
    if (isDirectory)
        return FileKind::folder;
    return FileKinds::forExtension(PathText::pathExtension(path()), false);
}

bool RenameRow::operator==(const RenameRow &other) const
{
    // "é" as one code point or as "e" plus an accent makes newName unequal but leaves proposedName
    // equal.
    return id == other.id && url == other.url && oldName == other.oldName && newName == other.newName
        && isDuplicate == other.isDuplicate
        && isDirectory == other.isDirectory && dateAdded == other.dateAdded
        && dateModified == other.dateModified && dateTaken == other.dateTaken
        && isNamePending == other.isNamePending && isManualName == other.isManualName
        && nameProblem == other.nameProblem && sameText(rejectedName, other.rejectedName)
        && sameTexts(missingInfo, other.missingInfo)
        && isSkippedForMissingInfo == other.isSkippedForMissingInfo
        && sameText(proposedName, other.proposedName) && isOutsideFilter == other.isOutsideFilter;
}
