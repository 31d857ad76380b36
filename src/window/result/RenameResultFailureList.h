#pragma once

#include "session/RenameResultSummary.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class FailureRowsModel;
class QStyledItemDelegate;

// The files a batch could not rename, under a header with a Copy List button. Each row
// shows the file's name (shortened in the middle) over the reason, with the folder as its
// tooltip. Up to three rows are shown whole; more scroll in a box 170 px high. The rows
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
    // More rows than are shown whole: the rows scroll in a box of scrollingHeight.
    bool scrolls() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitRows();

    QLabel *m_header = nullptr;
    QPushButton *m_copy = nullptr;
    QWidget *m_box = nullptr;
    QListView *m_rows = nullptr;
    FailureRowsModel *m_model = nullptr;
    QStyledItemDelegate *m_delegate = nullptr;
    QString m_report;
};
