#pragma once

#include "window/FolderContents.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <functional>
#include <vector>

// The entries of one folder as a flat table (name, size, date modified) for the Add Files
// panel. The whole listing arrives in one step; rows are a permutation of its entries,
// folders first, sorted by the chosen column and without hidden names unless they are
// shown. Sorting and showing hidden names keep the selection on its entries.
//
// Built for folders of 100,000 entries: cells are formatted when the view asks for them,
// and a sort compares plain numbers (names are ranked when the folder is read).
class FolderEntriesModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { nameColumn, sizeColumn, modifiedColumn, columnCount_ };

    explicit FolderEntriesModel(QObject *parent = nullptr);

    // Replaces the listing (a reset: nothing stays selected).
    void setContents(FolderContents contents);
    const FolderContents &contents() const { return m_contents; }

    bool showsHidden() const { return m_showHidden; }
    void setShowHidden(bool show);

    const FolderEntry &entry(int row) const { return m_contents.entries.at(m_rows[size_t(row)]); }
    // The row of the entry with that name, or -1 when it is not shown.
    int rowOfName(const QByteArray &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void rebuildRows();
    // Rebuilds the rows inside a layout change, moving persistent indexes (the selection,
    // the current row) with their entries.
    void relayout(const std::function<void()> &change);
    QIcon iconOf(const FolderEntry &entry) const;

    FolderContents m_contents;
    std::vector<int> m_rows; // row -> entry index
    bool m_showHidden = false;
    int m_sortColumn = nameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<QString, QIcon> m_iconByExtension;
};
