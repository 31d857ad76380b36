/*
 * Decides which rows or files pass a filter made of search text, kinds, extensions and ids, where
 * every part that is set must agree. The work is done by a Matcher, which prepares the text search
 * once when built. Single checks build one per call, while filter() shares one across the whole
 * list, so long lists should go through a shared matcher.
 */
#include "engine/RowFilter.h"

#include "model/FileItem.h"
#include "platform/LocalizedSearch.h"
#include "platform/PathText.h"
#include "platform/Text.h"

namespace {

bool isSpaceOrTab(QChar c)
{
    // The category also covers the no-break space, but line breaks are not trimmed.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString RowFilter::trimmedText() const
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    // For a text of blanks only, the first loop has already moved begin to end, so this one does
    // not run and the result is empty.
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool RowFilter::isActive() const
{
    return !trimmedText().isEmpty() || !kinds.isEmpty() || !extensions.isEmpty() || onlyIDs.has_value();
}

bool RowFilter::matches(const RenameRow &row) const
{
    return Matcher(*this).matches(row);
}

bool RowFilter::matches(const FileItem &item, const QString &proposedName) const
{
    return Matcher(*this).matches(item, proposedName);
}

QList<RenameRow> RowFilter::filter(const QList<RenameRow> &rows) const
{
    if (!isActive())
        return rows;
    Matcher matcher(*this);
    QList<RenameRow> kept;
    for (const RenameRow &row : rows) {
        if (matcher.matches(row))
            kept.append(row);
    }
    return kept;
}

RowFilter::Matcher::Matcher(const RowFilter &filter)
    : m_filter(filter)
{
    const QString text = filter.trimmedText();
    // With blank text the search stays null, which passesRest() takes as a match for every name.
    if (!text.isEmpty())
        m_search = std::make_unique<LocalizedSearch>(text);
}

// Defined where LocalizedSearch is a complete type, as deleting it through a std::unique_ptr
// requires.
RowFilter::Matcher::~Matcher() = default;

bool RowFilter::Matcher::passesFacets(const QString &path, bool isDirectory) const
{
    // Folders are tested like files: "Photos.2024" has the extension "2024".
    const QString ext = Text::lower(PathText::pathExtension(path));
    // The extension is in lower case here, so the filter's own extensions match only if they are
    // too. When both sets are filled, a file must satisfy both.
    if (!m_filter.kinds.isEmpty() && !m_filter.kinds.contains(FileKinds::forExtension(ext, isDirectory)))
        return false;
    return m_filter.extensions.isEmpty() || m_filter.extensions.contains(ext);
}

bool RowFilter::Matcher::passesRest(const QUuid &id, const QString &oldName, const QString &otherName)
{
    // A present but empty id set lets nothing through, whereas empty kinds or extensions restrict
    // nothing.
    if (m_filter.onlyIDs && !m_filter.onlyIDs->contains(id))
        return false;
    return !m_search || m_search->foundIn(oldName) || m_search->foundIn(otherName);
}

// The path, its extension and kind are worked out only for a filter by kind or extension:
// a search of a long list does without them.
bool RowFilter::Matcher::matches(const RenameRow &row)
{
    const bool facets = !m_filter.kinds.isEmpty() || !m_filter.extensions.isEmpty();
    if (facets && !passesFacets(row.path(), row.isDirectory))
        return false;
    // Searches the name before collision numbering, so an added number does not affect the match.
    // A row without a proposed name falls back to its new name.
    return passesRest(row.id, row.oldName, row.proposedName.value_or(row.newName));
}

bool RowFilter::Matcher::matches(const FileItem &item, const QString &proposedName)
{
    const bool facets = !m_filter.kinds.isEmpty() || !m_filter.extensions.isEmpty();
    if (facets && !passesFacets(item.path(), item.isDirectory))
        return false;
    return passesRest(item.id, item.originalName, proposedName);
}
