#pragma once

#include "session/RenameResultSummary.h"

#include <QWidget>

#include <limits>

class QLabel;
class QListView;
class QPushButton;
class FailureRowsModel;
class QStyledItemDelegate;

// The files a batch could not rename, or an undo could not restore, under a header with a
// Copy List button. Each row shows the file's name (shortened in the middle) over the
// reason, with the folder as its tooltip; after an undo also the name the file should get
// back, and its folder when the files are in more than one. Up to three rows are shown
// whole; more scroll in a box 170 px high, and the box gives up room (down to about one row) when
// the screen has not enough for it, so that the buttons below it stay on screen. The rows
// are items of a list view, so that a batch over a large folder that failed everywhere
// builds no widget per file, and a screen reader reads each row as one element.
class RenameResultFailureList final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int scrollingHeight = 170;
    static constexpr int rowsShownWhole = 3;
    // The width the list asks for (the result screen gives it no more), so that a pane
    // with room shows the reasons on as few lines as it can.
    static constexpr int preferredWidth = 460;

    explicit RenameResultFailureList(QWidget *parent = nullptr);

    void setSummary(const QString &header, const RenameResultSummary &summary);
    // Puts the summary's failure report on the clipboard in place of what was there.
    void copyFailureList();

    QListView *rows() const { return m_rows; }
    QPushButton *copyButton() const { return m_copy; }
    // The rows scroll: more rows than are shown whole (in a box of scrollingHeight), or
    // fewer that do not fit in the room the screen gives them.
    bool scrolls() const;

    // The room the screen has for the rows' box; by default all they ask for.
    void setRowsHeightLimit(int limit);
    // The box's height with all the room it asks for, and the least it may be squeezed to,
    // at the list's present width.
    int naturalRowsHeight() const;
    int minimumRowsHeight() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A box this low still shows a whole row of a batch's failures to scroll from.
    static constexpr int minimumScrollingHeight = 72;

    void fitRows();
    int rowsHeight(int rowWidth) const;

    QLabel *m_header = nullptr;
    QPushButton *m_copy = nullptr;
    QWidget *m_box = nullptr;
    QListView *m_rows = nullptr;
    FailureRowsModel *m_model = nullptr;
    QStyledItemDelegate *m_delegate = nullptr;
    QString m_report;
    int m_rowsHeightLimit = std::numeric_limits<int>::max();
};
