/*
 * Presents a FolderContents as a table of name, size and date. The entries never move: m_rows
 * lists the entry index for each visible row, and sorting or hiding only builds a new m_rows
 * through rowsOf. New contents reset the model, while a change of sorting or of hidden names goes
 * through relayout, which keeps the views' persistent indexes on their entries. Icons are looked
 * up on demand and cached by extension until the contents change.
 */
#include "window/panels/FolderEntriesModel.h"

#include "window/style/DataSizeText.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>

FolderEntriesModel::FolderEntriesModel(QObject *parent) : QAbstractTableModel(parent) {}

// Rows arranged beforehand are taken only if they were made for the sorting in force now; if the
// user has sorted differently in the meantime, they are made afresh. They must come from rowsOf on
// these same contents, as they are indexes into its entries.
void FolderEntriesModel::setContents(FolderContents contents, std::optional<std::pair<Sorting, std::vector<int>>> rows)
{
    beginResetModel();
    m_contents = std::move(contents);
    // Without a rank for each entry, as after a read that was cancelled early, the entries' own
    // order serves as name order.
    if (m_contents.nameRank.size() != size_t(m_contents.entries.size())) {
        m_contents.nameRank.resize(size_t(m_contents.entries.size()));
        std::iota(m_contents.nameRank.begin(), m_contents.nameRank.end(), 0);
    }
    m_iconByExtension.clear();
    if (rows && rows->first == m_sorting && rows->second.size() <= size_t(m_contents.entries.size()))
        m_rows = std::move(rows->second);
    else
        m_rows = rowsOf(m_contents, m_sorting);
    endResetModel();
}

FolderContents FolderEntriesModel::takeContents()
{
    beginResetModel();
    FolderContents taken = std::move(m_contents);
    // A move leaves plain members such as readable as they were, so the model is given fresh,
    // empty contents.
    m_contents = FolderContents();
    m_rows.clear();
    m_iconByExtension.clear();
    endResetModel();
    return taken;
}

void FolderEntriesModel::setShowHidden(bool show)
{
    if (m_sorting.showHidden == show)
        return;
    relayout([this, show] {
        m_sorting.showHidden = show;
        m_rows = rowsOf(m_contents, m_sorting);
    });
}

void FolderEntriesModel::sort(int column, Qt::SortOrder order)
{
    // Views pass -1 for "no sort column"; the present order then stays.
    if (column < 0 || column >= columnCount_)
        return;
    relayout([this, column, order] {
        m_sorting.column = column;
        m_sorting.order = order;
        m_rows = rowsOf(m_contents, m_sorting);
    });
}

// Works from its two arguments alone and touches no member of the model. Ranks differ from entry
// to entry, so no two keys are equal and the unstable std::sort still gives one definite order.
std::vector<int> FolderEntriesModel::rowsOf(const FolderContents &contents, const Sorting &sorting)
{
    // The order is made on small keys held side by side, never on the entries themselves:
    // 100,000 of them sort in a few milliseconds.
    struct Key
    {
        quint64 primary; // folders first, then the column's value
        int rank;        // the name's place, for ties and for the name column
        int entry;
    };
    const QList<FolderEntry> &entries = contents.entries;
    const std::vector<int> &rank = contents.nameRank;
    const bool ranked = rank.size() == size_t(entries.size());
    const bool ascending = sorting.order == Qt::AscendingOrder;
    constexpr quint64 fileBit = quint64(1) << 63;
    constexpr quint64 valueMask = fileBit - 1;
    std::vector<Key> keys;
    keys.reserve(size_t(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const FolderEntry &entry = entries[i];
        if (entry.isHidden && !sorting.showHidden)
            continue;
        // Each value fits in the 63 bits below the folder bit.
        quint64 value = 0;
        if (sorting.column == sizeColumn) {
            // Shifted by one so that an unknown size (-1) becomes 0 and an empty file 1.
            value = quint64(std::max<qint64>(entry.size, -1) + 1);
        } else if (sorting.column == modifiedColumn) {
            constexpr qint64 reach = qint64(1) << 62; // far beyond any real date, either way
            // Moves the range from -2^62 up to 2^62 - 1 onto 0 up to 2^63 - 1. An unknown date,
            // the lowest qint64, is clamped to 0 and so sorts as the oldest.
            value = quint64(std::clamp(entry.modified, -reach, reach - 1) + reach);
        }
        // Descending order mirrors the value but not the folder bit, so folders stay on top either
        // way. Sizes 0 and 100 have the values 1 and 101; mirrored, the larger file gets the
        // smaller key and comes first.
        if (!ascending)
            value = valueMask - value;
        const quint64 primary = (entry.isDirectory ? 0 : fileBit) | value;
        const int place = ranked ? rank[size_t(i)] : i;
        // The rank is negated too, so that names run backwards in descending order; for the name
        // column, where all values are equal, this alone does the reversing.
        keys.push_back({primary, ascending ? place : -place, i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return a.primary != b.primary ? a.primary < b.primary : a.rank < b.rank;
    });
    std::vector<int> rows;
    rows.reserve(keys.size());
    for (const Key &key : keys)
        rows.push_back(key.entry);
    return rows;
}

// Runs a change of m_rows while keeping selection and current row on the same entries. The
// `change` passed in must replace only the rows, not the entries, because entry indexes link the
// old rows to the new.
void FolderEntriesModel::relayout(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Asked for after the signal, since views may create persistent indexes in answer to it.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> entryOf;
    entryOf.reserve(size_t(from.size()));
    // Noted before the change, while the old rows can still be looked up.
    for (const QModelIndex &index : from)
        entryOf.push_back(m_rows[size_t(index.row())]);
    change();
    QModelIndexList to;
    if (!from.isEmpty()) {
        std::vector<int> rowOfEntry(size_t(m_contents.entries.size()), -1);
        for (size_t row = 0; row < m_rows.size(); ++row)
            rowOfEntry[size_t(m_rows[row])] = int(row);
        to.reserve(from.size());
        for (qsizetype i = 0; i < from.size(); ++i) {
            const int row = rowOfEntry[size_t(entryOf[size_t(i)])];
            // An entry that is no longer listed, such as a hidden one just filtered out, gets an
            // invalid index and so drops out of the selection.
            to.append(row < 0 ? QModelIndex() : index(row, from[i].column()));
        }
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Searches the visible rows only: a hidden name gives -1 while hidden names are off. Bytes are
// compared because different names can show as the same text.
int FolderEntriesModel::rowOfName(const QByteArray &name) const
{
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_contents.entries[m_rows[row]].name == name)
            return int(row);
    }
    return -1;
}

int FolderEntriesModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FolderEntriesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QIcon FolderEntriesModel::iconOf(const FolderEntry &entry) const
{
    if (entry.isDirectory) {
        static const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        return folder;
    }
    // Must be the same function that filed the icon names when the folder was read, or the look-up
    // would miss.
    const QString extension = iconExtension(entry.displayName);
    auto found = m_iconByExtension.constFind(extension);
    if (found != m_iconByExtension.cend())
        return *found;
    QIcon icon;
    for (const QString &name : m_contents.iconNames.value(extension)) {
        // Takes the first name the icon theme knows; the specific icon comes before the generic
        // one.
        if (!name.isEmpty() && (icon = QIcon::fromTheme(name), !icon.isNull()))
            break;
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    m_iconByExtension.insert(extension, icon);
    return icon;
}

QVariant FolderEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FolderEntry &item = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case nameColumn: return item.displayName;
        case sizeColumn: return item.size < 0 ? QString() : dataSizeText(item.size);
        case modifiedColumn:
            // The lowest value marks an unknown date and shows as an empty cell instead of a date
            // in the far past.
            if (item.modified == std::numeric_limits<qint64>::min())
                return QString();
            return QLocale().toString(QDateTime::fromMSecsSinceEpoch(item.modified).toLocalTime(),
                                      QLocale::ShortFormat);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == nameColumn)
            return iconOf(item);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == sizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default: break;
    }
    return {};
}

QVariant FolderEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case nameColumn: return QStringLiteral("Name");
    case sizeColumn: return QStringLiteral("Size");
    case modifiedColumn: return QStringLiteral("Date Modified");
    }
    return {};
}
