/*
 * Maps table rows to folder entries through m_rows, a list of entry indexes that is filtered and
 * sorted again whenever the listing, the hidden setting or the sort changes. A new listing goes
 * through a model reset; the other two changes go through relayout(), which carries persistent
 * indexes across the rebuild. Cells are read through that mapping, so the entries stay in place
 * while rows move. Icons are looked up on demand and kept per extension until the next listing.
 */
#include "window/FolderEntriesModel.h"

#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <numeric>

FolderEntriesModel::FolderEntriesModel(QObject *parent) : QAbstractTableModel(parent) {}

void FolderEntriesModel::setContents(FolderContents contents)
{
    beginResetModel();
    m_contents = std::move(contents);
    // The sort reads a rank for each entry without a bounds check, so the sizes must match. If
    // they differ, the missing ranks are replaced by 0, 1, 2 and so on, which makes name order the
    // order of the listing.
    if (m_contents.nameRank.size() != size_t(m_contents.entries.size())) {
        m_contents.nameRank.resize(size_t(m_contents.entries.size()));
        std::iota(m_contents.nameRank.begin(), m_contents.nameRank.end(), 0);
    }
    // Emptied with the listing, so the cache holds no more than the extensions of one folder.
    m_iconByExtension.clear();
    rebuildRows();
    endResetModel();
}

void FolderEntriesModel::setShowHidden(bool show)
{
    if (m_showHidden == show)
        return;
    // The rebuild must happen inside the callback: relayout() has to read the old rows before they
    // are replaced.
    relayout([this, show] {
        m_showHidden = show;
        rebuildRows();
    });
}

void FolderEntriesModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the table, such as Qt's -1 for no sorting, leaves the current order as it
    // is.
    if (column < 0 || column >= columnCount_)
        return;
    relayout([this, column, order] {
        m_sortColumn = column;
        m_sortOrder = order;
        rebuildRows();
    });
}

void FolderEntriesModel::rebuildRows()
{
    const QList<FolderEntry> &entries = m_contents.entries;
    m_rows.clear();
    m_rows.reserve(size_t(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        // Three entries with the second one hidden give the rows {0, 2} before sorting.
        if (m_showHidden || !entries[i].isHidden)
            m_rows.push_back(i);
    }
    const std::vector<int> &rank = m_contents.nameRank;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // Folders first in either direction; then the column, then the name.
    const auto before = [&](int a, int b) {
        const FolderEntry &x = entries[a];
        const FolderEntry &y = entries[b];
        if (x.isDirectory != y.isDirectory)
            return x.isDirectory;
        // Descending order swaps the operands instead of negating the result: equal values must
        // compare false both ways, or std::sort would have no valid order to work with.
        if (m_sortColumn == sizeColumn && x.size != y.size)
            return ascending ? x.size < y.size : y.size < x.size;
        if (m_sortColumn == modifiedColumn && x.modified != y.modified)
            return ascending ? x.modified < y.modified : y.modified < x.modified;
        // The name follows the direction too: with sizes equal and the order descending, rank 7
        // comes before rank 2.
        return ascending ? rank[size_t(a)] < rank[size_t(b)] : rank[size_t(b)] < rank[size_t(a)];
    };
    std::sort(m_rows.begin(), m_rows.end(), before);
}

void FolderEntriesModel::relayout(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Collected only after the signal above, because a selection model may create persistent
    // indexes in answer to it.
    const QModelIndexList from = persistentIndexList();
    // Rows are about to change, but entry indexes are not, so each persistent index is remembered
    // by its entry. This holds only while `change` leaves m_contents.entries alone.
    std::vector<int> entryOf;
    entryOf.reserve(size_t(from.size()));
    for (const QModelIndex &index : from)
        entryOf.push_back(m_rows[size_t(index.row())]);
    change();
    QModelIndexList to;
    if (!from.isEmpty()) {
        // The inverse of m_rows, built once so that each lookup is direct. With three entries and
        // the rows {2, 0} it becomes {1, -1, 0}, where -1 marks an entry that is not shown.
        std::vector<int> rowOfEntry(size_t(m_contents.entries.size()), -1);
        for (size_t row = 0; row < m_rows.size(); ++row)
            rowOfEntry[size_t(m_rows[row])] = int(row);
        to.reserve(from.size());
        for (qsizetype i = 0; i < from.size(); ++i) {
            const int row = rowOfEntry[size_t(entryOf[size_t(i)])];
            // An entry that has just been hidden gets an invalid index, which drops it from the
            // selection.
            to.append(row < 0 ? QModelIndex() : index(row, from[i].column()));
        }
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FolderEntriesModel::rowOfName(const QByteArray &name) const
{
    // A linear search that compares the exact bytes of `name`, not the display name.
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_contents.entries[m_rows[row]].name == name)
            return int(row);
    }
    return -1;
}

int FolderEntriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FolderEntriesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QIcon FolderEntriesModel::iconOf(const FolderEntry &entry) const
{
    if (entry.isDirectory) {
        // Looked up once for the whole run; setContents() does not renew it.
        static const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        return folder;
    }
    // One lookup per extension: a folder of photos asks once.
    const qsizetype dot = entry.displayName.lastIndexOf(u'.');
    // A leading dot does not start an extension: ".profile" and "README" both give an empty one,
    // while "a.tar.GZ" gives "gz".
    const QString extension = dot > 0 ? entry.displayName.mid(dot + 1).toLower() : QString();
    auto found = m_iconByExtension.constFind(extension);
    if (found != m_iconByExtension.cend())
        return *found;
    static const QMimeDatabase database;
    // Only the made-up name is matched, so no file is opened to find its type.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    m_iconByExtension.insert(extension, icon);
    return icon;
}

QVariant FolderEntriesModel::data(const QModelIndex &index, int role) const
{
    // entry() indexes m_rows unchecked, so a row past the end has to be turned away first.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FolderEntry &item = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case nameColumn: return item.displayName;
        case sizeColumn: return item.size < 0 ? QString() : QLocale().formattedDataSize(item.size);
        case modifiedColumn:
            return item.modified.isValid() ? QLocale().toString(item.modified.toLocalTime(), QLocale::ShortFormat)
                                           : QString();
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
