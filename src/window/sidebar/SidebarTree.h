#pragma once

#include "window/sidebar/SidebarDragItem.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

#include <optional>

class RenamerView;
class SidebarModel;

// The renamer list of the sidebar: top-level renamers and folders one level deep.
//
// Selection: the selected row mirrors the controller's selectedRenamerID. A click on a
// renamer selects it here at once and reaches the controller (selectRenamer) one event-
// loop turn later, never inside the view's own selection update; mirroring the
// controller's selection back never calls it again. Folder headers and the "No renamers"
// line take no selection, so clicking them keeps the renamer in use.
//
// Folders are expanded unless the user collapsed them (the view's collapsedFolders);
// the expansion is applied again after every change of the library, since Qt shows new
// rows collapsed.
//
// Keys: Delete and Backspace delete the selected renamer after the confirmation; they are
// the tree's own keys, so typing them in a name field or the file filter deletes nothing.
//
// Drag and drop: renamers and folder headers can be dragged within the sidebar (see
// SidebarDragItem). Where an item lands is worked out from the row under the cursor and
// the drop indicator that Qt drew there (dropDestination()); the move goes to the
// controller on the next loop turn. A folder moves only among the top-level entries.
class SidebarTree final : public QTreeView
{
    Q_OBJECT

public:
    // Where a drop puts an item: a folder (none: the top level) and an index in it (none:
    // the end).
    struct Destination
    {
        std::optional<QString> folderID;
        std::optional<qsizetype> index;
        bool operator==(const Destination &) const = default;
    };

    explicit SidebarTree(RenamerView &view, QWidget *parent = nullptr);

    SidebarModel *sidebarModel() const { return m_model; }

    // The destination of a drop on `target` with Qt's indicator at `position`.
    Destination dropDestination(const QModelIndex &target, DropIndicatorPosition position) const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showControllerSelection();
    void applyExpansion();
    void showInlineEdit();
    void userExpanded(const QModelIndex &index, bool expanded);
    bool isShown(const QModelIndex &index) const;
    void startItemDrag(const QModelIndex &index);
    // The folder header under a drag at `position`, when the drag would go into it.
    std::optional<QString> highlightedFolder(const QModelIndex &target, const SidebarDragItem &item) const;
    void moveDroppedItem(const SidebarDragItem &item, const Destination &destination);

    RenamerView &m_view;
    SidebarModel *m_model = nullptr;
    int m_syncing = 0;
    bool m_applyingExpansion = false;
    QPersistentModelIndex m_editing;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
};
