/*
 * Builds the content of the What's New window once, in the constructor, as a vertical stack of
 * header, divider, highlight rows, divider and footer. The make functions return widgets without a
 * parent, and adding them to the layout hands them to the view, which then owns them. Fonts are
 * derived from the view's own font and dimmed text from the label's palette, so both start from
 * the user's settings. The one thing that leaves the view is the Continue click, passed on as a
 * signal.
 */
#include "WhatsNewView.h"

#include "app/ApplicationIdentity.h"
#include "window/style/SymbolIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A font sized in pixels reports a point size of -1, so the factor goes to whichever size is set.
// With 1.6, 10 points become 16 points, while 13 pixels become 20.8, rounded to 21.
QFont scaledFont(const QFont &base, qreal factor, bool bold)
{
    QFont font = base;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    font.setBold(bold);
    return font;
}

// Text in the secondary colour: the text colour at a little over half strength.
void makeSecondary(QLabel *label)
{
    QPalette palette = label->palette();
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlpha(150);
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    QColor colour = palette.color(QPalette::WindowText);
    // 45 of 255 is about 18% opacity, so the line follows the theme's text colour but stays faint.
    colour.setAlpha(45);
    palette.setColor(QPalette::WindowText, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

WhatsNewView::WhatsNewView(const QString &version, const QList<WhatsNewHighlight> &rows, QWidget *parent)
    : QWidget(parent)
{
    // Just the width is fixed; the height follows from how the word-wrapped labels break at that
    // width.
    setFixedWidth(contentWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader(version));
    layout->addWidget(divider());
    layout->addWidget(makeHighlights(rows));
    layout->addWidget(divider());
    layout->addWidget(makeFooter());
}

QWidget *WhatsNewView::makeHeader(const QString &version)
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(24, 28, 24, 18);
    layout->setSpacing(8);

    const QIcon appIcon = applicationIcon();
    // Without an icon no label is added, so the title moves up instead of leaving a 68-pixel gap.
    if (!appIcon.isNull()) {
        auto *icon = new QLabel;
        // The size is in logical pixels: at a device pixel ratio of 2 the pixmap may hold 136 by
        // 136 real pixels and still fill the 68 by 68 label.
        icon->setPixmap(appIcon.pixmap(QSize(68, 68), devicePixelRatioF()));
        icon->setFixedSize(68, 68);
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
    }

    auto *title = new QLabel(QStringLiteral("What's New in Quorvantile"));
    title->setFont(scaledFont(font(), 1.6, true));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto *versionLabel = new QLabel(QStringLiteral("Version ") + version);
    versionLabel->setFont(scaledFont(font(), 0.92, false));
    versionLabel->setAlignment(Qt::AlignCenter);
    makeSecondary(versionLabel);
    layout->addWidget(versionLabel);
    return header;
}

QWidget *WhatsNewView::makeHighlights(const QList<WhatsNewHighlight> &rows)
{
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(14);
    for (const WhatsNewHighlight &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(16);

        auto *symbol = new QLabel;
        // The box is wider than the 22-pixel symbol and the same in every row, so the texts start
        // at one left edge.
        symbol->setFixedSize(34, 30);
        symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        symbol->setPixmap(SymbolIcons::icon(row.symbol, row.tint).pixmap(QSize(22, 22), devicePixelRatioF()));
        line->addWidget(symbol, 0, Qt::AlignTop);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *title = new QLabel(row.title);
        title->setFont(scaledFont(font(), 1.0, true));
        title->setWordWrap(true);
        texts->addWidget(title);
        auto *detail = new QLabel(row.detail);
        detail->setFont(scaledFont(font(), 0.92, false));
        detail->setWordWrap(true);
        makeSecondary(detail);
        texts->addWidget(detail);
        // The stretch of 1 gives the texts the remaining width: 480 less 56 for margins, 34 for
        // the symbol and 16 for spacing leaves 374 pixels.
        line->addLayout(texts, 1);

        layout->addLayout(line);
    }
    return list;
}

QWidget *WhatsNewView::makeFooter()
{
    auto *footer = new QWidget;
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(24, 14, 24, 14);
    layout->addStretch(1);
    // Set while the constructor runs, so continueButton() is not null once the view exists.
    m_continue = new QPushButton(QStringLiteral("Continue"));
    m_continue->setDefault(true);
    m_continue->setMinimumWidth(110);
    // Taken after the text is set, because the size hint depends on it; a hint of 24 gives a
    // minimum of 30.
    m_continue->setMinimumHeight(m_continue->sizeHint().height() + 6);
    connect(m_continue, &QPushButton::clicked, this, &WhatsNewView::continueClicked);
    layout->addWidget(m_continue);
    return footer;
}
