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
    // One pass: a long list is walked once, not once for the ids and again for the rows.
    qsizetype first = -1;
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const RenameRow &a = before[i];
        const RenameRow &b = after[i];
        if (a.id != b.id)
            return {Kind::listChanged, 0, n};
        if (!identical(a, b)) {
            if (first < 0)
                first = i;
            end = i + 1;
        }
    }
    if (first < 0)
        return {};
    return {Kind::sameIDs, first, end};
}
