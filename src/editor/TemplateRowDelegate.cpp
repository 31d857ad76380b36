/*
 * Measures and paints the gallery's rows, both section headers and templates. rowLayout is the one
 * source of a template row's geometry: sizeHint asks it for the height at the origin, and paint
 * asks again with the real rectangle, so what is drawn fits what was measured as long as both use
 * the same width. Because the summary wraps, heights depend on that width; the event filter
 * therefore watches the viewport and has the view lay out its rows again when the width changes.
 */
#include "editor/TemplateRowDelegate.h"

#include "window/style/SymbolIcons.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include <climits>
#include <cmath>

namespace {

// Room around a row's content and between its parts, in pixels.
constexpr int sideMargin = 14;
// Applied both above the name and below the example.
constexpr int verticalMargin = 5;
constexpr int lineSpacing = 3;
constexpr int exampleTopPadding = 2;
constexpr int exampleSpacing = 6;
// The selection is drawn inset in the row, with rounded corners.
constexpr int selectionInset = 4;
constexpr qreal selectionRadius = 6;
// More room above than below ties a title to the rows that follow it.
constexpr int headerTopMargin = 10;
constexpr int headerBottomMargin = 3;

// Scales the alpha the colour already has: 0.68 on a colour at 0.5 gives 0.34.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha * color.alphaF());
    return color;
}

// Text of lower importance: the summary, the example's before, section titles.
QColor secondary(const QColor &primary)
{
    return withAlpha(primary, 0.68);
}

// Marks of the least importance: the example's arrow.
QColor tertiary(const QColor &primary)
{
    return withAlpha(primary, 0.5);
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

// The model sets an id on template rows alone.
bool isHeader(const QModelIndex &index)
{
    return !index.data(TemplateRowDelegate::TemplateIDRole).isValid();
}

} // namespace

// The view owns the delegate. The filter sits on the viewport, because that is the width the rows
// have to fit.
TemplateRowDelegate::TemplateRowDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view)
{
    view->viewport()->installEventFilter(this);
}

QFont TemplateRowDelegate::exampleFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A little smaller than the list's text, so that the example reads as a detail.
    const qreal size = m_view->font().pointSizeF();
    // A font sized in pixels reports -1 here, and then the system's fixed size stays. A 12 point
    // list gives 11.04.
    if (size > 0)
        font.setPointSizeF(size * 0.92);
    return font;
}

// Falls back to the viewport while the column has no width yet.
int TemplateRowDelegate::rowWidth() const
{
    const int column = m_view->columnWidth(0);
    return column > 0 ? column : m_view->viewport()->width();
}

// Measured with the same bold font that paintHeader draws with; change both together.
int TemplateRowDelegate::headerHeight() const
{
    return headerTopMargin + QFontMetrics(boldFont(m_view->font())).height() + headerBottomMargin;
}

// Places the parts from top to bottom, with y as the running edge. The height of rowRect is not
// used, so sizeHint can pass 0 and read the result from layout.height.
TemplateRowDelegate::RowLayout TemplateRowDelegate::rowLayout(const QModelIndex &index, const QRect &rowRect) const
{
    RowLayout layout;
    const QFont base = m_view->font();
    const QFontMetrics nameMetrics(boldFont(base));
    const QFontMetrics summaryMetrics(base);
    const QFontMetricsF exampleMetrics(exampleFont());
    const int left = rowRect.left() + sideMargin;
    // At least 1, so that a very narrow view gives no negative width.
    const int width = std::max(1, rowRect.width() - 2 * sideMargin);
    int y = rowRect.top() + verticalMargin;

    layout.name = QRect(left, y, width, nameMetrics.height());
    // bottom() is the last row of pixels inside the rectangle, hence the 1: a name at 5 with
    // height 16 ends at 20, and the summary starts at 20 + 1 + 3 = 24.
    y = layout.name.bottom() + 1 + lineSpacing;

    const QString summary = index.data(SummaryRole).toString();
    // The practically unlimited height lets the summary wrap over as many lines as it needs.
    const QRect summaryBounds =
        summaryMetrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap | Qt::AlignLeft, summary);
    // An empty summary still takes one line.
    layout.summary = QRect(left, y, width, std::max(summaryBounds.height(), summaryMetrics.height()));
    y = layout.summary.bottom() + 1 + lineSpacing + exampleTopPadding;

    // The example line: before, arrow, after, never more than one line. When it is too
    // long, each text gets its share of the room and is shortened in the middle, so that
    // both the start and the extension of a name stay visible.
    const int lineHeight = int(std::ceil(exampleMetrics.height()));
    const int arrowSize = std::max(8, int(lineHeight * 0.8));
    const QString before = index.data(BeforeRole).toString();
    const QString after = index.data(AfterRole).toString();
    // What the two texts share: a width of 300 with an arrow of 12 leaves 300 - 12 - 2 * 6 = 276.
    const qreal room = std::max(0, width - arrowSize - 2 * exampleSpacing);
    const qreal fullBefore = exampleMetrics.horizontalAdvance(before);
    const qreal fullAfter = exampleMetrics.horizontalAdvance(after);
    layout.beforeText = before;
    layout.afterText = after;
    if (fullBefore + fullAfter > room) {
        // A text that fits in half keeps its full length and the other gets the rest. With room
        // 200, before 60 and after 190, after is shortened to 140; with 150 and 190 each gets 100.
        const qreal half = room / 2;
        if (fullBefore <= half) {
            layout.afterText = exampleMetrics.elidedText(after, Qt::ElideMiddle, room - fullBefore);
        } else if (fullAfter <= half) {
            layout.beforeText = exampleMetrics.elidedText(before, Qt::ElideMiddle, room - fullAfter);
        } else {
            layout.beforeText = exampleMetrics.elidedText(before, Qt::ElideMiddle, half);
            layout.afterText = exampleMetrics.elidedText(after, Qt::ElideMiddle, half);
        }
    }
    // Measured after shortening, so the arrow follows the visible text directly. Rounding up keeps
    // the last character from being cut.
    const int beforeWidth = int(std::ceil(exampleMetrics.horizontalAdvance(layout.beforeText)));
    const int afterWidth = int(std::ceil(exampleMetrics.horizontalAdvance(layout.afterText)));
    layout.before = QRect(left, y, beforeWidth, lineHeight);
    // Centred in the line: an arrow of 12 in a line of 16 starts 2 lower.
    layout.arrow = QRect(layout.before.right() + 1 + exampleSpacing, y + (lineHeight - arrowSize) / 2, arrowSize,
                         arrowSize);
    layout.after = QRect(layout.arrow.right() + 1 + exampleSpacing, y, afterWidth, lineHeight);
    y += lineHeight + verticalMargin;

    layout.height = y - rowRect.top();
    return layout;
}

// The width comes from the view and not from the option, so that it matches the column being
// painted.
QSize TemplateRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = rowWidth();
    if (isHeader(index))
        return {width, headerHeight()};
    return {width, rowLayout(index, QRect(0, 0, width, 0)).height};
}

void TemplateRowDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    painter->setFont(boldFont(m_view->font()));
    // Header items are disabled; naming the Active group keeps their titles out of the disabled
    // colours.
    painter->setPen(secondary(option.palette.color(QPalette::Active, QPalette::Text)));
    // Starts at 14 - 4 = 10, a little left of the templates' text. The vertical margins are those
    // counted in headerHeight.
    const QRect text = option.rect.adjusted(sideMargin - selectionInset, headerTopMargin, -sideMargin,
                                            -headerBottomMargin);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
}

void TemplateRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isHeader(index)) {
        paintHeader(painter, option, index);
        painter->restore();
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    // The selection takes the inactive colours while the window is not the active one.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(QRectF(option.rect.adjusted(selectionInset, 1, -selectionInset, -1)), selectionRadius,
                            selectionRadius);
        painter->fillPath(path, option.palette.color(group, QPalette::Highlight));
    } else if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place before anything is chosen: the arrow keys start from here.
        QPainterPath path;
        // The extra half pixel puts the one-pixel line on whole pixels.
        path.addRoundedRect(QRectF(option.rect.adjusted(selectionInset, 1, -selectionInset, -1)).adjusted(0.5, 0.5, -0.5, -0.5),
                            selectionRadius, selectionRadius);
        painter->strokePath(path, QPen(option.palette.color(group, QPalette::Highlight), 1));
    }
    // Chosen by the same test as the fill, so text and ground always match; the paler tones below
    // derive from it.
    const QColor primary = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    const RowLayout layout = rowLayout(index, option.rect);
    painter->setPen(primary);
    painter->setFont(boldFont(m_view->font()));
    // The name has a single line, so a long one is cut at its end.
    painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(painter->font()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                               layout.name.width()));

    painter->setPen(secondary(primary));
    painter->setFont(m_view->font());
    painter->drawText(layout.summary, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(SummaryRole).toString());

    painter->setFont(exampleFont());
    painter->drawText(layout.before, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.beforeText);
    const QColor arrowColor = tertiary(primary);
    // Without an icon of that name, an arrow character is drawn in the same place and colour.
    const QIcon arrow = SymbolIcons::icon(QStringLiteral("arrow.right"), arrowColor);
    if (!arrow.isNull()) {
        arrow.paint(painter, layout.arrow);
    } else {
        painter->setPen(arrowColor);
        painter->drawText(layout.arrow, Qt::AlignCenter, QStringLiteral("\u2192"));
    }
    // Back from the paler tones: the result of the example stands out against its before.
    painter->setPen(primary);
    painter->drawText(layout.after, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.afterText);
    painter->restore();
}

bool TemplateRowDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_view->viewport()) {
        const int width = m_view->viewport()->width();
        // A change of height alone leaves the wrapping as it is. The new width is stored before
        // the signal, so a further resize to the same width asks for nothing.
        if (width != m_lastWidth) {
            m_lastWidth = width;
            // Any index will do: the view lays out every row again.
            emit sizeHintChanged(QModelIndex());
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
