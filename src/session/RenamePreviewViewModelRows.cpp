// The rows as the list shows them: facets for the filter menus, the visible rows with
// their counts, and what each filter change sets off.
#include "session/RenamePreviewViewModel.h"

#include "platform/PathText.h"
#include "platform/Text.h"

#include <QPointer>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds replanDelay = 150ms;

// Extensions with equal counts are listed in Unicode scalar order; UTF-16 order differs
// from it for characters above the surrogate range.
bool scalarLess(const QString &a, const QString &b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.cbegin(), ua.cend(), ub.cbegin(), ub.cend());
}

QString trimmedSearch(const QString &text)
{
    return RowFilter{text, {}, {}, std::nullopt}.trimmedText();
}

} // namespace

void RenamePreviewViewModel::setRows(const QList<RenameRow> &rows)
{
    Step step(this);
    const QList<RenameRow> old = std::exchange(m_rows, rows);
    markChanged(RowsChange);
    if (m_rows != old) {
        m_rowsDiffer = true;
        QHash<FileKind, int> kindCounts;
        QHash<QString, int> extensionCounts;
        for (const RenameRow &row : std::as_const(m_rows)) {
            ++kindCounts[row.kind()];
            ++extensionCounts[Text::lower(PathText::pathExtension(row.path()))];
        }
        m_kindFacets.clear();
        for (FileKind kind : FileKinds::all()) {
            if (const int count = kindCounts.value(kind))
                m_kindFacets.append({kind, count});
        }
        m_extensionFacets.clear();
        for (auto it = extensionCounts.cbegin(); it != extensionCounts.cend(); ++it)
            m_extensionFacets.append({it.key(), it.value()});
        std::sort(m_extensionFacets.begin(), m_extensionFacets.end(),
                  [](const ExtensionFacet &a, const ExtensionFacet &b) {
                      return a.count != b.count ? a.count > b.count : scalarLess(a.ext, b.ext);
                  });

        // A filter choice that no row has any more would hide every row without a way to
        // see why: drop it.
        QSet<FileKind> kinds;
        for (FileKind kind : std::as_const(m_filterKinds)) {
            if (kindCounts.contains(kind))
                kinds.insert(kind);
        }
        if (kinds != m_filterKinds)
            setFilterKinds(kinds);
        QSet<QString> extensions;
        for (const QString &ext : std::as_const(m_filterExtensions)) {
            if (extensionCounts.contains(ext))
                extensions.insert(ext);
        }
        if (extensions != m_filterExtensions)
            setFilterExtensions(extensions);
    }
    recomputeVisibleRows();
}

void RenamePreviewViewModel::recomputeVisibleRows()
{
    m_visibleRows = currentRowFilter().filter(m_rows);
    m_changedCount = m_duplicateCount = m_blockedNameCount = m_missingInfoCount = 0;
    m_missingInfoLabels.clear();
    for (const RenameRow &row : std::as_const(m_visibleRows)) {
        m_changedCount += row.willRename();
        m_duplicateCount += row.isDuplicate;
        m_blockedNameCount += row.nameProblem.has_value();
        if (!row.missingInfo.isEmpty()) {
            ++m_missingInfoCount;
            for (const QString &label : row.missingInfo) {
                if (!m_missingInfoLabels.contains(label))
                    m_missingInfoLabels.append(label);
            }
        }
    }
    markChanged(RowsChange);
}

RowFilter RenamePreviewViewModel::currentRowFilter() const
{
    RowFilter filter{m_filterText, m_filterKinds, m_filterExtensions, m_filterListIDs};
    if (m_filterAdjustedOnly)
        filter.onlyIDs = m_filterListIDs ? m_adjustedIDs & *m_filterListIDs : m_adjustedIDs;
    return filter;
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
    recomputeVisibleRows();
    previewAfterFilterChange(old != m_filterKinds);
}

void RenamePreviewViewModel::setFilterExtensions(const QSet<QString> &extensions)
{
    Step step(this);
    const QSet<QString> old = std::exchange(m_filterExtensions, extensions);
    markChanged(FiltersChange);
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
    setFilterListIDs(std::nullopt);
}

void RenamePreviewViewModel::filterTextChanged(const QString &oldText)
{
    recomputeVisibleRows();
    // A trailing space filters at once but names nothing anew.
    scheduleReplan(trimmedSearch(oldText) != trimmedSearch(m_filterText));
}

void RenamePreviewViewModel::adjustedOnlyChanged(bool oldValue)
{
    if (oldValue != m_filterAdjustedOnly) {
        // Taken once: the same files stay shown while re-planning renames them.
        m_adjustedIDs.clear();
        if (m_filterAdjustedOnly) {
            for (const RenameRow &row : std::as_const(m_visibleRows)) {
                if (row.isDuplicate)
                    m_adjustedIDs.insert(row.id);
            }
        }
    }
    recomputeVisibleRows();
    scheduleReplan(oldValue != m_filterAdjustedOnly);
}

void RenamePreviewViewModel::listFilterChanged(const std::optional<QSet<QUuid>> &oldIDs)
{
    recomputeVisibleRows();
    scheduleReplan(oldIDs != m_filterListIDs);
}

void RenamePreviewViewModel::scheduleReplan(bool changed)
{
    if (!changed || m_session.items.isEmpty() || m_lastResult || m_isRenaming)
        return;
    QPointer<RenamePreviewViewModel> self(this);
    m_replanDebounce.schedule(*m_env.scheduler, replanDelay, [self] {
        if (!self)
            return;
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
