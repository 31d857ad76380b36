/*
 * Two buttons act as column titles without a layout: placeButtons() sets their geometry from the
 * table's column positions whenever the header is resized or the table reports new columns. Clicks
 * go to the model through FileListActions, and the chevrons change only when the model announces
 * its sort order, so they show the model's state and not the click. In the other direction the
 * header tells the table how wide its titles are, at construction and after a font change.
 */
#include "window/files/FileListHeader.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/files/FileListActions.h"
#include "window/files/FileRowDelegate.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int chevronSpacing = 3;
constexpr int chevronSize = 8;
// Padding above and below the titles.
constexpr int verticalPadding = 5;

} // namespace

SortHeaderButton::SortHeaderButton(const QString &title, FileSortField field, QWidget *parent)
    : QAbstractButton(parent), m_field(field)
{
    setText(title);
    setAccessibleName(QStringLiteral("Sort by ") + title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Both buttons are told about each sort change; returning early spares the one that looks the same
// a repaint.
void SortHeaderButton::setSortState(bool shown, bool ascending)
{
    if (m_chevronShown == shown && m_ascending == ascending)
        return;
    m_chevronShown = shown;
    m_ascending = ascending;
    update();
}

QFont SortHeaderButton::titleFont() const
{
    // Derived from the widget's own font, so measuring and painting both follow a font change.
    QFont font = TextStyles::font(TextStyle::subheadline, this->font());
    font.setWeight(QFont::Medium);
    return font;
}

QSize SortHeaderButton::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // The chevron's room is counted whether or not it is drawn, so sorting does not change the
    // width. A title 40 pixels wide asks for 40 + 3 + 8 + 4 = 55.
    return {metrics.horizontalAdvance(text()) + chevronSpacing + chevronSize + 4, metrics.height() + 2};
}

void SortHeaderButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = isDown() ? palette().color(QPalette::WindowText) : Colors::secondaryText(palette());
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    // In a button 60 pixels wide the title gets 49 and is elided beyond that; the chevron keeps
    // its 11.
    const int room = std::max(0, width() - chevronSpacing - chevronSize);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
    const QRect title(0, 0, metrics.horizontalAdvance(shown), height());
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (m_chevronShown) {
        // The chevron follows the drawn text, not the button's edge. QRect::right() is the last
        // pixel inside, hence the + 1: a title 30 wide ends at 29 and the chevron starts at 33.
        const QRect chevron(title.right() + 1 + chevronSpacing, (height() - chevronSize) / 2, chevronSize, chevronSize);
        SymbolIcons::icon(m_ascending ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), colour)
            .paint(&painter, chevron);
    }
    if (hasFocus()) {
        painter.setPen(Colors::withOpacity(Colors::accent(palette()), 0.8));
        // A one-pixel outline drawn on rect() itself would fall outside the button at the right
        // and bottom.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

FileListHeader::FileListHeader(RenamePreviewViewModel &model, FileTable &table, QWidget *parent)
    : QWidget(parent), m_model(model), m_table(table)
{
    setObjectName(QStringLiteral("fileListHeader"));
    m_name = new SortHeaderButton(QStringLiteral("Name"), FileSortField::name, this);
    m_newName = new SortHeaderButton(QStringLiteral("New Name"), FileSortField::newName, this);
    for (SortHeaderButton *button : {m_name, m_newName}) {
        connect(button, &QAbstractButton::clicked, this,
                [this, field = button->field()] { FileListActions::sortByColumn(m_model, field); });
    }
    connect(&model, &RenamePreviewViewModel::sortChanged, this, &FileListHeader::showSort);
    connect(&table, &FileTable::columnsLaidOut, this, &FileListHeader::placeButtons);
    // The signals report later changes only, so the current order and widths are passed on once
    // here.
    showSort();
    tellTitleWidths();
}

void FileListHeader::tellTitleWidths()
{
    m_table.setTitleWidths(m_name->sizeHint().width(), m_newName->sizeHint().width());
}

void FileListHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        tellTitleWidths();
}

QSize FileListHeader::sizeHint() const
{
    // No width is asked for, since the buttons take theirs from the table; the height is one title
    // plus 5 pixels above and below.
    return {0, m_name->sizeHint().height() + 2 * verticalPadding};
}

QSize FileListHeader::minimumSizeHint() const
{
    return sizeHint();
}

void FileListHeader::showSort()
{
    const std::optional<FileSortField> &sorted = m_model.sortField();
    // An unset sort field, or one that belongs to neither button, compares unequal to both, and no
    // chevron shows.
    for (SortHeaderButton *button : {m_name, m_newName})
        button->setSortState(sorted == button->field(), m_model.sortAscending());
}

void FileListHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void FileListHeader::placeButtons()
{
    // Each title starts where its column's text starts in the rows below, and its whole
    // column width is clickable.
    const QPoint offset = mapFromGlobal(m_table.viewport()->mapToGlobal(QPoint(0, 0)));
    // The table's columns are measured in its viewport, which may sit at another x than the
    // header, so the offset found through global coordinates is added to each edge.
    const int nameStart = offset.x() + FileRowDelegate::rowInset;
    const int newNameStart = offset.x() + m_table.columnViewportPosition(FileTableModel::NewNameColumn);
    // The first title stops where the badge column begins, which leaves that column's width
    // unclickable between the two.
    const int nameEnd = offset.x() + m_table.columnViewportPosition(FileTableModel::BadgeColumn);
    const int newNameEnd = offset.x() + m_table.viewport()->width() - FileRowDelegate::rowInset;
    const int height = m_name->sizeHint().height();
    const int y = (this->height() - height) / 2;
    // While the table is very narrow an end can lie left of its start; the width is then held at
    // 0.
    m_name->setGeometry(nameStart, y, std::max(0, nameEnd - nameStart), height);
    m_newName->setGeometry(newNameStart, y, std::max(0, newNameEnd - newNameStart), height);
}
