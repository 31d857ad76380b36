#pragma once

#include <QStyledItemDelegate>

struct NewNameCell;

class FileTable;

// Paints the file rows from the controller's rows: the icon and current name, the badge or
// the spinner of a pending name, and the new-name cell (NewNameCell). The selection it
// paints is the view's id set, not the table's selection model.
//
// The new-name column edits through an InlineNameField, which the table opens and closes
// as a persistent editor. The delegate fills it once, when it is made: later data changes
// of the row (names arriving, a recompute) must not replace what the user is typing.
class FileRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FileRowDelegate(FileTable &table);

    // The height of every row.
    static int rowHeight(const QFontMetrics &metrics);
    // Leading and trailing inset of a row's content.
    static constexpr int rowInset = 10;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    // The field ends itself (Return, Escape, leaving it); the delegate's own handling of
    // those keys and of focus loss would end it a second way.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void paintName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, bool selected) const;
    void paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, bool selected) const;
    void paintNewName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                      bool selected) const;
    // Where the new-name cell's marker is drawn within `cell`; empty without a marker.
    QRect markerRect(const QRect &cell, bool hasMarker) const;
    // Where the current name and the new name are written in their cells, and in what font.
    static QRect nameTextRect(const QRect &cell);
    QRect newNameTextRect(const QRect &cell, const NewNameCell &newName) const;
    static QFont newNameFont(const QFont &base, const NewNameCell &newName);
    // The whole name when the cell shows it shortened, else empty.
    QString wholeNameWhenCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    FileTable &m_table;
};
