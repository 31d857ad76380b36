#pragma once

#include "window/panels/FolderContents.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <functional>
#include <optional>
#include <utility>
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

    // What the rows show and in which order.
    struct Sorting
    {
        int column = nameColumn;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool showHidden = false;
        bool operator==(const Sorting &) const = default;
    };
    // The rows of a listing under a sorting, as entry indexes: folders first in either
    // direction, then the column's values, then the names. Pure; any thread.
    static std::vector<int> rowsOf(const FolderContents &contents, const Sorting &sorting);

    explicit FolderEntriesModel(QObject *parent = nullptr);

    // Replaces the listing (a reset: nothing stays selected). `rows`, when given, are
    // rowsOf(contents, sorting) made beforehand off the window's thread; they serve when
    // the sorting is still the model's.
    void setContents(FolderContents contents, std::optional<std::pair<Sorting, std::vector<int>>> rows = {});
    const FolderContents &contents() const { return m_contents; }
    // The listing given up, handed back so that it can be freed elsewhere.
    FolderContents takeContents();
    const Sorting &sorting() const { return m_sorting; }

    bool showsHidden() const { return m_sorting.showHidden; }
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
    // Rebuilds the rows inside a layout change, moving persistent indexes (the selection,
    // the current row) with their entries.
    void relayout(const std::function<void()> &change);
    QIcon iconOf(const FolderEntry &entry) const;

    FolderContents m_contents;
    std::vector<int> m_rows; // row -> entry index
    Sorting m_sorting;
    mutable QHash<QString, QIcon> m_iconByExtension;
};
