/*
 * Paints the table's three columns, measures their texts for the column widths, explains cut names
 * in tooltips and creates the editor for a new name. Content comes from the table's model and, for
 * new names, from newNameCell(), which turns a row into text, tone, marker and state. Painting and
 * tooltips share the same rectangle, font and elision helpers, so a change to one of these reaches
 * both; CellWidths repeats the same margins as sums and must be changed with them. The editor
 * reports through FileListActions and bypasses the usual delegate route of writing to the model.
 */
#include "window/files/FileRowDelegate.h"

#include "window/style/Colors.h"
#include "window/files/FileListActions.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/common/InlineNameField.h"
#include "window/common/NameElision.h"
#include "window/common/NewNameCell.h"
#include "window/RenamerView.h"
#include "window/style/PlainToolTip.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int iconSize = 16;
constexpr int iconSpacing = 6;
constexpr int markerSpacing = 4;
// The badge's padding around its text.
constexpr int badgePaddingX = 7;
constexpr int badgePaddingY = 2;
constexpr int spinnerSize = 12;
constexpr int spinnerSpokes = 12;

QColor toneColor(NewNameCell::Tone tone, const QPalette &palette, bool selected)
{
    using Tone = NewNameCell::Tone;
    if (selected) {
        // On the selection's colour every piece takes its text colour; the orange and the
        // accent would not read there.
        const QColor text = palette.color(QPalette::HighlightedText);
        switch (tone) {
        case Tone::faint: return Colors::withOpacity(text, 0.7);
        case Tone::secondary: return Colors::withOpacity(text, 0.85);
        default: return text;
        }
    }
    const QColor text = palette.color(QPalette::Text);
    switch (tone) {
    case Tone::primary: return text;
    case Tone::secondary: return Colors::withOpacity(text, 0.55);
    case Tone::faint: return Colors::withOpacity(text, 0.55 * 0.6);
    case Tone::orange: return Colors::named(Colors::Named::orange);
    case Tone::accent: return Colors::accent(palette);
    }
    return text;
}

QFont badgeFont(const QFont &base)
{
    QFont font = TextStyles::font(TextStyle::caption, base);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The marker grows with the caption font but stays between 10 pixels and the icon's 16: a height
// of 13 is used as it is, 8 becomes 10 and 20 becomes 16.
int markerSize(const QFont &base)
{
    return std::clamp(QFontMetrics(TextStyles::font(TextStyle::caption, base)).height(), 10, iconSize);
}

// Rounds up, because a column narrower than its text by a fraction of a pixel would already elide
// it: 80.2 needs 81.
int ceiling(qreal width)
{
    return int(std::ceil(width));
}

// A name is cut to the room of its cell where that costs least; other texts of the cell
// ("Calculating…") at their end.
QString fitted(const NewNameCell &cell, const QFont &font, int width)
{
    // A pending cell holds a message and no file name, so name elision would not suit it.
    if (cell.state == NewNameCell::State::pending)
        return QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, width);
    return elideName(cell.text, QFontMetricsF(font), width);
}

QFont mediumWeight(QFont font)
{
    font.setWeight(QFont::Medium);
    return font;
}

// A cell's widths: the whole text, and its kept end; each with `around` it.
FileRowDelegate::CellWidths::Cell cellFor(const QString &text, const QFontMetricsF &metrics, int around)
{
    // The full width is measured once and handed on to keptEndWidth(), which needs it as well.
    const qreal whole = metrics.horizontalAdvance(text);
    return {around + ceiling(whole), around + ceiling(keptEndWidth(text, metrics, whole))};
}

} // namespace

// Both font metrics and the marker's width are prepared once here, so one object can measure many
// rows without building them again.
FileRowDelegate::CellWidths::CellWidths(const QFont &font)
    : m_plain(font), m_medium(mediumWeight(font)), m_marker(markerSize(font) + markerSpacing)
{
}

FileRowDelegate::CellWidths::Cell FileRowDelegate::CellWidths::name(const RenameRow &row) const
{
    // The margins are the row inset, the 16 pixel icon, the 6 pixel gap after it and 6 more at the
    // right end: rowInset + 28 around the text. nameTextRect() takes off the same amounts, so a
    // column of this width shows the name whole.
    return cellFor(row.oldName, m_plain, rowInset + iconSize + iconSpacing + iconSpacing);
}

std::optional<FileRowDelegate::CellWidths::Cell> FileRowDelegate::CellWidths::newName(const RenameRow &row) const
{
    // A pending row has no name to measure yet; pendingNewName() gives the width for its message.
    if (row.isNamePending)
        return std::nullopt;
    const NewNameCell cell = newNameCell(row, false);
    // Medium text is wider than plain text, so it has to be measured in the weight it is drawn in.
    const QFontMetricsF &metrics = cell.medium ? m_medium : m_plain;
    return cellFor(cell.text, metrics, (cell.marker.isEmpty() ? 0 : m_marker) + rowInset);
}

FileRowDelegate::CellWidths::Cell FileRowDelegate::CellWidths::pendingNewName() const
{
    // An otherwise empty row marked as pending is enough to obtain the message. Both widths are
    // the same, which leaves the message no shorter form to shrink to.
    RenameRow pending;
    pending.isNamePending = true;
    const int width = ceiling(m_plain.horizontalAdvance(newNameCell(pending, false).text)) + rowInset;
    return {width, width};
}

FileRowDelegate::FileRowDelegate(FileTable &table) : QStyledItemDelegate(&table), m_table(table) {}

// Text 17 pixels high gives a row of 27; with text of 12 the icon decides, and the row is 26.
int FileRowDelegate::rowHeight(const QFontMetrics &metrics)
{
    // Three points above and below the content, and room to breathe.
    return std::max(metrics.height(), iconSize) + 10;
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight(option.fontMetrics)};
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A repaint may arrive with an index from before the list shrank; rowAt() must not be called
    // with such a row.
    const FileTableModel *model = m_table.fileModel();
    if (!index.isValid() || index.row() >= model->rowCount())
        return;
    // Selection is asked of the table by the row's id and not taken from the option's state. Each
    // cell fills its own part of the highlight, and the three parts together colour the row.
    const bool selected = m_table.isRowSelected(model->rowAt(index.row()).id);
    painter->save();
    if (selected) {
        // In a window that is not active the highlight takes the palette's inactive shade.
        const QPalette::ColorGroup group = option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
        painter->fillRect(option.rect, option.palette.color(group, QPalette::Highlight));
    }
    switch (index.column()) {
    case FileTableModel::NameColumn: paintName(painter, option, index, selected); break;
    case FileTableModel::BadgeColumn: paintBadge(painter, option, index, selected); break;
    case FileTableModel::NewNameColumn: paintNewName(painter, option, index, selected); break;
    default: break;
    }
    painter->restore();
}

void FileRowDelegate::paintName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                bool selected) const
{
    const RenameRow &row = m_table.fileModel()->rowAt(index.row());
    const QRect cell = option.rect;
    const QRect icon(cell.x() + rowInset, cell.y() + (cell.height() - iconSize) / 2, iconSize, iconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, icon);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(nameTextRect(cell), Qt::AlignVCenter | Qt::AlignLeft,
                      shownText(cell, option.font, FileTableModel::NameColumn, row));
}

// The text as it is drawn at this cell size. wholeNameWhenCut() compares it with the full text, so
// elision here has to match paintName() and paintNewName(), or tooltips would appear for names
// that are not cut.
QString FileRowDelegate::shownText(const QRect &cell, const QFont &font, int column, const RenameRow &row) const
{
    if (column == FileTableModel::NameColumn)
        return elideName(row.oldName, QFontMetricsF(font), nameTextRect(cell).width());
    const NewNameCell newName = newNameCell(row, false);
    return fitted(newName, newNameFont(font, newName), newNameTextRect(cell, newName).width());
}

void FileRowDelegate::paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                 bool selected) const
{
    const RenameRow &row = m_table.fileModel()->rowAt(index.row());
    const QRect cell = option.rect;
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.isNamePending) {
        // A small indeterminate spinner: twelve spokes, the brightest one turning.
        const QPointF centre(cell.x() + spinnerSize / 2.0 + 1, cell.center().y() + 0.5);
        const QColor base = selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text);
        const int step = m_table.spinnerStep();
        QPen pen;
        pen.setWidthF(1.5);
        pen.setCapStyle(Qt::RoundCap);
        for (int spoke = 0; spoke < spinnerSpokes; ++spoke) {
            // Counts how many steps ago a spoke was the brightest; adding 12 keeps the remainder
            // from going negative. At step 3, spoke 3 has age 0 and opacity 0.85, spoke 2 has
            // 0.79, and spoke 4, the next in turn, has age 11 and 0.19.
            const int age = (step - spoke + spinnerSpokes) % spinnerSpokes;
            pen.setColor(Colors::withOpacity(base, 0.85 - 0.06 * age));
            painter->setPen(pen);
            const double angle = 2 * M_PI * spoke / spinnerSpokes;
            // Spoke 0 points straight up and the numbers run clockwise, since y grows downwards on
            // screen; spoke 3 points right.
            const QPointF direction(std::sin(angle), -std::cos(angle));
            // With a size of 12 each spoke runs from 2.64 to 5.76 pixels from the centre, leaving
            // the middle open.
            painter->drawLine(centre + direction * (spinnerSize * 0.22), centre + direction * (spinnerSize * 0.48));
        }
        return;
    }
    // A row that keeps its name leaves the badge cell empty apart from the selection colour.
    if (!row.willRename())
        return;
    const QFont font = badgeFont(option.font);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Rename");
    const QSize size(metrics.horizontalAdvance(text) + 2 * badgePaddingX, metrics.height() + 2 * badgePaddingY);
    // In a column narrower than the badge, the capsule shrinks to the cell and does not run into
    // the new name.
    const QRectF capsule(cell.x(), cell.y() + (cell.height() - size.height()) / 2.0, std::min(size.width(), cell.width()),
                         size.height());
    const QColor colour = selected ? option.palette.color(QPalette::HighlightedText) : Colors::accent(option.palette);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Colors::withOpacity(colour, selected ? 0.25 : 0.18));
    painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(capsule, Qt::AlignCenter, text);
}

// What the icon and its gaps leave for the name. In a cell 200 wide the text gets 200 - 28 -
// rowInset pixels; in one too narrow for the icon it gets 0, never a negative width.
QRect FileRowDelegate::nameTextRect(const QRect &cell)
{
    const int textX = cell.x() + rowInset + iconSize + iconSpacing;
    return {textX, cell.y(), std::max(0, cell.x() + cell.width() - iconSpacing - textX), cell.height()};
}

QRect FileRowDelegate::newNameTextRect(const QRect &cell, const NewNameCell &newName) const
{
    const QRect area = cell.adjusted(0, 0, -rowInset, 0);
    // Without a marker the text starts at the cell's left edge, where the header's title starts as
    // well. With a marker 13 wide it starts 13 + 4 = 17 pixels further in.
    const int x = newName.marker.isEmpty() ? area.x() : markerRect(area, true).right() + 1 + markerSpacing;
    return {x, area.y(), std::max(0, area.x() + area.width() - x), area.height()};
}

// The base font already has the row's size; weight and strike-out come from the cell. Eliding must
// use this same font, because medium text fills the room sooner.
QFont FileRowDelegate::newNameFont(const QFont &base, const NewNameCell &newName)
{
    QFont font = base;
    if (newName.medium)
        font.setWeight(QFont::Medium);
    font.setStrikeOut(newName.struck);
    return font;
}

QString FileRowDelegate::wholeNameWhenCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RenameRow &row = m_table.fileModel()->rowAt(index.row());
    const QString whole = index.column() == FileTableModel::NameColumn ? row.oldName : newNameCell(row, false).text;
    // An empty result means the name fits, and callers test for that.
    return shownText(option.rect, option.font, index.column(), row) != whole ? whole : QString();
}

QRect FileRowDelegate::markerRect(const QRect &cell, bool hasMarker) const
{
    if (!hasMarker)
        return {};
    const int size = markerSize(m_table.font());
    return {cell.x(), cell.y() + (cell.height() - size) / 2, size, size};
}

void FileRowDelegate::paintNewName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                   bool selected) const
{
    const RenameRow &row = m_table.fileModel()->rowAt(index.row());
    const std::optional<QUuid> &editing = m_table.renamerView().editingNewNameID();
    // The row counts as being edited only once an editor exists. Between setting the id and
    // opening the field, the name is still drawn, so the cell does not go blank.
    const NewNameCell cell = newNameCell(row, editing && *editing == row.id && m_table.newNameEditor());
    // The open field covers the cell and shows the text, so nothing is painted under it but the
    // selection colour.
    if (cell.state == NewNameCell::State::editing)
        return;
    if (!cell.marker.isEmpty()) {
        const QRect marker = markerRect(option.rect.adjusted(0, 0, -rowInset, 0), true);
        SymbolIcons::icon(cell.marker, toneColor(cell.markerTone, option.palette, selected)).paint(painter, marker);
    }
    const QFont font = newNameFont(option.font, cell);
    painter->setFont(font);
    painter->setPen(toneColor(cell.tone, option.palette, selected));
    const QRect text = newNameTextRect(option.rect, cell);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fitted(cell, font, text.width()));
}

bool FileRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    const bool nameColumn =
        index.column() == FileTableModel::NameColumn || index.column() == FileTableModel::NewNameColumn;
    // The badge column, other kinds of help event and rows past the end of the model go to the
    // base class; past this point rowAt() has a valid row.
    if (!event || event->type() != QEvent::ToolTip || !nameColumn || index.row() >= m_table.fileModel()->rowCount())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A name shortened to fit its column shows whole, above the cell's own help.
    const QString whole = wholeNameWhenCut(option, index);
    if (index.column() == FileTableModel::NameColumn) {
        if (!whole.isEmpty())
            QToolTip::showText(event->globalPos(), plainToolTip(whole), view->viewport(), option.rect);
        // With nothing to show, the event is left unaccepted and the result is false.
        event->setAccepted(!whole.isEmpty());
        return event->isAccepted();
    }
    const NewNameCell cell = newNameCell(m_table.fileModel()->rowAt(index.row()), false);
    // The right inset used when painting changes neither the marker's place nor its size, so this
    // is the rectangle it was drawn in. Without a marker the rectangle is empty and contains no
    // point.
    const QRect marker = markerRect(option.rect, !cell.marker.isEmpty());
    const bool overMarker = marker.contains(event->pos());
    // Over the marker its own help shows alone. Elsewhere a cut name comes first, then a blank
    // line and the cell's help; either part may be missing.
    QString text = overMarker ? cell.markerToolTip : cell.toolTip;
    if (!overMarker && !whole.isEmpty())
        text = text.isEmpty() ? whole : whole + QStringLiteral("\n\n") + text;
    // The rectangle ties the tip to the marker or to the cell, so moving from one to the other
    // ends it and the other text can show.
    QToolTip::showText(event->globalPos(), plainToolTip(text), view->viewport(), overMarker ? marker : option.rect);
    event->setAccepted(!text.isEmpty());
    return event->isAccepted();
}

// The callbacks outlive this call, so they keep copies of the id and the initial text and guarded
// pointers instead of the row reference, which a change of the list could invalidate. Returning
// null means no editor opens, as for the other two columns.
QWidget *FileRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != FileTableModel::NewNameColumn || index.row() >= m_table.fileModel()->rowCount())
        return nullptr;
    const RenameRow &row = m_table.fileModel()->rowAt(index.row());
    const QString initial = newNameCell(row, true).text;
    const QUuid id = row.id;
    QPointer<RenamerView> view(&m_table.renamerView());
    QPointer<FileTable> table(&m_table);
    auto *field = new InlineNameField(
        initial,
        [view, id, initial](const QString &text) {
            if (view)
                FileListActions::commitNewName(*view, id, text, initial);
        },
        [view, id] {
            if (view)
                FileListActions::cancelNewName(*view, id);
        },
        parent);
    field->setFont(option.font);
    // An opaque field hides the selection colour that is still painted across the cell beneath it.
    field->setAutoFillBackground(true);
    field->setBackgroundRole(QPalette::Base);
    // The table releases the editor by itself when its row is no longer shown; editing
    // ends then, unless another editor has taken its place meanwhile.
    QObject::connect(field, &QObject::destroyed, &m_table, [view, table, alive = m_table.alive(), id] {
        // The table's flag is tested first, so the table is not asked for its editor once the flag
        // is off. cancelNewName() compares the id as well, so editing that has moved to another
        // row goes on.
        if (*alive && view && table && !table->newNameEditor())
            FileListActions::cancelNewName(*view, id);
    });
    return field;
}

// Views call this again when the edited row's data changes; the base version would then overwrite
// what the user has typed.
void FileRowDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // The field starts with its initial text and then keeps what is typed.
}

// The base version would write the field's text into the table's model, past the checks in
// commitNewName().
void FileRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The field's commit stores the name through the controller.
}

void FileRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The field's text where the name was drawn (a frameless line edit insets its text a
    // little), within the row's insets.
    const int height = std::min(option.rect.height() - 2, editor->sizeHint().height());
    // In a row 27 high the field may take up to 25; one that wants 21 sits 3 pixels below the top.
    // Starting 2 pixels early and being 2 wider cancel out on the right, so the field ends
    // rowInset before the cell's edge.
    editor->setGeometry(option.rect.x() - 2, option.rect.y() + (option.rect.height() - height) / 2,
                        std::max(0, option.rect.width() - rowInset + 2), height);
}

// Skips QStyledItemDelegate's own filter, which commits or closes an editor on Tab, Enter, Escape
// and loss of focus. Going straight to QObject leaves those events to the field, whose callbacks
// do the commit and the cancel.
bool FileRowDelegate::eventFilter(QObject *object, QEvent *event)
{
    return QObject::eventFilter(object, event);
}
