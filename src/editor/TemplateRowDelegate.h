#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QTreeView;

// Draws the rows of the template gallery: a section title for a header row; for a template
// its name in bold, its summary wrapped to the list's width, and one line "before → after"
// in a fixed-width font, shortened in the middle when it does not fit. Row heights follow
// the list's width.
class TemplateRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // What the gallery's model holds besides the display text (the template's name, or a
    // header's section title).
    enum Role {
        TemplateIDRole = Qt::UserRole + 1, // text; absent on header rows
        SummaryRole,
        BeforeRole,
        AfterRole,
    };

    // Where each part of a row goes in a row of a given width, and the example texts as
    // drawn (shortened in the middle when needed).
    struct RowLayout
    {
        QRect name;
        QRect summary;
        QRect before;
        QRect arrow;
        QRect after;
        QString beforeText;
        QString afterText;
        int height = 0;
    };

    // Watches the view's width: a change lays the rows out again.
    explicit TemplateRowDelegate(QTreeView *view);

    RowLayout rowLayout(const QModelIndex &index, const QRect &rowRect) const;
    // The font of the example line.
    QFont exampleFont() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int rowWidth() const;
    int headerHeight() const;
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QTreeView *m_view;
    int m_lastWidth = -1;
};
