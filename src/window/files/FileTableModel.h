#pragma once

#include "engine/RenameRow.h"

#include <QAbstractTableModel>
#include <QList>

class RenamePreviewViewModel;

// The controller's visible rows as a table of three columns: the file (icon and current
// name), the badge and the new name.
//
// The model keeps no rows of its own: it holds the controller's list of visible rows as
// the controller published it (a shared copy, which costs nothing), so that what it
// answers always matches what it last announced, and reads each row on demand.
//
// On every rowsChanged it announces the least that keeps a view in step, never a reset
// (a reset would close an editor that is open without its commit, and lose the scroll
// position):
// - the same files in the same order: one dataChanged over the rows that the controller's
//   notice names (all rows when names arrive for the whole list);
// - anything else (files added, removed, reordered, filtered): one layout change, in which
//   every persistent index (the current row, an open editor) moves to the row with the
//   same id, or becomes invalid when its file is no longer shown. The row count may change
//   within that layout change; the table relies on it and a test guards it.
class FileTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, BadgeColumn = 1, NewNameColumn = 2, ColumnCount = 3 };
    enum Role {
        RowIDRole = Qt::UserRole + 1, // the row's id (QUuid)
    };

    // The type of a drag that reorders rows: the rows' offsets in the list.
    static const QString rowsMimeType;

    explicit FileTableModel(RenamePreviewViewModel &controller, QObject *parent = nullptr);

    RenamePreviewViewModel &controller() const { return m_controller; }
    // The rows as the model shows them.
    const QList<RenameRow> &rows() const { return m_rows; }
    const RenameRow &rowAt(int row) const { return m_rows.at(row); }
    // The row showing the file with this id, or -1.
    int rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reordering by drag: only while no filter is active, and only rows of this list.
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Moves the dragged rows before `row` (the end when -1) through the controller, which
    // puts the list into manual order.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    void controllerRowsChanged();
    void announceNewList(const QList<RenameRow> &now);

    RenamePreviewViewModel &m_controller;
    QList<RenameRow> m_rows;
};
