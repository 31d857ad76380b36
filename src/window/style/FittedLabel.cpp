/*
 * Fits plain text to a label's width and paints the result. fitted() does the work: it measures or
 * wraps the text and returns the lines together with a flag for lost text. Painting takes the
 * lines, the tooltip takes the flag, and heightForWidth() takes the number of lines. The results
 * are not stored, so a new text, font or width needs no invalidation here.
 */
#include "window/style/FittedLabel.h"

#include "window/style/PlainToolTip.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {

constexpr QChar ellipsis(0x2026);

// The width the text takes, rounded up: a text that is a fraction of a pixel wider than
// its rounded width would be cut.
int advance(const QFontMetricsF &metrics, const QString &text)
{
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

QString withoutTrailingSpace(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

} // namespace

FittedLabel::FittedLabel(QWidget *parent) : FittedLabel(QString(), parent) {}

FittedLabel::FittedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSizePolicy(policy);
}

void FittedLabel::setMaximumLines(int lines)
{
    lines = std::max(1, lines);
    if (m_maximumLines == lines)
        return;
    m_maximumLines = lines;
    // The policy's flag must agree with hasHeightForWidth(): height depends on width only when the
    // text may wrap.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(lines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void FittedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

FittedLabel::Fitted FittedLabel::fitted(const QString &text, const QFont &font, int width, int maximumLines,
                                        Qt::TextElideMode mode)
{
    Fitted result;
    // Empty text gives no lines at all, not one empty line; paintEvent() and heightForWidth() both
    // allow for that.
    if (text.isEmpty())
        return result;
    const QFontMetricsF metrics(font);
    // A label narrower than its own margins arrives here with a negative width.
    width = std::max(width, 0);
    if (maximumLines <= 1) {
        result.cut = advance(metrics, text) > width;
        result.lines.append(result.cut ? metrics.elidedText(text, mode, width) : text);
        return result;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a maximum of 3, two lines are added as wrapped; on the third pass the list holds 2,
        // and everything left goes onto one line. simplified() turns line breaks and runs of
        // blanks in that rest into single spaces.
        if (result.lines.size() == maximumLines - 1) {
            // The last line shown: whatever is left, cut at the end when it goes on.
            const QString rest = text.mid(line.textStart()).simplified();
            result.cut = advance(metrics, rest) > width;
            result.lines.append(result.cut ? metrics.elidedText(rest, Qt::ElideRight, width) : rest);
            break;
        }
        // A wrapped line includes the blank it was broken at, which would shift centred or
        // right-aligned text.
        result.lines.append(withoutTrailingSpace(text.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    return result;
}

QStringList FittedLabel::fit(const QString &text, const QFont &font, int width, int maximumLines,
                             Qt::TextElideMode mode)
{
    return fitted(text, font, width, maximumLines, mode).lines;
}

QSize FittedLabel::frame() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right() + 2 * margin(), margins.top() + margins.bottom() + 2 * margin()};
}

int FittedLabel::textWidth() const
{
    // Takes off the same horizontal margins as frame(), so that heightForWidth() and the painting
    // wrap at the same width.
    return contentsRect().width() - 2 * margin();
}

QStringList FittedLabel::shownLines() const
{
    return fit(text(), font(), textWidth(), m_maximumLines, m_elideMode);
}

bool FittedLabel::isCut() const
{
    return fitted(text(), font(), textWidth(), m_maximumLines, m_elideMode).cut;
}

QSize FittedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // advance() rounds up here and in fitted() alike, so a label given exactly this width is not
    // counted as cut.
    return QSize(advance(metrics, text()), fontMetrics().height()) + frame();
}

QSize FittedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(advance(metrics, QString(ellipsis)), fontMetrics().height()) + frame();
}

bool FittedLabel::hasHeightForWidth() const
{
    return m_maximumLines > 1;
}

int FittedLabel::heightForWidth(int width) const
{
    const QSize margins = frame();
    // The elide mode is left out because it never changes the number of lines. An empty text still
    // counts as one line, which keeps the label from collapsing.
    const qsizetype lines = std::max<qsizetype>(1, fit(text(), font(), width - margins.width(), m_maximumLines).size());
    // Three lines with a height of 16 and a line spacing of 18 take 16 + 2 * 18 = 52, plus the
    // margins.
    return fontMetrics().height() + int(lines - 1) * fontMetrics().lineSpacing() + margins.height();
}

bool FittedLabel::event(QEvent *event)
{
    // Text that fits goes on to QLabel, which handles the label's own tooltip as usual.
    if (event->type() == QEvent::ToolTip && isCut()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString own = toolTip();
        // The label's own tooltip is added only when it says something more, and stands alone when
        // it already contains the text, so the text is never shown twice.
        const QString tip = own.isEmpty() || own == text() ? text()
                            : own.contains(text())        ? own
                                                          : text() + QStringLiteral("\n\n") + own;
        QToolTip::showText(help->globalPos(), plainToolTip(tip), this, rect());
        return true;
    }
    return QLabel::event(event);
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    const QStringList lines = shownLines();
    if (lines.isEmpty())
        return;
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QFontMetrics metrics = fontMetrics();
    const int blockHeight = metrics.height() + int(lines.size() - 1) * metrics.lineSpacing();
    // Resolves leading and trailing alignment for right-to-left layouts before the flags are
    // tested.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int top = area.top();
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added.
    if (align & Qt::AlignBottom)
        top = area.bottom() + 1 - blockHeight;
    else if (align & Qt::AlignVCenter)
        top = area.top() + (area.height() - blockHeight) / 2;
    const int horizontal = int(align & Qt::AlignHorizontal_Mask);
    for (const QString &line : lines) {
        const QRect lineRect(area.left(), top, area.width(), metrics.height());
        style()->drawItemText(&painter, lineRect, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                              isEnabled(), line, foregroundRole());
        top += metrics.lineSpacing();
    }
}
