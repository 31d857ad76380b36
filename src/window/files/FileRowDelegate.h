#pragma once

#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <optional>

struct NewNameCell;
struct RenameRow;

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

    // How wide a row's name cells must be, in the table's font: the icon, the name and
    // the insets of the first; the marker, the new name and the inset of the other. Made
    // once for a whole list, and usable on any thread.
    class CellWidths
    {
    public:
        struct Cell
        {
            int whole; // the whole name shows
            int kept;  // a cut name keeps its end (keptEndWidth)
        };

        explicit CellWidths(const QFont &font);
        Cell name(const RenameRow &row) const;
        // None while the new name is still being computed.
        std::optional<Cell> newName(const RenameRow &row) const;
        // The new-name cell of a row whose name is still being computed.
        Cell pendingNewName() const;

    private:
        QFontMetricsF m_plain;
        QFontMetricsF m_medium;
        int m_marker;
    };

    // The text drawn in a name cell (the current name or the new name) of this row in
    // `cell`: the whole text, or the text cut to the room it has there.
    QString shownText(const QRect &cell, const QFont &font, int column, const RenameRow &row) const;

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
