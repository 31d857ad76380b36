/*
 * Fills the screen shown after a rename from the model's last summary and sends its four controls
 * back to the model. A changed summary reaches showResult, which turns it into a
 * RenameResultState, copies that into the widgets and calls fitToPane, since other texts need
 * another height. fitToPane also runs after each resize and measures the layout as it then stands,
 * so texts and visibility must be set before it. showBusy is a separate path that touches just the
 * enabled state and the busy bar, so a running move leaves the summary in place.
 */
#include "window/result/RenameResultView.h"

#include "session/RenamePreviewViewModel.h"
#include "window/result/RenameResultFailureList.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// The outcome's symbol on a circle of its colour.
class StatusIcon final : public QWidget
{
public:
    static constexpr int diameter = 96;
    // In a pane too low for everything at its full size.
    static constexpr int compactDiameter = 56;

    explicit StatusIcon(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(diameter, diameter);
        setAccessibleName(QStringLiteral("Result"));
    }

    // Sets a fixed size, which the layout counts at once in its height. fitToPane relies on this:
    // it switches the size first and measures afterwards.
    void setCompact(bool compact)
    {
        const int side = compact ? compactDiameter : diameter;
        setFixedSize(side, side);
    }

    void setOutcome(const QString &symbol, const QColor &colour, const QString &description)
    {
        m_symbol = symbol;
        m_colour = colour;
        // The symbol is painted and has no text, so a screen reader learns the outcome from this
        // description.
        setAccessibleDescription(description);
        // A new symbol or colour leaves the size as it is, so no resize would cause the repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::withOpacity(m_colour, 0.15));
        painter.drawEllipse(rect());
        // The symbol takes half the circle's width and is centred: 48 px at an offset of 24 in the
        // full 96 px, 28 px at an offset of 14 in the compact 56 px.
        const int symbolSize = width() / 2;
        const QRect symbolRect((width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize);
        SymbolIcons::icon(m_symbol, m_colour).paint(&painter, symbolRect);
    }

private:
    QString m_symbol;
    QColor m_colour;
};

namespace {

// Makes a push button that looks like a link. It stays a real button, so it keeps keyboard focus,
// clicks and the disabled state that showBusy sets.
QPushButton *linkButton(const QString &text, const QString &help, QWidget *parent)
{
    auto *link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(help);
    QPalette palette = link->palette();
    // Disabled links keep the palette's dimmed text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, Colors::accent(palette));
    link->setPalette(palette);
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; }"
                                       "QPushButton:hover { text-decoration: underline; }"));
    return link;
}

QPushButton *largeButton(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(SymbolIcons::withTrailingGap(SymbolIcons::icon(symbol)), text, parent);
    button->setMinimumHeight(32);
    // Six pixels wider than the 16 px symbol, to leave room for the gap between symbol and text.
    button->setIconSize(QSize(16 + 6, 16));
    return button;
}

} // namespace

RenameResultView::RenameResultView(RenamerView &view, QWidget *parent) : QScrollArea(parent), m_view(view)
{
    setAccessibleName(QStringLiteral("Rename Result"));
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so that the labels wrap instead of running out at
    // the side, and is at least as high as the viewport, which gives the stretches at both ends
    // their room.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Made without a parent: setWidget below hands it to the scroll area, which then owns it. The
    // layout has to be on it before that call.
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(content);
    m_layout = layout;
    // Narrower at the sides than above and below: at the window's smallest size the files
    // column leaves about 360 px, and the two buttons must fit side by side. Above and below,
    // the stretches centre the content; in a low pane it comes nearer the edges (fitToPane).
    layout->setContentsMargins(24, fullMargin, 24, fullMargin);
    layout->setSpacing(fullSpacing);
    layout->addStretch(1);

    m_icon = new StatusIcon(content);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    m_headline = new QLabel(content);
    // Plain text, so that characters such as < or & in a text are shown as they are and not read
    // as markup.
    m_headline->setTextFormat(Qt::PlainText);
    QFont headlineFont = TextStyles::font(TextStyle::title);
    headlineFont.setBold(true);
    m_headline->setFont(headlineFont);
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setWordWrap(true);
    layout->addWidget(m_headline);

    m_body = new QLabel(content);
    m_body->setTextFormat(Qt::PlainText);
    Colors::useSecondaryText(m_body);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_body);

    m_failures = new RenameResultFailureList(content);
    m_failures->setMaximumWidth(460);
    m_failures->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_failures);
    layout->setAlignment(m_failures, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_reveal = largeButton(QStringLiteral("Reveal in File Manager"), QStringLiteral("folder"), content);
    m_undo = largeButton(QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), content);
    buttons->addWidget(m_reveal);
    buttons->addWidget(m_undo);
    buttons->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    auto *links = new QHBoxLayout;
    links->setSpacing(20);
    links->addStretch(1);
    m_clear = linkButton(QStringLiteral("Clear List"), QStringLiteral("Empty the list to start again with other files."),
                         content);
    m_keep = linkButton(QStringLiteral("Keep Files in List"),
                        QStringLiteral("Keep these files, under their new names, to run another renamer on them. "
                                       "You can still undo this rename later."),
                        content);
    links->addWidget(m_clear);
    links->addWidget(m_keep);
    links->addStretch(1);
    layout->addLayout(links);

    m_busy = new QProgressBar(content);
    m_busy->setAccessibleName(QStringLiteral("Moving files"));
    // An empty range makes the bar run without a percentage, as no progress is known here.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(160, 6);
    QSizePolicy keepRoom = m_busy->sizePolicy();
    // The hidden bar keeps its place in the layout. Without this the centred content would jump
    // whenever a move starts or ends, and the height measured in fitToPane would depend on it.
    keepRoom.setRetainSizeWhenHidden(true);
    m_busy->setSizePolicy(keepRoom);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setWidget(content);

    // The click handlers hold the model by reference, so it has to live as long as these buttons
    // can be clicked.
    RenamePreviewViewModel &model = view.model();
    connect(m_reveal, &QPushButton::clicked, this, [&model] { model.revealInFileManager(); });
    connect(m_undo, &QPushButton::clicked, this, [&model] { model.undoLastRename(); });
    // Both links pass their model call to the view as a function, for the view to run as part of
    // performAndClearSelection; Reveal and Undo call the model directly.
    connect(m_clear, &QPushButton::clicked, this,
            [this, &model] { m_view.performAndClearSelection([&model] { model.closeRename(); }); });
    connect(m_keep, &QPushButton::clicked, this,
            [this, &model] { m_view.performAndClearSelection([&model] { model.keepFilesInList(); }); });
    connect(&model, &RenamePreviewViewModel::lastResultChanged, this, &RenameResultView::showResult);
    // Both signals lead to the same method, which reads the model's current flags afresh, so the
    // order in which they arrive does not matter.
    connect(&model, &RenamePreviewViewModel::isRenamingChanged, this, &RenameResultView::showBusy);
    connect(&model, &RenamePreviewViewModel::isBusyChanged, this, &RenameResultView::showBusy);
    // The signals report later changes only; a result or a move that is already there when the
    // screen is made has to be fetched here.
    showResult();
    showBusy();
}

void RenameResultView::resizeEvent(QResizeEvent *event)
{
    // The base class comes first, so that the content already has the pane's new width when
    // fitToPane measures the wrapped texts.
    QScrollArea::resizeEvent(event);
    fitToPane();
}

// The buttons stay on screen whatever the number of failures: in a pane too low for
// everything at its full size the margins shrink, then the status symbol and the spacing,
// then the failure list gives up room and scrolls within itself. Only a pane lower than the
// window's smallest leaves the content to scroll.
void RenameResultView::fitToPane()
{
    struct Fit
    {
        int margin;
        int spacing;
        bool compactIcon;
    };
    // Ordered from roomiest to tightest. The loop stops at the first that fits, and if none does
    // the last one stays applied.
    static constexpr Fit fits[] = {{fullMargin, fullSpacing, false},
                                   {compactMargin, fullSpacing, false},
                                   {compactMargin, compactSpacing, true}};
    // The list's rows wrap at the list's width: let it take its place first (it was hidden,
    // or the pane changed, while no list was shown).
    m_layout->activate();
    const int available = viewport()->height();
    const int width = viewport()->width();
    // Asks isHidden and not isVisible: the list must count also while the screen itself is not on
    // show yet, when isVisible is false for all its children.
    const bool list = !m_failures->isHidden();
    // With no list nothing more is wanted, so a fit is good enough as soon as room is not
    // negative.
    const int wanted = list ? m_failures->naturalRowsHeight() : 0;
    int room = 0;
    for (const Fit &fit : fits) {
        m_icon->setCompact(fit.compactIcon);
        m_layout->setContentsMargins(24, fit.margin, 24, fit.margin);
        m_layout->setSpacing(fit.spacing);
        // Drops the cached sizes, so that the next lines measure this fit and not the one before.
        m_layout->invalidate();
        // Wrapped labels get higher as the pane gets narrower, so the height is asked for the real
        // width; the plain size hint serves just when nothing in the layout depends on it.
        const int whole = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                        : m_layout->totalSizeHint().height();
        // The rows' present height, which an earlier limit may have set, is taken out of the
        // whole, leaving what the rows could have. Example: 500 available, a whole of 620 with
        // rows 200 high gives 500 - (620 - 200) = 80. If 200 are wanted, the compact margins free
        // 2 × 28 = 56 and room becomes 136; still too little, so the compact symbol and spacing
        // follow.
        room = available - (whole - (list ? m_failures->rows()->height() : 0));
        if (room >= wanted)
            break;
    }
    // The rows never get less than their minimum, even if room is smaller or negative. The content
    // is then higher than the viewport and the scroll area scrolls.
    if (list)
        m_failures->setRowsHeightLimit(std::max(room, m_failures->minimumRowsHeight()));
}

void RenameResultView::showResult()
{
    const std::optional<RenameResultSummary> &summary = m_view.model().lastResult();
    // Without a summary the widgets and m_state keep what they last showed.
    if (!summary)
        return;
    m_state = resultState(*summary);
    m_icon->setOutcome(m_state.symbol, Colors::named(m_state.colour),
                       m_state.success ? QStringLiteral("Every file was renamed")
                                       : QStringLiteral("Not every file was renamed"));
    m_headline->setText(m_state.headline);
    const bool list = m_state.body == RenameResultState::Body::failureList;
    m_body->setText(m_state.bodyText);
    // An empty label is hidden, not just left blank, so that it takes neither a line nor the
    // spacing around it.
    m_body->setVisible(!m_state.bodyText.isEmpty());
    // Set before fitToPane, which reads this visibility to decide whether to make room for rows.
    m_failures->setVisible(list);
    if (list)
        m_failures->setSummary(m_state.failureHeader, *summary);
    m_undo->setText(m_state.undoLabel);
    m_keep->setVisible(m_state.showsKeep);
    fitToPane();
    // Another summary starts at its top.
    verticalScrollBar()->setValue(0);
}

void RenameResultView::showBusy()
{
    // Keep Files in List may wait a moment for the list at the files' new places.
    const bool moving = m_view.model().isMovingFiles() || m_view.model().isKeepingFiles();
    // All four go together, so that no second action can start on files that are still moving.
    // Whether Keep Files in List is visible is decided separately, in showResult.
    for (QPushButton *control : {m_reveal, m_undo, m_clear, m_keep})
        control->setEnabled(!moving);
    m_busy->setVisible(moving);
}
