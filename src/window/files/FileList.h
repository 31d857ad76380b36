#pragma once

#include <QWidget>

class FileListHeader;
class FileTable;
class QVBoxLayout;
class RenamerView;

// The file list: a vertical stack of, top to bottom,
//
//   the filter bar slot      (empty until setFilterBar; a divider follows a filter bar)
//   the column header        ("Name" and "New Name", sorting)
//   a divider
//   the table                (FileTable)
//   the notices slot         (empty until setNotices)
//   the status bar slot      (empty until setStatusBar)
//
// The slots are filled by whoever builds the files pane around the list; an empty slot
// takes no room.
class FileList final : public QWidget
{
    Q_OBJECT

public:
    explicit FileList(RenamerView &view, QWidget *parent = nullptr);

    FileTable *table() const { return m_table; }
    FileListHeader *header() const { return m_header; }

    // Puts the widget into its slot, in place of (and deleting) what was there; null
    // empties the slot.
    void setFilterBar(QWidget *bar);
    void setNotices(QWidget *notices);
    void setStatusBar(QWidget *bar);

    QWidget *filterBar() const { return m_filterBar; }
    QWidget *notices() const { return m_notices; }
    QWidget *statusBar() const { return m_statusBar; }

private:
    void fill(QWidget *&slot, int position, QWidget *widget);

    FileTable *m_table = nullptr;
    FileListHeader *m_header = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_filterBarDivider = nullptr;
    QWidget *m_filterBar = nullptr;
    QWidget *m_notices = nullptr;
    QWidget *m_statusBar = nullptr;
};
