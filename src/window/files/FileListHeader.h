#pragma once

#include "engine/FileSortField.h"

#include <QAbstractButton>
#include <QWidget>

class FileTable;
class RenamePreviewViewModel;

// One title of the file list's header: a flat button with the title and a chevron that
// shows the sort order. The chevron keeps its room when the column is not the sorted
// one; it is then simply not drawn.
class SortHeaderButton final : public QAbstractButton
{
    Q_OBJECT

public:
    SortHeaderButton(const QString &title, FileSortField field, QWidget *parent = nullptr);

    FileSortField field() const { return m_field; }
    // Whether the chevron shows, and which way it points.
    bool isChevronShown() const { return m_chevronShown; }
    bool isAscending() const { return m_ascending; }
    void setSortState(bool shown, bool ascending);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    FileSortField m_field;
    bool m_chevronShown = false;
    bool m_ascending = true;
};

// The header above the file table: "Name" over the current names and "New Name" over the
// new names, each lined up with its column, the badge column's width between them. A
// click sorts by that column (FileListActions::sortByColumn).
class FileListHeader final : public QWidget
{
    Q_OBJECT

public:
    FileListHeader(RenamePreviewViewModel &model, FileTable &table, QWidget *parent = nullptr);

    SortHeaderButton *nameButton() const { return m_name; }
    SortHeaderButton *newNameButton() const { return m_newName; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showSort();
    void placeButtons();
    // The table keeps each name column at least as wide as its title.
    void tellTitleWidths();

    RenamePreviewViewModel &m_model;
    FileTable &m_table;
    SortHeaderButton *m_name = nullptr;
    SortHeaderButton *m_newName = nullptr;
};
