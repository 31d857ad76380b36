#include "engine/RowFilter.h"

#include "model/FileItem.h"
#include "platform/LocalizedSearch.h"
#include "platform/PathText.h"
#include "platform/Text.h"

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString RowFilter::trimmedText() const
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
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
    if (!text.isEmpty())
        m_search = std::make_unique<LocalizedSearch>(text);
}

RowFilter::Matcher::~Matcher() = default;

bool RowFilter::Matcher::passes(FileKind kind, const QString &lowerExtension, const QUuid &id,
                                const QString &oldName, const QString &otherName)
{
    if (!m_filter.kinds.isEmpty() && !m_filter.kinds.contains(kind))
        return false;
    if (!m_filter.extensions.isEmpty() && !m_filter.extensions.contains(lowerExtension))
        return false;
    if (m_filter.onlyIDs && !m_filter.onlyIDs->contains(id))
        return false;
    return !m_search || m_search->foundIn(oldName) || m_search->foundIn(otherName);
}

bool RowFilter::Matcher::matches(const RenameRow &row)
{
    // Folders are tested like files: "Photos.2024" has the extension "2024".
    const QString ext = Text::lower(PathText::pathExtension(row.path()));
    return passes(FileKinds::forExtension(ext, row.isDirectory), ext, row.id, row.oldName, row.proposedName.value_or(row.newName));
}

bool RowFilter::Matcher::matches(const FileItem &item, const QString &proposedName)
{
    const QString ext = Text::lower(PathText::pathExtension(item.path()));
    return passes(FileKinds::forExtension(ext, item.isDirectory), ext, item.id, item.originalName, proposedName);
}
