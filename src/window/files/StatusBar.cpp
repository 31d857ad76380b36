/*
 * Shows the counts, the undo button and the pane switch, and divides the bar's width among them.
 * The bar keeps no counts of its own: refresh() reads them again from the model and the view when
 * either signals a change. It then calls fitItems(), which a resize also runs, so that widths
 * follow the texts just set. The pane switch has its own refreshPaneSwitch(), as it depends only
 * on the pane's state and the palette.
 */
#include "window/files/StatusBar.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/style/FittedLabel.h"
#include "window/RenamerView.h"
#include "window/files/StatusBarTexts.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

// The digits of the desktop's usual fonts (DejaVu Sans, Cantarell) are all of one width
// already, so counts that change do not make the bar jitter.

namespace {

FittedLabel *captionLabel(QWidget *parent)
{
    auto *label = new FittedLabel(parent);
    TextStyles::apply(label, TextStyle::caption);
    Colors::useSecondaryText(label);
    return label;
}

} // namespace

StatusBar::StatusBar(RenamerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setAccessibleName(QStringLiteral("Status"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The layout is kept in a member because fitItems() reads its margins and spacing back.
    auto *layout = m_layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(5);

    m_fileCount = captionLabel(this);
    m_selection = captionLabel(this);
    m_hint = captionLabel(this);
    m_hint->setToolTip(QStringLiteral("The search matches new names, so it can\u2019t decide the numbers. To number only "
                                      "some files, filter by Kind or Extension instead."));
    m_changes = captionLabel(this);
    layout->addWidget(m_fileCount);
    layout->addWidget(m_selection);
    layout->addWidget(m_hint);
    // These 6 pixels are subtracted again in fitItems(), so the two numbers have to change
    // together.
    layout->addSpacing(6);
    layout->addStretch(1);
    layout->addWidget(m_changes);

    m_undo = new QToolButton(this);
    m_undo->setAutoRaise(true);
    m_undo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_undo->setIcon(SymbolIcons::icon(QStringLiteral("arrow.uturn.backward")));
    m_undo->setIconSize(QSize(14, 14));
    TextStyles::apply(m_undo, TextStyle::caption);
    layout->addWidget(m_undo);

    m_paneSwitch = new QToolButton(this);
    m_paneSwitch->setAutoRaise(true);
    m_paneSwitch->setIconSize(QSize(16, 16));
    layout->addWidget(m_paneSwitch);

    RenamePreviewViewModel &model = view.model();
    connect(m_undo, &QToolButton::clicked, this,
            [this, &model] { m_view.performAndClearSelection([&model] { model.undoLastRename(); }); });
    connect(m_paneSwitch, &QToolButton::clicked, this,
            [this] { m_view.setShowPreviewPane(!m_view.showPreviewPane()); });
    connect(&model, &RenamePreviewViewModel::stateChanged, this, &StatusBar::refresh);
    connect(&view, &RenamerView::selectedRowsChanged, this, &StatusBar::refresh);
    connect(&view, &RenamerView::showPreviewPaneChanged, this, &StatusBar::refreshPaneSwitch);
    // The signals above tell only of later changes, so the first state is filled in here.
    refresh();
    refreshPaneSwitch();
}

// Texts and visibility are set first and fitItems() runs last, because it measures the size hints
// and leaves out the hidden items.
void StatusBar::refresh()
{
    const RenamePreviewViewModel &model = m_view.model();
    m_fileCount->setText(StatusBarTexts::fileCount(model.visibleRows().size(), model.rows().size()));
    const qsizetype selected = m_view.selectedRows().size();
    m_selection->setText(QStringLiteral("\u00B7 %1 selected").arg(selected));
    m_selection->setVisible(selected > 0);
    m_hint->setText(QStringLiteral("\u00B7 Numbers also count files the search hides"));
    m_hint->setVisible(model.textFilterAffectsSequence());
    const QString changes = StatusBarTexts::changeCount(model.changedCount(), model.isPreviewIncomplete());
    m_changes->setText(changes);
    // The text is empty when nothing is to be renamed, and the label then gives up its room as
    // well.
    m_changes->setVisible(!changes.isEmpty());
    const qsizetype batches = model.undoStack().size();
    m_undo->setText(StatusBarTexts::undoTitle(batches));
    m_undo->setToolTip(StatusBarTexts::undoHelp(batches));
    m_undo->setVisible(model.canUndo());
    fitItems();
}

// These getters are defined here rather than in the header, which only forward-declares
// FittedLabel: turning it into a QLabel pointer needs the full class.
QLabel *StatusBar::fileCount() const
{
    return m_fileCount;
}

QLabel *StatusBar::selection() const
{
    return m_selection;
}

QLabel *StatusBar::numberingHint() const
{
    return m_hint;
}

QLabel *StatusBar::changeCount() const
{
    return m_changes;
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitItems();
}

// Takes the items in order of importance from the room that is left. With 100 pixels left, a text
// of 70 is held at 70 and leaves 30; a following text of 50 gets a minimum of 0 and uses up the
// rest.
void StatusBar::fitItems()
{
    // The undo button's width with its title, and with its symbol alone.
    const qsizetype batches = m_view.model().undoStack().size();
    // The size hint depends on the button's style, so each style is set just to be measured. The
    // one that stays is chosen at the end.
    m_undo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int undoWithTitle = m_undo->sizeHint().width();
    m_undo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int undoSymbolOnly = m_undo->sizeHint().width();

    const QMargins margins = m_layout->contentsMargins();
    const int spacing = m_layout->spacing();
    // The pane switch is taken off before anything is shared out, so it keeps its place at any
    // width.
    int room = width() - margins.left() - margins.right() - 6 - m_paneSwitch->sizeHint().width();
    QList<QWidget *> shown;
    for (QWidget *item : std::initializer_list<QWidget *>{m_fileCount, m_selection, m_hint, m_changes, m_undo}) {
        // isHidden() tells only of items hidden on purpose. isVisible() would be false for all of
        // them until the window shows, and nothing would be counted.
        if (!item->isHidden())
            shown.append(item);
    }
    // The shown items and the pane switch after them have one gap fewer than widgets, so three
    // shown items cost three gaps.
    room -= int(shown.size()) * spacing;

    // Whatever gets its room is held at its full width; the rest share what is left.
    bool undoTitled = true;
    for (QWidget *item : std::initializer_list<QWidget *>{m_changes, m_fileCount, m_undo, m_selection, m_hint}) {
        if (item->isHidden())
            continue;
        if (item == m_undo) {
            // The button is never cut like a text: it falls back to its symbol and takes that
            // width even if this brings the room below zero, which the next text then sets back to
            // 0.
            undoTitled = undoWithTitle <= room;
            room -= undoTitled ? undoWithTitle : undoSymbolOnly;
            continue;
        }
        const int full = item->sizeHint().width();
        const bool fits = full <= room;
        // A minimum of 0 lets the layout squeeze this text. It is set on every pass, so a text
        // held wide earlier can shrink again.
        item->setMinimumWidth(fits ? full : 0);
        room -= fits ? full : room;
        room = std::max(room, 0);
    }
    m_undo->setToolButtonStyle(undoTitled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // Without its title on the button, the title leads its tooltip.
    const QString help = StatusBarTexts::undoHelp(batches);
    m_undo->setToolTip(undoTitled ? help : StatusBarTexts::undoTitle(batches) + QStringLiteral("\n") + help);
}

void StatusBar::refreshPaneSwitch()
{
    const bool shown = m_view.showPreviewPane();
    const QColor tint = shown ? Colors::accent(palette()) : Colors::secondaryText(palette());
    // The tint is drawn into the icon, so a new icon is needed whenever the state or the palette
    // changes.
    m_paneSwitch->setIcon(SymbolIcons::icon(QStringLiteral("sidebar.trailing"), tint));
    m_paneSwitch->setToolTip(shown ? QStringLiteral("Hide the preview pane")
                                   : QStringLiteral("Show the selected file, its names and its information"));
    m_paneSwitch->setAccessibleName(shown ? QStringLiteral("Hide Preview Pane") : QStringLiteral("Show Preview Pane"));
}

void StatusBar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // A faint line along the top edge, mixed from the text colour so that it suits light and dark
    // palettes.
    painter.setPen(Colors::withOpacity(palette().color(QPalette::WindowText), 0.15));
    painter.drawLine(0, 0, width(), 0);
}

void StatusBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor still runs, before the switch exists.
    if (event->type() == QEvent::PaletteChange && m_paneSwitch)
        refreshPaneSwitch();
}
