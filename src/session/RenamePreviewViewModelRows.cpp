// The rows as the list shows them: facets for the filter menus, the visible rows with
// their counts, and what each filter change sets off.
#include "session/RenamePreviewViewModel.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "session/BackgroundFree.h"

#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

namespace {

using namespace std::chrono_literals;

// How long a changed text, adjusted-only or list filter waits before scheduleReplan() names the
// files anew; kind and extension filters go through schedulePreview() instead.
constexpr std::chrono::milliseconds replanDelay = 150ms;

// Extensions with equal counts are listed in Unicode scalar order; UTF-16 order differs
// from it for characters above the surrogate range.
bool scalarLess(const QString &a, const QString &b)
{
    // toUcs4() joins each surrogate pair into one value. U+1F600 starts with the unit D83D and
    // would sort before U+FF5E in UTF-16, but 1F600 is greater than FF5E, so here it comes after.
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.cbegin(), ua.cend(), ub.cbegin(), ub.cend());
}

QString trimmedSearch(const QString &text)
{
    // The trimming is borrowed from RowFilter, so that the comparisons made here agree with the
    // text the filter goes by.
    return RowFilter{text, {}, {}, std::nullopt}.trimmedText();
}

// The rows that pass an active filter, in order; none when the job was cancelled on the way.
// A long list is searched in slices on the pool's threads, each with a matcher of its own
// (a matcher serves one thread), so that the list narrows sooner after a letter.
std::optional<QList<RenameRow>> passingRows(const QList<RenameRow> &rows, const RowFilter &filter,
                                            const CancelToken &token)
{
    constexpr qsizetype rowsPerSlice = 10000;
    const qsizetype count = rows.size();
    // Below 20,000 rows this gives one slice; 35,000 rows give three, and 200,000 on eight threads
    // are held to eight. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    const qsizetype sliceCount =
        std::clamp<qsizetype>(count / rowsPerSlice, 1, std::max(1, QThread::idealThreadCount()));
    // Each slice appends to its own list only, so the threads need no lock, and joining the lists
    // by slice number restores the order of the rows.
    std::vector<QList<RenameRow>> kept(sliceCount);
    std::atomic_bool stopped = false;
    const auto search = [&](qsizetype slice) {
        // One slice ends where the next begins, so no row is lost or searched twice: 35,000 rows
        // in three slices split at 11,666 and 23,333.
        const qsizetype begin = count * slice / sliceCount;
        const qsizetype end = count * (slice + 1) / sliceCount;
        RowFilter::Matcher matcher(filter);
        QList<RenameRow> &out = kept[size_t(slice)];
        for (qsizetype i = begin; i < end; ++i) {
            // The check also falls on the first row of a slice, so a slice that starts after a
            // cancel does no matching. The shared flag lets one slice that saw the cancel stop the
            // others.
            if ((i - begin) % 1024 == 0 && (token.isCancelled() || stopped)) {
                stopped = true;
                return;
            }
            if (matcher.matches(rows[i]))
                out.append(rows[i]);
        }
    };
    if (sliceCount == 1) {
        search(0);
    } else {
        QList<qsizetype> slices(sliceCount);
        std::iota(slices.begin(), slices.end(), 0);
        // This returns only when every slice is done, which keeps the locals that search captures
        // by reference alive long enough.
        QtConcurrent::blockingMap(slices, search);
    }
    // Some slices may be incomplete, so nothing is handed on. An empty list would mean something
    // else: that no row passes.
    if (stopped)
        return std::nullopt;
    if (sliceCount == 1)
        return std::move(kept.front());
    QList<RenameRow> all;
    qsizetype total = 0;
    for (const QList<RenameRow> &part : kept)
        total += part.size();
    all.reserve(total);
    for (const QList<RenameRow> &part : kept)
        all.append(part);
    return all;
}

} // namespace

// Counts the rows it is given without filtering them; callers pass the whole list, so the menus
// still offer choices that the current filter hides.
void RenamePreviewViewModel::countFacets(const QList<RenameRow> &rows, RowsDigest &digest)
{
    QHash<FileKind, int> kindCounts;
    QHash<QString, int> extensionCounts;
    for (const RenameRow &row : rows) {
        ++kindCounts[row.kind()];
        // Lower case makes JPG and jpg one facet. takeFacets() compares the chosen extensions with
        // these keys exactly, so a choice has to be in lower case to be kept.
        ++extensionCounts[Text::lower(PathText::pathExtension(row.path()))];
    }
    digest.kindFacets.clear();
    // Walking the fixed list of kinds gives the facets a steady order, which the hash would not;
    // kinds without a file are left out.
    for (FileKind kind : FileKinds::all()) {
        if (const int count = kindCounts.value(kind))
            digest.kindFacets.append({kind, count});
    }
    digest.extensionFacets.clear();
    for (auto it = extensionCounts.cbegin(); it != extensionCounts.cend(); ++it)
        digest.extensionFacets.append({it.key(), it.value()});
    // The hash yields its keys in no useful order. Larger counts come first, and since keys are
    // unique the second comparison settles every tie: jpg 5, png 2, heic 2 becomes jpg, heic, png.
    std::sort(digest.extensionFacets.begin(), digest.extensionFacets.end(),
              [](const ExtensionFacet &a, const ExtensionFacet &b) {
                  return a.count != b.count ? a.count > b.count : scalarLess(a.ext, b.ext);
              });
}

void RenamePreviewViewModel::countVisible(RowsDigest &digest)
{
    digest.changedCount = digest.duplicateCount = digest.blockedNameCount = digest.missingInfoCount = 0;
    digest.missingInfoLabels.clear();
    for (const RenameRow &row : std::as_const(digest.visibleRows)) {
        digest.changedCount += row.willRename();
        digest.duplicateCount += row.isDuplicate;
        digest.blockedNameCount += row.nameProblem.has_value();
        // A row counts once however many labels it lacks, and a label is listed once, in order of
        // first appearance. Rows lacking A and B, then B, give a count of 2 and the labels A, B.
        if (!row.missingInfo.isEmpty()) {
            ++digest.missingInfoCount;
            for (const QString &label : row.missingInfo) {
                if (!digest.missingInfoLabels.contains(label))
                    digest.missingInfoLabels.append(label);
            }
        }
    }
}

RenamePreviewViewModel::RowsDigest RenamePreviewViewModel::digestRows(const QList<RenameRow> &rows,
                                                                      const RowFilter &filter)
{
    RowsDigest digest;
    // Kept with the result so that setRows() can tell whether the filter has changed since the
    // digest was made.
    digest.filter = filter;
    countFacets(rows, digest);
    digest.visibleRows = filter.filter(rows);
    countVisible(digest);
    return digest;
}

// Works from its arguments alone and leaves the view model's members untouched; setRows() later
// decides how much of the result still holds.
RenamePreviewViewModel::PreparedRows RenamePreviewViewModel::prepareRows(QList<RenameRow> rows,
                                                                        const QList<RenameRow> &base,
                                                                        const QList<RenameRow> &baseVisible,
                                                                        const RowFilter &filter)
{
    PreparedRows prepared;
    prepared.differsFromBase = rows != base;
    prepared.digest = digestRows(rows, filter);
    prepared.visibleRowsHint = {baseVisible, prepared.digest.visibleRows,
                                VisibleRowsChange::between(baseVisible, prepared.digest.visibleRows)};
    prepared.base = base;
    // Moved last, because the comparison and the digest above still read the rows.
    prepared.rows = std::move(rows);
    return prepared;
}

void RenamePreviewViewModel::setRows(const QList<RenameRow> &rows)
{
    Step step(this);
    QList<RenameRow> old = std::exchange(m_rows, rows);
    markChanged(RowsChange);
    // Equal rows leave the facets and the filter choices as they are; the visible rows are worked
    // out again either way.
    if (m_rows != old) {
        m_rowsDiffer = true;
        RowsDigest facets;
        countFacets(m_rows, facets);
        takeFacets(facets);
    }
    recomputeVisibleRows();
    freeInBackground(std::move(old));
}

void RenamePreviewViewModel::setRows(PreparedRows &&prepared)
{
    Step step(this);
    // What was worked out against the rows the job started from holds while they are still
    // the rows here; otherwise (rows were assigned meanwhile) it is worked out again.
    const bool fromBase = m_rows.isSharedWith(prepared.base);
    // The base had to be compared before this exchange, which puts the prepared rows in its place.
    // Sharing means the same list data, not equal contents: an equal list built separately only
    // costs the full comparison below.
    QList<RenameRow> old = std::exchange(m_rows, std::move(prepared.rows));
    markChanged(RowsChange);
    if (fromBase ? prepared.differsFromBase : m_rows != old) {
        m_rowsDiffer = true;
        takeFacets(prepared.digest);
    }
    // A filter that changed meanwhile (or was pruned just above) sees the rows anew.
    if (prepared.digest.filter != currentRowFilter()) {
        recomputeVisibleRows();
    } else {
        takeVisible(prepared.digest);
        // The hint holds the lists before and after together with the change between them, and
        // belongs to the digest just taken.
        m_visibleRowsHint = std::move(prepared.visibleRowsHint);
    }
    freeInBackground(std::move(old));
    freeInBackground(std::move(prepared));
}

void RenamePreviewViewModel::takeVisible(const RowsDigest &digest)
{
    // Comes first so that a job still filtering for an earlier state cannot replace these rows
    // when it ends. The facets are not taken here, since some digests that arrive were never given
    // any.
    dropVisibleRowsWorker();
    m_visibleRows = digest.visibleRows;
    m_changedCount = digest.changedCount;
    m_duplicateCount = digest.duplicateCount;
    m_blockedNameCount = digest.blockedNameCount;
    m_missingInfoCount = digest.missingInfoCount;
    m_missingInfoLabels = digest.missingInfoLabels;
    markChanged(RowsChange);
}

// Needs a digest that went through countFacets(). One that only holds visible rows has empty
// facets and would drop every kind and extension chosen.
void RenamePreviewViewModel::takeFacets(const RowsDigest &digest)
{
    m_kindFacets = digest.kindFacets;
    m_extensionFacets = digest.extensionFacets;

    // A filter choice that no row has any more would hide every row without a way to see
    // why: drop it.
    QSet<FileKind> kinds;
    for (FileKind kind : std::as_const(m_filterKinds)) {
        if (std::any_of(m_kindFacets.cbegin(), m_kindFacets.cend(), [kind](const KindFacet &f) { return f.kind == kind; }))
            kinds.insert(kind);
    }
    // The setter is called only when something was dropped, since it refilters the rows and ends a
    // waiting Rename. With jpg and png chosen and only jpg files left, the extension filter below
    // becomes jpg alone.
    if (kinds != m_filterKinds)
        setFilterKinds(kinds);
    QSet<QString> extensions;
    for (const QString &ext : std::as_const(m_filterExtensions)) {
        if (std::any_of(m_extensionFacets.cbegin(), m_extensionFacets.cend(),
                        [&ext](const ExtensionFacet &f) { return f.ext == ext; }))
            extensions.insert(ext);
    }
    if (extensions != m_filterExtensions)
        setFilterExtensions(extensions);
}

void RenamePreviewViewModel::recomputeVisibleRows()
{
    // The running job belongs to the old rows or filter, so it is given up whichever way the new
    // rows are found.
    dropVisibleRowsWorker();
    const RowFilter filter = currentRowFilter();
    // Until the job ends, the earlier visible rows and their counts stay in place, and
    // m_visibleRowsWorker being set tells rename() and adjustedOnlyChanged() that they are out of
    // date.
    if (m_rows.size() >= filterInBackgroundFrom && filter.isActive()) {
        startVisibleRowsWorker(filter);
        return;
    }
    RowsDigest digest;
    digest.visibleRows = filter.filter(m_rows);
    countVisible(digest);
    takeVisible(digest);
}

void RenamePreviewViewModel::startVisibleRowsWorker(const RowFilter &filter)
{
    // Read after recomputeVisibleRows() has raised the number, so it marks this job until the next
    // drop.
    const int generation = m_visibleRowsGeneration;
    QPointer<RenamePreviewViewModel> self(this);
    m_visibleRowsWorker = runTask<FilteredRows>(
        *m_tasks,
        [rows = m_rows, filter, before = m_visibleRows](const CancelToken &token) {
            FilteredRows result;
            // Returned with the result so that finishVisibleRows() can check that the view model
            // still has this very list. Holding it also keeps its memory from being reused for
            // another list meanwhile.
            result.rows = rows;
            std::optional<QList<RenameRow>> visible = passingRows(rows, filter, token);
            if (!visible) {
                result.cancelled = true;
                return result;
            }
            result.digest.filter = filter;
            result.digest.visibleRows = std::move(*visible);
            countVisible(result.digest);
            result.hint = {before, result.digest.visibleRows,
                           VisibleRowsChange::between(before, result.digest.visibleRows)};
            return result;
        },
        [self, generation](FilteredRows &&result, const CancelToken &token) {
            if (self)
                self->finishVisibleRows(std::move(result), generation, token);
            else
                freeInBackground(std::move(result));
        });
}

void RenamePreviewViewModel::finishVisibleRows(FilteredRows &&result, int generation, const CancelToken &token)
{
    // Rows or a filter changed since the job started: a newer job, or the rows themselves,
    // brought what is shown now.
    if (generation != m_visibleRowsGeneration || token.isCancelled() || result.cancelled
        || !m_rows.isSharedWith(result.rows)) {
        // The worker handle is left alone, since it may already belong to a newer job.
        freeInBackground(std::move(result));
        return;
    }
    Step step(this);
    // This also resets the finished worker's handle, so rename() then goes by the visible rows.
    takeVisible(result.digest);
    m_visibleRowsHint = std::move(result.hint);
    freeInBackground(std::move(result));
}

void RenamePreviewViewModel::dropVisibleRowsWorker()
{
    // Cancelling only asks the job to stop, and one past its last check still delivers. The raised
    // number makes that result stale: a job started under 4 is ignored once the number is 5.
    ++m_visibleRowsGeneration;
    if (m_visibleRowsWorker)
        m_visibleRowsWorker->cancel();
    m_visibleRowsWorker.reset();
}

RowFilter RenamePreviewViewModel::currentRowFilter() const
{
    RowFilter filter{m_filterText, m_filterKinds, m_filterExtensions, m_filterListIDs};
    // Both sets apply together: adjusted files 1 and 2 with a list of 2 and 3 leave only 2. An
    // empty outcome is still a set of ids, not the lack of one.
    if (m_filterAdjustedOnly)
        filter.onlyIDs = m_filterListIDs ? m_adjustedIDs & *m_filterListIDs : m_adjustedIDs;
    return filter;
}

bool RenamePreviewViewModel::hasActiveFilter() const
{
    // The same answer as currentRowFilter().isActive(): "adjusted only" and a pasted list
    // each give the filter its set of ids.
    return m_filterAdjustedOnly || m_filterListIDs.has_value() || !m_filterKinds.isEmpty()
        || !m_filterExtensions.isEmpty() || !trimmedSearch(m_filterText).isEmpty();
}

bool RenamePreviewViewModel::textFilterAffectsSequence() const
{
    if (trimmedSearch(m_filterText).isEmpty())
        return false;
    const std::optional<RenameSequence> renamer = selectedRenamer();
    return renamer && renamer->usesSequenceToken();
}

void RenamePreviewViewModel::setFilterText(const QString &text)
{
    Step step(this);
    const QString old = std::exchange(m_filterText, text);
    markChanged(FiltersChange);
    filterTextChanged(old);
}

void RenamePreviewViewModel::setFilterKinds(const QSet<FileKind> &kinds)
{
    Step step(this);
    const QSet<FileKind> old = std::exchange(m_filterKinds, kinds);
    markChanged(FiltersChange);
    // A waiting Rename is forgotten before the rows change. The new preview is scheduled last,
    // after the visible rows follow the new choice.
    noteFilterChange(old != m_filterKinds);
    recomputeVisibleRows();
    previewAfterFilterChange(old != m_filterKinds);
}

void RenamePreviewViewModel::setFilterExtensions(const QSet<QString> &extensions)
{
    Step step(this);
    const QSet<QString> old = std::exchange(m_filterExtensions, extensions);
    markChanged(FiltersChange);
    noteFilterChange(old != m_filterExtensions);
    recomputeVisibleRows();
    previewAfterFilterChange(old != m_filterExtensions);
}

void RenamePreviewViewModel::setFilterAdjustedOnly(bool on)
{
    Step step(this);
    const bool old = std::exchange(m_filterAdjustedOnly, on);
    markChanged(FiltersChange);
    adjustedOnlyChanged(old);
}

void RenamePreviewViewModel::setFilterListIDs(const std::optional<QSet<QUuid>> &ids)
{
    Step step(this);
    const std::optional<QSet<QUuid>> old = std::exchange(m_filterListIDs, ids);
    markChanged(FiltersChange);
    listFilterChanged(old);
}

void RenamePreviewViewModel::toggleKindFilter(FileKind kind)
{
    QSet<FileKind> kinds = m_filterKinds;
    // remove() returns false when the kind was not in the set, and only then is it added. Working
    // on a copy lets the setter compare old and new.
    if (!kinds.remove(kind))
        kinds.insert(kind);
    setFilterKinds(kinds);
}

void RenamePreviewViewModel::toggleExtensionFilter(const QString &ext)
{
    QSet<QString> extensions = m_filterExtensions;
    if (!extensions.remove(ext))
        extensions.insert(ext);
    setFilterExtensions(extensions);
}

void RenamePreviewViewModel::clearFilters()
{
    Step step(this);
    setFilterText(QString());
    setFilterKinds({});
    setFilterExtensions({});
    setFilterAdjustedOnly(false);
    // Each setter refilters and gives up the job of the one before. By this last call no filter is
    // left, so the full list is shown at once without a job.
    setFilterListIDs(std::nullopt);
}

void RenamePreviewViewModel::noteFilterChange(bool changed)
{
    // A Rename waiting for names renames what the filter of its press matches once every
    // name is known: a filter changed since is not what the user asked for any more.
    if (changed)
        forgetWaitingRename();
}

void RenamePreviewViewModel::filterTextChanged(const QString &oldText)
{
    // A trailing space filters at once but shows the same rows and names nothing anew.
    const bool changed = trimmedSearch(oldText) != trimmedSearch(m_filterText);
    noteFilterChange(changed);
    recomputeVisibleRows();
    scheduleReplan(changed);
}

void RenamePreviewViewModel::adjustedOnlyChanged(bool oldValue)
{
    noteFilterChange(oldValue != m_filterAdjustedOnly);
    if (oldValue != m_filterAdjustedOnly) {
        // Taken once: the same files stay shown while re-planning renames them.
        m_adjustedIDs.clear();
        if (m_filterAdjustedOnly && m_visibleRowsWorker) {
            // The rows shown are still those of an earlier filter or earlier rows: the
            // numbered rows are those that pass the filter as it stood before this change.
            const RowFilter before{m_filterText, m_filterKinds, m_filterExtensions, m_filterListIDs};
            // The filter is put together by hand because currentRowFilter() would already apply
            // the new setting, with the set of ids that was just cleared, and match nothing.
            RowFilter::Matcher matcher(before);
            for (const RenameRow &row : std::as_const(m_rows)) {
                if (row.isDuplicate && matcher.matches(row))
                    m_adjustedIDs.insert(row.id);
            }
        } else if (m_filterAdjustedOnly) {
            // With no job running, the visible rows still match the filter from before the switch,
            // as they are recomputed only below.
            for (const RenameRow &row : std::as_const(m_visibleRows)) {
                if (row.isDuplicate)
                    m_adjustedIDs.insert(row.id);
            }
        }
    }
    // Has to follow the collecting above, since the current filter reads the adjusted ids.
    recomputeVisibleRows();
    scheduleReplan(oldValue != m_filterAdjustedOnly);
}

void RenamePreviewViewModel::listFilterChanged(const std::optional<QSet<QUuid>> &oldIDs)
{
    // No list and an empty list are different values, so going from one to the other counts as a
    // change.
    noteFilterChange(oldIDs != m_filterListIDs);
    recomputeVisibleRows();
    scheduleReplan(oldIDs != m_filterListIDs);
}

void RenamePreviewViewModel::scheduleReplan(bool changed)
{
    // There is nothing to name anew without files, and the names stay put while a batch runs or
    // its result is shown.
    if (!changed || m_session.items.isEmpty() || m_lastResult || m_isRenaming)
        return;
    QPointer<RenamePreviewViewModel> self(this);
    m_replanDebounce.schedule(*m_env.scheduler, replanDelay, [self] {
        if (!self)
            return;
        // The setter's own Step has ended by the time the delay is over, so the callback opens
        // another.
        Step step(self.data());
        self->replan();
    });
}

void RenamePreviewViewModel::previewAfterFilterChange(bool changed)
{
    if (!changed || m_session.items.isEmpty() || m_lastResult || m_isRenaming)
        return;
    schedulePreview();
}
