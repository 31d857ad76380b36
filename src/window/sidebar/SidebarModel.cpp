/*
 * Presents the controller's sidebar as a two-level item model and keeps it in step by small row
 * changes. A controller signal runs sync, which takes a snapshot from wantedRows and lets syncList
 * reshape the Node tree to match it. Views read that tree through indexes that carry a Node
 * pointer. Nodes live on the heap under unique_ptr, so a Node keeps its address while its row
 * moves, and persistent indexes and children's parent pointers stay valid.
 */
#include "window/sidebar/SidebarModel.h"

#include "session/RenamePreviewViewModel.h"
#include "window/sidebar/SidebarDragItem.h"
#include "window/style/SymbolIcons.h"

#include <QMimeData>

SidebarModel::SidebarModel(RenamePreviewViewModel &controller, QObject *parent)
    : QAbstractItemModel(parent), m_controller(controller)
{
    connect(&controller, &RenamePreviewViewModel::renamersChanged, this, &SidebarModel::sync);
    connect(&controller, &RenamePreviewViewModel::layoutChanged, this, &SidebarModel::sync);
    // Fills the rows at once, since the signals only report later changes.
    sync();
}

SidebarModel::~SidebarModel() = default;

// An invalid index gives null, which childrenOf reads as the top level; the lookups below rely on
// that pairing.
SidebarModel::Node *SidebarModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

const std::vector<std::unique_ptr<SidebarModel::Node>> &SidebarModel::childrenOf(const Node *node) const
{
    return node ? node->children : m_rows;
}

// The row is searched among the siblings and not stored in the Node, so inserting or moving rows
// leaves no numbers to correct.
int SidebarModel::rowOf(const Node *node) const
{
    const auto &siblings = childrenOf(node->parent);
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == node)
            return int(i);
    }
    return -1;
}

QModelIndex SidebarModel::indexOf(const Node *node) const
{
    return node ? createIndex(rowOf(node), 0, const_cast<Node *>(node)) : QModelIndex();
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent has column -1 and passes, as it stands for the top level.
    if (column != 0 || row < 0 || parent.column() > 0)
        return {};
    const auto &rows = childrenOf(nodeOf(parent));
    if (size_t(row) >= rows.size())
        return {};
    return createIndex(row, 0, rows[size_t(row)].get());
}

QModelIndex SidebarModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(nodeOf(parent)).size());
}

int SidebarModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case Qt::DecorationRole:
        if (node->kind == Kind::folder)
            return SymbolIcons::icon(QStringLiteral("folder"));
        return {};
    case Qt::AccessibleDescriptionRole:
        if (node->kind == Kind::folder)
            return node->count == 1 ? QStringLiteral("Folder, 1 renamer")
                                    : QStringLiteral("Folder, %1 renamers").arg(node->count);
        return {};
    case KindRole:
        return int(node->kind);
    case IDRole:
        return node->id;
    case CountRole:
        return node->count;
    case FolderIDRole:
        if (node->kind == Kind::folder)
            return node->id;
        // The placeholder line reports its folder as well; a top-level renamer gives an invalid
        // QVariant.
        return node->parent ? QVariant(node->parent->id) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    // The invalid index is the space outside the rows, where a drop goes to the top level.
    if (!node)
        return Qt::ItemIsDropEnabled;
    switch (node->kind) {
    // Without the drop flag the view offers only the places above and below a renamer, never the
    // one on it.
    case Kind::renamer: return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    case Kind::folder: return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    case Kind::placeholder: return Qt::ItemIsEnabled;
    }
    return Qt::NoItemFlags;
}

QVariant SidebarModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Renamers");
    return QAbstractItemModel::headerData(section, orientation, role);
}

SidebarModel::Kind SidebarModel::kindOf(const QModelIndex &index)
{
    // An invalid index has no data, which converts to 0 and so reads as Kind::renamer. Check
    // validity before asking for the kind.
    return Kind(index.data(KindRole).toInt());
}

QString SidebarModel::idOf(const QModelIndex &index)
{
    return index.data(IDRole).toString();
}

QModelIndex SidebarModel::renamerIndex(const QString &renamerID) const
{
    for (const auto &row : m_rows) {
        if (row->kind == Kind::renamer && row->id == renamerID)
            return indexOf(row.get());
        for (const auto &child : row->children) {
            if (child->kind == Kind::renamer && child->id == renamerID)
                return indexOf(child.get());
        }
    }
    return {};
}

QModelIndex SidebarModel::folderIndex(const QString &folderID) const
{
    for (const auto &row : m_rows) {
        if (row->kind == Kind::folder && row->id == folderID)
            return indexOf(row.get());
    }
    return {};
}

// --- drag and drop ------------------------------------------------------------------------

QStringList SidebarModel::mimeTypes() const
{
    return {SidebarDragItem::mimeType()};
}

QMimeData *SidebarModel::mimeData(const QModelIndexList &indexes) const
{
    // The first renamer or folder makes the drag. The break leaves only the switch, so a
    // placeholder is passed over; with nothing else in the list the result is null, which callers
    // must check.
    for (const QModelIndex &index : indexes) {
        switch (kindOf(index)) {
        case Kind::renamer: return SidebarDragItem::renamer(idOf(index)).toMimeData();
        case Kind::folder: return SidebarDragItem::folder(idOf(index)).toMimeData();
        case Kind::placeholder: break;
        }
    }
    return nullptr;
}

Qt::DropActions SidebarModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool SidebarModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    // Only the origin is checked here, not the place; SidebarTree::dragMoveEvent refuses a folder
    // over another folder's inside.
    return SidebarDragItem::isOwnDrag(data);
}

bool SidebarModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return false;
}

// --- following the controller ---------------------------------------------------------------

QList<SidebarModel::Wanted> SidebarModel::wantedRows() const
{
    QList<Wanted> rows;
    for (const RenamePreviewViewModel::SidebarItem &item : m_controller.sidebarItems()) {
        if (item.kind == RenamePreviewViewModel::SidebarItem::Kind::renamer) {
            rows.append({Kind::renamer, item.renamer.uuid, item.renamer.name, 0, {}});
            continue;
        }
        // The count is taken from the renamers before the placeholder is added, so an empty folder
        // has one child row but a count of 0.
        Wanted folder{Kind::folder, item.folderID, item.folderName, int(item.renamers.size()), {}};
        for (const RenameSequence &renamer : item.renamers)
            folder.children.append({Kind::renamer, renamer.uuid, renamer.name, 0, {}});
        if (folder.children.isEmpty())
            folder.children.append({Kind::placeholder, QString(), QStringLiteral("No renamers"), 0, {}});
        rows.append(folder);
    }
    return rows;
}

std::unique_ptr<SidebarModel::Node> SidebarModel::makeNode(const Wanted &wanted, Node *parent) const
{
    auto node = std::make_unique<Node>();
    node->kind = wanted.kind;
    node->id = wanted.id;
    node->name = wanted.name;
    node->count = wanted.count;
    node->parent = parent;
    // Children are built along with their parent, so one insert signal for a folder row covers its
    // whole content.
    for (const Wanted &child : wanted.children)
        node->children.push_back(makeNode(child, node.get()));
    return node;
}

void SidebarModel::sync()
{
    // SidebarTree counts m_syncing up and down on this pair, so that selection changes caused by
    // rows going away are not passed on as the user's choice. Both signals must be emitted, in
    // this order.
    emit aboutToSync();
    syncList(QModelIndex(), nullptr, wantedRows());
    emit synced();
}

// Turns the rows under one parent into the wanted ones: walks the wanted list, moving an
// existing row up into place, inserting a row that is new, updating what changed; the
// rows that are left over at the end are the ones that went away.
void SidebarModel::syncList(const QModelIndex &parentIndex, Node *parentNode, const QList<Wanted> &wanted)
{
    auto &rows = parentNode ? parentNode->children : m_rows;
    // With rows A, B, C and wanted C, A, D: C moves from 2 to 0, A is then in place at 1, D is
    // inserted at 2, and B, pushed to 3, is removed at the end.
    for (int i = 0; i < wanted.size(); ++i) {
        const Wanted &want = wanted[i];
        int found = -1;
        // Rows before i already match the wanted list, so the search starts at i and a match can
        // only move up.
        for (size_t j = size_t(i); j < rows.size(); ++j) {
            if (rows[j]->kind == want.kind && rows[j]->id == want.id) {
                found = int(j);
                break;
            }
        }
        if (found < 0) {
            beginInsertRows(parentIndex, i, i);
            rows.insert(rows.begin() + i, makeNode(want, parentNode));
            endInsertRows();
            // makeNode has already filled in the children, so a new folder needs no further pass.
            continue;
        }
        if (found != i) {
            // Here found is greater than i, so the target lies outside the moved range, as
            // beginMoveRows requires.
            beginMoveRows(parentIndex, found, found, parentIndex, i);
            std::unique_ptr<Node> moved = std::move(rows[size_t(found)]);
            rows.erase(rows.begin() + found);
            rows.insert(rows.begin() + i, std::move(moved));
            endMoveRows();
        }
        Node *node = rows[size_t(i)].get();
        if (node->name != want.name || node->count != want.count) {
            node->name = want.name;
            node->count = want.count;
            const QModelIndex changed = index(i, 0, parentIndex);
            emit dataChanged(changed, changed);
        }
        // When an empty folder gets its first renamer, that row goes in at 0 and the placeholder
        // is removed afterwards, so the folder is never without a child row in between.
        if (node->kind == Kind::folder)
            syncList(index(i, 0, parentIndex), node, want.children);
    }
    // A renamer that changed folders is removed under the old parent and inserted as a new Node
    // under the new one, in whichever order the parents are visited. Look it up by uuid only after
    // synced, as SidebarTree does to select it again.
    if (rows.size() > size_t(wanted.size())) {
        beginRemoveRows(parentIndex, int(wanted.size()), int(rows.size()) - 1);
        rows.erase(rows.begin() + wanted.size(), rows.end());
        endRemoveRows();
    }
}
