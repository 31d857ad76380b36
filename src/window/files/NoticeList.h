#pragma once

#include "window/files/NoticeTexts.h"

#include <QWidget>

class FittedLabel;
class NoticeRow;
class QCheckBox;
class QProgressBar;
class QPushButton;
class RenamerView;

// The notices under the file list, top to bottom: naming by content running, names that
// can't be used, files missing information (with the toggle to skip them), the view
// narrowed to a pasted list, numbers added to taken names, naming by content cancelled.
// Each shows while what it explains holds; the widget takes no room when none shows.
class NoticeList final : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeList(RenamerView &view, QWidget *parent = nullptr);

    // The row of a notice, shown or not.
    NoticeRow *row(NoticeText::Kind kind) const;
    // The message of a notice that shows; empty when it does not.
    QString message(NoticeText::Kind kind) const;
    QPushButton *button(NoticeText::Kind kind) const;
    QCheckBox *skipToggle() const { return m_skip; }
    QProgressBar *namingProgress() const { return m_progress; }

private:
    void refresh();
    void refreshSkipToggle();

    RenamerView &m_view;
    QList<NoticeRow *> m_rows; // by Kind
    QCheckBox *m_skip = nullptr;
    QProgressBar *m_progress = nullptr;
    class QLabel *m_progressText = nullptr;
};

// One notice: a divider along its top, a tinted symbol, the message and a trailing control.
// The message wraps onto two lines at most; beyond that it is cut, whole in its tooltip.
class NoticeRow final : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeRow(QWidget *parent = nullptr);

    class QLabel *symbol = nullptr;
    FittedLabel *message = nullptr;
    class QHBoxLayout *layout = nullptr;
    QPushButton *button = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};
