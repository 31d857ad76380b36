#include "window/sidebar/SidebarTree.h"

#include "session/RenamePreviewViewModel.h"
#include "window/RenamerView.h"
#include "window/sidebar/SidebarDelegate.h"
#include "window/sidebar/SidebarMenus.h"
#include "window/sidebar/SidebarModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>

#include <limits>

namespace {

// Draws the drop line in the accent colour, and no frame around a folder header: the
// header's own highlight shows that the drop goes into it.
class DropIndicatorStyle final : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorItemViewItemDrop) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (option->rect.height() > 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        const int y = option->rect.top();
        painter->drawLine(option->rect.left() + 4, y, option->rect.right() - 4, y);
        painter->restore();
    }
};

} // namespace

SidebarTree::SidebarTree(RenamerView &view, QWidget *parent) : QTreeView(parent), m_view(view)
{
    setObjectName(QStringLiteral("renamerSidebar"));
    setAccessibleName(QStringLiteral("Renamers"));
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Names are edited only through the view's inlineEdit, never by Qt's own triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(false);
    setAnimated(false);
    setIndentation(16);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drags start here (startItemDrag); drops are taken as DragDrop, not InternalMove,
    // which would refuse every drop whose source Qt does not report.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    auto *style = new DropIndicatorStyle;
    style->setParent(this);
    setStyle(style);

    m_model = new SidebarModel(view.model(), this);
    // Setting the model announces an empty selection, which is not the user's.
    ++m_syncing;
    setModel(m_model);
    --m_syncing;
    setItemDelegate(new SidebarDelegate(view, this));

    connect(m_model, &SidebarModel::aboutToSync, this, [this] { ++m_syncing; });
    connect(m_model, &SidebarModel::synced, this, [this] {
        --m_syncing;
        applyExpansion();
        showControllerSelection();
        showInlineEdit();
    });
    connect(&view.model(), &RenamePreviewViewModel::selectedRenamerChanged, this, &SidebarTree::showControllerSelection);
    connect(&view, &RenamerView::collapsedFoldersChanged, this, &SidebarTree::applyExpansion);
    connect(&view, &RenamerView::inlineEditChanged, this, &SidebarTree::showInlineEdit);
    connect(&view, &RenamerView::dropTargetFolderIDChanged, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) { userExpanded(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) { userExpanded(index, false); });

    applyExpansion();
    showControllerSelection();
    showInlineEdit();
}

// --- selection ----------------------------------------------------------------------------

QItemSelectionModel::SelectionFlags SidebarTree::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Folder headers, the "No renamers" line and the empty space below the rows keep
    // the selection as it is: the renamer in use stays in use.
    if (!index.isValid() || !(m_model->flags(index) & Qt::ItemIsSelectable))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void SidebarTree::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    std::optional<QString> chosen;
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        if (SidebarModel::kindOf(index) == SidebarModel::Kind::renamer) {
            chosen = SidebarModel::idOf(index);
            break;
        }
    }
    // The controller hears of it on the next turn, never inside the view's own update.
    QPointer<RenamerView> view(&m_view);
    QTimer::singleShot(0, this, [view, chosen] {
        if (view)
            view->model().selectRenamer(chosen);
    });
}

bool SidebarTree::isShown(const QModelIndex &index) const
{
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        if (!isExpanded(parent))
            return false;
    }
    return true;
}

void SidebarTree::showControllerSelection()
{
    ++m_syncing;
    const std::optional<QString> &id = m_view.model().selectedRenamerID();
    const QModelIndex index = id ? m_model->renamerIndex(*id) : QModelIndex();
    if (index.isValid()) {
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Making a row current scrolls to it, and scrolling opens a collapsed folder:
        // a renamer inside a collapsed folder stays selected but out of sight.
        if (isShown(index)) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            scrollTo(index);
        }
    } else {
        selectionModel()->clearSelection();
    }
    --m_syncing;
}

// --- folders ------------------------------------------------------------------------------

void SidebarTree::applyExpansion()
{
    m_applyingExpansion = true;
    const QSet<QString> &collapsed = m_view.collapsedFolders();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (SidebarModel::kindOf(index) == SidebarModel::Kind::folder)
            setExpanded(index, !collapsed.contains(SidebarModel::idOf(index)));
    }
    m_applyingExpansion = false;
}

void SidebarTree::userExpanded(const QModelIndex &index, bool expanded)
{
    if (m_applyingExpansion || m_syncing || SidebarModel::kindOf(index) != SidebarModel::Kind::folder)
        return;
    QSet<QString> collapsed = m_view.collapsedFolders();
    if (expanded)
        collapsed.remove(SidebarModel::idOf(index));
    else
        collapsed.insert(SidebarModel::idOf(index));
    m_view.setCollapsedFolders(collapsed);
}

// --- naming in place ----------------------------------------------------------------------

void SidebarTree::showInlineEdit()
{
    const std::optional<RenamerView::InlineEdit> &edit = m_view.inlineEdit();
    QModelIndex target;
    if (edit)
        target = edit->kind == RenamerView::InlineEdit::Kind::folder ? m_model->folderIndex(edit->id)
                                                                     : m_model->renamerIndex(edit->id);
    if (m_editing.isValid() && m_editing != target) {
        QWidget *field = indexWidget(m_editing);
        // The keyboard stays in the list once the field goes.
        if (field && field->hasFocus())
            setFocus(Qt::OtherFocusReason);
        closePersistentEditor(m_editing);
    }
    if (!target.isValid()) {
        m_editing = QPersistentModelIndex();
        return;
    }
    if (m_editing == target && isPersistentEditorOpen(target))
        return;
    m_editing = target;
    // A renamer in a collapsed folder is shown before its field opens.
    scrollTo(target);
    openPersistentEditor(target);
}

// --- keys and menus -----------------------------------------------------------------------

void SidebarTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (const std::optional<QString> &selected = m_view.model().selectedRenamerID())
            m_view.confirmDeleteRenamer(*selected);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void SidebarTree::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    QMenu *menu = nullptr;
    switch (index.isValid() ? SidebarModel::kindOf(index) : SidebarModel::Kind::placeholder) {
    case SidebarModel::Kind::renamer: menu = SidebarMenus::renamerMenu(m_view, SidebarModel::idOf(index), this); break;
    case SidebarModel::Kind::folder: menu = SidebarMenus::folderMenu(m_view, SidebarModel::idOf(index), this); break;
    case SidebarModel::Kind::placeholder: break;
    }
    if (!menu) {
        event->ignore();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// --- dragging -----------------------------------------------------------------------------

void SidebarTree::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                  : QPersistentModelIndex();
    m_pressPosition = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void SidebarTree::mouseMoveEvent(QMouseEvent *event)
{
    const bool dragging = (event->buttons() & Qt::LeftButton) && m_pressed.isValid()
        && (m_model->flags(m_pressed) & Qt::ItemIsDragEnabled)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance();
    if (dragging) {
        const QModelIndex index = m_pressed;
        m_pressed = QPersistentModelIndex();
        startItemDrag(index);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void SidebarTree::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
}

void SidebarTree::startItemDrag(const QModelIndex &index)
{
    QMimeData *data = m_model->mimeData({index});
    if (!data)
        return;
    // The viewport, not the tree, is the drag's source: Qt refuses a drop from the tree
    // itself on its selected row, which says nothing about where a folder may go.
    auto *drag = new QDrag(viewport());
    drag->setMimeData(data);
    const QRect rect = visualRect(index);
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(m_pressPosition - rect.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// --- dropping -----------------------------------------------------------------------------

SidebarTree::Destination SidebarTree::dropDestination(const QModelIndex &target, DropIndicatorPosition position) const
{
    if (!target.isValid() || position == OnViewport)
        return {};
    const int row = target.row();
    switch (SidebarModel::kindOf(target)) {
    case SidebarModel::Kind::folder:
        if (position == OnItem)
            return {SidebarModel::idOf(target), std::nullopt};
        if (position == AboveItem)
            return {std::nullopt, row};
        // Below the header of an open folder the line stands above its first renamer,
        // although Qt would hand the drop to the top level after the folder.
        if (isExpanded(target))
            return {SidebarModel::idOf(target), 0};
        return {std::nullopt, row + 1};
    case SidebarModel::Kind::renamer: {
        const QModelIndex parent = target.parent();
        const std::optional<QString> folder =
            parent.isValid() ? std::optional<QString>(SidebarModel::idOf(parent)) : std::nullopt;
        return {folder, position == AboveItem ? row : row + 1};
    }
    case SidebarModel::Kind::placeholder: return {SidebarModel::idOf(target.parent()), 0};
    }
    return {};
}

std::optional<QString> SidebarTree::highlightedFolder(const QModelIndex &target, const SidebarDragItem &item) const
{
    if (item.kind != SidebarDragItem::Kind::renamer || !target.isValid() || dropIndicatorPosition() != OnItem
        || SidebarModel::kindOf(target) != SidebarModel::Kind::folder)
        return std::nullopt;
    return SidebarModel::idOf(target);
}

void SidebarTree::dragEnterEvent(QDragEnterEvent *event)
{
    // Only our own sidebar items: files and everything else find no drop here.
    if (!SidebarDragItem::isOwnDrag(event->mimeData()) || !(event->possibleActions() & Qt::MoveAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    QTreeView::dragEnterEvent(event);
}

void SidebarTree::dragMoveEvent(QDragMoveEvent *event)
{
    const std::optional<SidebarDragItem> item = SidebarDragItem::fromMimeData(event->mimeData());
    if (!item || !(event->possibleActions() & Qt::MoveAction)) {
        event->ignore();
        m_view.setDropTargetFolderID(std::nullopt);
        return;
    }
    event->setDropAction(Qt::MoveAction);
    QTreeView::dragMoveEvent(event);
    const QModelIndex target = indexAt(event->position().toPoint());
    // Folders stay one level deep: no place inside a folder takes one.
    if (item->kind == SidebarDragItem::Kind::folder && dropDestination(target, dropIndicatorPosition()).folderID)
        event->ignore();
    m_view.setDropTargetFolderID(event->isAccepted() ? highlightedFolder(target, *item) : std::nullopt);
}

void SidebarTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTreeView::dragLeaveEvent(event);
    m_view.setDropTargetFolderID(std::nullopt);
}

void SidebarTree::dropEvent(QDropEvent *event)
{
    const std::optional<SidebarDragItem> item = SidebarDragItem::fromMimeData(event->mimeData());
    const QModelIndex target = indexAt(event->position().toPoint());
    const Destination destination = dropDestination(target, dropIndicatorPosition());
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    m_view.setDropTargetFolderID(std::nullopt);
    if (!item) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Applied on the next turn, once the drag has ended.
    QPointer<SidebarTree> self(this);
    const SidebarDragItem dropped = *item;
    QTimer::singleShot(0, this, [self, dropped, destination] {
        if (self)
            self->moveDroppedItem(dropped, destination);
    });
}

void SidebarTree::moveDroppedItem(const SidebarDragItem &item, const Destination &destination)
{
    RenamePreviewViewModel &model = m_view.model();
    if (item.kind == SidebarDragItem::Kind::renamer) {
        model.moveRenamer(item.id, destination.folderID, destination.index);
        return;
    }
    // A folder dropped into a folder or on a header stays where it is.
    if (!destination.folderID)
        model.moveFolder(item.id, destination.index.value_or(std::numeric_limits<qsizetype>::max()));
}
