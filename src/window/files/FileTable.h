#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>

class FileRowDelegate;
class FileTableModel;
class NameColumnGauge;
class QLabel;
class QPushButton;
class RenamerView;

// The table of the file list: one row per visible row of the controller, in its order.
//
// The selection is the view's set of row ids (RenamerView::selectedRows, which may hold
// rows the filter hides) and is painted by the delegate; the table's own selection model
// only tracks the current row, so that selecting half of 100,000 scattered rows costs no
// more than selecting one. Clicks follow the click rule (RowSelection); the keys move the
// current row and select it, Shift extending from the anchor; Delete removes the selected
// files. Without a filter, the selected rows can be dragged to another place in the list;
// drags of files from elsewhere pass through to the pane around the table.
//
// A double-click on the name or the badge opens the file; on the new name it starts
// editing it in place (F2 does the same for the current row). The editor follows the
// view's editingNewNameID.
class FileTable final : public QTableView
{
    Q_OBJECT

public:
    explicit FileTable(RenamerView &view, QWidget *parent = nullptr);
    ~FileTable() override;

    RenamerView &renamerView() const { return m_view; }
    FileTableModel *fileModel() const { return m_model; }

    // Whether the row with this id is selected (the view's id set).
    bool isRowSelected(const QUuid &id) const;
    // The open editor of a new name, or null.
    QWidget *newNameEditor() const;
    // The step (0 to 11) of the spinner of pending names, from a clock shared by all rows.
    int spinnerStep() const;
    // Whether the spinner's timer runs (only while a pending row is in sight).
    bool isAnimatingPendingRows() const { return m_spinnerTimer.isActive(); }
    // The overlay shown while the filter hides every row, and its Clear Filters button.
    // It is a child of the table's parent, laid over the table.
    QWidget *noMatchOverlay() const { return m_noMatch; }
    QPushButton *clearFiltersButton() const { return m_clearFilters; }
    // False once the table is being destroyed: callbacks of its editors that may still
    // arrive (an editor that is released later) check it first.
    std::shared_ptr<const bool> alive() const { return m_alive; }

    // The two name columns share the table's width by how wide the names are (measured
    // as rows arrive); each keeps at least the room of its title in the header above.
    void setTitleWidths(int name, int newName);
    NameColumnGauge *nameColumnGauge() const { return m_gauge; }
    // The text drawn in a name cell (the current name or the new name) of this row: the
    // whole name, or the name cut to fit.
    QString shownText(int row, int column) const;

signals:
    // The columns were laid out again (the header lines its titles up with them).
    void columnsLaidOut();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void layoutColumns();
    void measureNames();
    void updateRowHeight();
    QUuid rowID(int row) const;
    // Runs the click rule for the row at `row` and makes it the current row.
    void clickRow(int row, Qt::KeyboardModifiers modifiers);
    // Moves the current row for a navigation key and selects as a click there would.
    bool navigate(QKeyEvent *event);
    // Opens, moves or closes the editor to match the view's editingNewNameID.
    void showEditingRow();
    // The rows in sight whose names are still pending (a page: about twenty rows).
    QList<int> pendingRowsInSight() const;
    void updatePendingAnimation();
    void stepSpinner();
    void updateNoMatchOverlay();
    void placeNoMatchOverlay();
    QWidget *overlayHost();
    bool acceptsRowDrag(const QMimeData *data) const;
    // The line showing where dragged rows would go, in viewport coordinates; -1 for none.
    void setDropLine(int y);

    RenamerView &m_view;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    FileTableModel *m_model = nullptr;
    FileRowDelegate *m_delegate = nullptr;
    NameColumnGauge *m_gauge = nullptr;
    int m_nameTitleWidth = 0;
    int m_newNameTitleWidth = 0;
    QPersistentModelIndex m_editorIndex;

    // A plain press on a selected row waits for the release before it changes the
    // selection, so that the whole selection can be dragged.
    int m_pressedRow = -1;
    QPoint m_pressPosition;
    bool m_deferredClick = false;
    bool m_dragStarted = false;
    int m_dropLineY = -1;

    QTimer m_spinnerTimer;
    QElapsedTimer m_clock;

    QPointer<QWidget> m_noMatch;
    QPushButton *m_clearFilters = nullptr;
    QLabel *m_noMatchText = nullptr;
};
