#include "session/VisibleRowsChange.h"

#include <tuple>

namespace {

// Every field, texts by their code units. RenameRow's own equality compares texts by
// canonical equivalence, which would hide a change a view shows, and costs more.
auto fields(const RenameRow &r)
{
    return std::tie(r.id, r.url, r.oldName, r.newName, r.isDuplicate, r.isDirectory, r.dateAdded, r.dateModified,
                    r.dateTaken, r.isNamePending, r.isManualName, r.nameProblem, r.rejectedName, r.missingInfo,
                    r.isSkippedForMissingInfo, r.proposedName, r.isOutsideFilter);
}

// A new field of RenameRow must be added to fields() above.
static_assert(sizeof(RenameRow) == 224, "RenameRow changed: compare its new fields in fields()");

bool identical(const RenameRow &a, const RenameRow &b)
{
    return fields(a) == fields(b);
}

} // namespace

VisibleRowsChange VisibleRowsChange::between(const QList<RenameRow> &before, const QList<RenameRow> &after)
{
    const qsizetype n = after.size();
    if (before.size() != n)
        return {Kind::listChanged, 0, n};
    if (before.isSharedWith(after))
        return {};
    for (qsizetype i = 0; i < n; ++i) {
        if (before[i].id != after[i].id)
            return {Kind::listChanged, 0, n};
    }
    qsizetype first = 0;
    while (first < n && identical(before[first], after[first]))
        ++first;
    if (first == n)
        return {};
    qsizetype end = n;
    while (end - 1 > first && identical(before[end - 1], after[end - 1]))
        --end;
    return {Kind::sameIDs, first, end};
}
