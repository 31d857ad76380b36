/*
 * Presents the controller's visible rows to a Qt view and turns row drags into moves in the
 * controller. Rows flow one way: the controller signals a change, the list held here is compared
 * with the new one, and the view is told either that a range of cells changed or that the layout
 * did. The held list is swapped between computing a change and announcing it, since views read the
 * model again as soon as they hear the signal. A drop never edits the held list; it asks the
 * controller to move the files.
 */
#include "window/files/FileTableModel.h"

#include "session/BackgroundFree.h"
#include "session/RenamePreviewViewModel.h"
#include "window/common/FileIcon.h"
#include "window/common/NewNameCell.h"

#include <QHash>
#include <QMimeData>
#include <QSet>

const QString FileTableModel::rowsMimeType = QStringLiteral("application/x-quorvantile.rows");

namespace {

// The payload of a row drag: one line per row, its offset and its id, so that a drop
// after the list changed under the drag still moves the files that were dragged.
QByteArray encodeRows(const QList<QPair<int, QUuid>> &rows)
{
    QByteArray data;
    for (const auto &[offset, id] : rows)
        data += QByteArray::number(offset) + ' ' + id.toByteArray(QUuid::WithoutBraces) + '\n';
    return data;
}

// Reads back what encodeRows wrote. The piece after the last newline is empty and is skipped, and
// a line without a space, with a bad number or with an invalid id is dropped without affecting the
// others.
QList<QPair<int, QUuid>> decodeRows(const QByteArray &data)
{
    QList<QPair<int, QUuid>> rows;
    for (const QByteArray &line : data.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        bool ok = false;
        const int offset = line.left(space).toInt(&ok);
        const QUuid id = QUuid::fromString(QLatin1String(line.mid(space + 1)));
        if (ok && !id.isNull())
            rows.append({offset, id});
    }
    return rows;
}

} // namespace

// The controller is held by reference, so it must outlive the model.
FileTableModel::FileTableModel(RenamePreviewViewModel &controller, QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller), m_rows(controller.visibleRows())
{
    connect(&controller, &RenamePreviewViewModel::rowsChanged, this, &FileTableModel::controllerRowsChanged);
}

// A linear search from the top, so its cost grows with the list.
int FileTableModel::rowOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return int(i);
    }
    return -1;
}

void FileTableModel::controllerRowsChanged()
{
    const QList<RenameRow> &now = m_controller.visibleRows();
    // Shared storage means these rows were already taken over, so there is nothing to announce.
    if (now.isSharedWith(m_rows))
        return;
    // The notice describes the change from the rows of the previous notice. When a slot
    // before this one changed the controller again, the rows here are already newer than
    // the notice; their own notice follows. So the ids are compared here (a fraction of a
    // millisecond at 100,000 rows) and the notice only narrows what changed.
    bool sameIDs = now.size() == m_rows.size();
    for (qsizetype i = 0; sameIDs && i < now.size(); ++i)
        sameIDs = now.at(i).id == m_rows.at(i).id;
    if (!sameIDs) {
        announceNewList(now);
        return;
    }
    const VisibleRowsChange &change = m_controller.visibleRowsChange();
    // All rows count as changed unless the notice names a range for the same ids. The range
    // excludes its end and is clamped to the list: with 10 rows, 4 to 50 becomes 4 to 10, while 12
    // to 15 becomes 10 to 10, which is empty and emits nothing.
    qsizetype first = 0;
    qsizetype end = now.size();
    if (change.kind == VisibleRowsChange::Kind::sameIDs) {
        first = std::clamp<qsizetype>(change.first, 0, now.size());
        end = std::clamp<qsizetype>(change.end, first, now.size());
    }
    freeInBackground(std::exchange(m_rows, now));
    if (first < end)
        emit dataChanged(index(int(first), 0), index(int(end - 1), ColumnCount - 1));
}

void FileTableModel::announceNewList(const QList<RenameRow> &now)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // Read only after the signal above, because its receivers may create persistent indexes in
    // response.
    const QModelIndexList before = persistentIndexList();
    // Only the few ids that persistent indexes point at are looked for, in one pass.
    QHash<QUuid, int> wanted;
    // These indexes still count in the old rows, so m_rows must not be swapped until both loops
    // over them are done. Several indexes on one row share one entry.
    for (const QModelIndex &index : before)
        wanted.insert(m_rows.at(index.row()).id, -1);
    qsizetype left = wanted.size();
    for (qsizetype i = 0; left > 0 && i < now.size(); ++i) {
        const auto found = wanted.find(now.at(i).id);
        // The test for a negative value keeps the first match and stops an id from being counted
        // down twice, which would end the search too early.
        if (found != wanted.end() && *found < 0) {
            *found = int(i);
            --left;
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    // Entries of the two lists must pair up by position, so a row that is gone still adds an
    // invalid index.
    for (const QModelIndex &index : before) {
        const int row = wanted.value(m_rows.at(index.row()).id, -1);
        after.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    freeInBackground(std::exchange(m_rows, now));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

int FileTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RenameRow &row = m_rows.at(index.row());
    // Answered before the column is looked at, so any column's index gives the row's id.
    if (role == RowIDRole)
        return QVariant::fromValue(row.id);
    switch (index.column()) {
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return row.oldName;
        case Qt::DecorationRole: return FileIcon::icon(row.url, row.isDirectory);
        default: return {};
        }
    case BadgeColumn:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (row.isNamePending)
                return QString();
            return row.willRename() ? QStringLiteral("Rename") : QString();
        default: return {};
        }
    case NewNameColumn: {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole &&
            role != Qt::AccessibleDescriptionRole)
            return {};
        // Built only after the roles are checked, so that other roles, asked for often while
        // painting, cost nothing.
        const NewNameCell cell = newNameCell(row, false);
        switch (role) {
        case Qt::DisplayRole: return cell.text;
        case Qt::AccessibleTextRole: return cell.accessibleText;
        case Qt::ToolTipRole: return cell.toolTip.isEmpty() ? QVariant() : QVariant(cell.toolTip);
        case Qt::AccessibleDescriptionRole: return cell.markerAccessibleText;
        default: return {};
        }
    }
    default: return {};
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case NameColumn: return QStringLiteral("Name");
    case BadgeColumn: return QStringLiteral("Status");
    case NewNameColumn: return QStringLiteral("New Name");
    default: return {};
    }
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex &index) const
{
    const bool reorders = !m_controller.hasActiveFilter();
    // Rows are dropped between rows, so the list itself takes the drop; a row does not
    // (a drop on a row's middle goes before or after it, whichever half it hits).
    if (!index.isValid())
        return reorders ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (reorders)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::DropActions FileTableModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions FileTableModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList FileTableModel::mimeTypes() const
{
    return {rowsMimeType};
}

QMimeData *FileTableModel::mimeData(const QModelIndexList &indexes) const
{
    QSet<int> seen;
    QList<QPair<int, QUuid>> rows;
    for (const QModelIndex &index : indexes) {
        // A selected row can arrive as one index per column; indexes in rows 5, 5 and 2 give the
        // offsets 2 and 5 after sorting.
        if (!index.isValid() || index.row() >= m_rows.size() || seen.contains(index.row()))
            continue;
        seen.insert(index.row());
        rows.append({index.row(), m_rows.at(index.row()).id});
    }
    if (rows.isEmpty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    auto *data = new QMimeData;
    data->setData(rowsMimeType, encodeRows(rows));
    return data;
}

bool FileTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &) const
{
    return data && action == Qt::MoveAction && data->hasFormat(rowsMimeType) && !m_controller.hasActiveFilter();
}

bool FileTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                  const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A drop on a row (not between two) puts the rows before it.
    int destination = row;
    // Without a row between two others, the drop goes before the row it hit, or to the end when it
    // hit none.
    if (destination < 0)
        destination = parent.isValid() ? parent.row() : int(m_rows.size());
    QSet<qsizetype> offsets;
    for (const auto &[offset, id] : decodeRows(data->data(rowsMimeType))) {
        // The offset is trusted only while the same id is still there. A file dragged from row 7
        // after two rows were added above it is found by rowOf at 9; one no longer shown is left
        // out.
        if (offset >= 0 && offset < m_rows.size() && m_rows.at(offset).id == id) {
            offsets.insert(offset);
        } else if (const int now = rowOf(id); now >= 0) {
            offsets.insert(now);
        }
    }
    if (offsets.isEmpty())
        return false;
    // Offsets and destination both count in the list as it stands, with the dragged rows still in
    // place.
    m_controller.moveFiles(offsets, destination);
    return true;
}
