/*
 * Shows the files column's controls and keeps them in step with the controller, holding no copy of
 * its state. Each stateChanged or selectedRowsChanged signal runs refresh, which reads the model
 * and the view afresh and sets visibility, enabled states and the Rename tooltip. The static
 * functions work out texts and the Rename rule from their arguments alone, so they can be called
 * without a toolbar. Clicks go straight to the view or the model, and their effect comes back
 * through the same signals. The one thing remembered between refreshes is the look last given to
 * the Rename button.
 */
#include "window/files/FilesToolbar.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/files/FileSortMenuItems.h"
#include "window/ListLock.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

namespace {

QString counted(qsizetype count, const QString &noun)
{
    // Only exactly 1 takes the singular: 1 gives "1 file", 0 gives "0 files". The noun must form
    // its plural with a plain "s".
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// An icon button whose label is its tooltip and accessible name.
QToolButton *iconButton(const QString &label, const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

// The toolbar's busy indicator: an arc that turns while it is shown.
class BusyIndicator final : public QWidget
{
public:
    explicit BusyIndicator(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees at 80 ms make one turn in about 0.96 seconds. The
            // remainder keeps the angle in 0 to 330: 330 + 30 wraps to 0.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only between show and hide, so a hidden indicator causes no repaints.
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and reaches 1 pixel beyond the box on each side, so the inset of 2
        // keeps the stroke inside the widget: 16 by 16 leaves a box of 12 by 12.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Colors::withOpacity(Colors::secondaryText(palette()), 0.35), 2));
        painter.drawEllipse(box);
        painter.setPen(QPen(Colors::secondaryText(palette()), 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree and anticlockwise, hence the factor 16 and the
        // minus sign for a clockwise turn. At angle 30 the arc starts at -480 and spans 1600,
        // which is 100 degrees.
        painter.drawArc(box, -m_angle * 16, 100 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace

FilesToolbar::RenameState FilesToolbar::RenameState::of(const RenamePreviewViewModel &model)
{
    // A snapshot of plain values, so that canRename decides without touching the model.
    RenameState state;
    state.hasRows = !model.rows().isEmpty();
    state.changedCount = model.changedCount();
    state.previewIncomplete = model.isPreviewIncomplete();
    state.hasRenamer = model.selectedRenamer().has_value();
    state.aiNaming = model.isAINamingActive();
    // Names being computed do not hold Rename back: it waits for them.
    state.busy = model.isBusyBeyondNaming();
    state.hasResult = model.lastResult().has_value();
    state.renaming = model.isRenaming();
    return state;
}

QString FilesToolbar::subtitle(qsizetype rows, qsizetype visibleRows, int changedCount, bool previewIncomplete)
{
    if (rows == 0)
        return {};
    // Equal counts take the short form, so a filter that hides nothing reads like no filter. With
    // 42 rows and 12 visible the text starts "12 of 42 files shown".
    QString text = visibleRows == rows ? counted(rows, QStringLiteral("file"))
                                       : QString::number(visibleRows) + QStringLiteral(" of ") + QString::number(rows) +
                                             QStringLiteral(" files shown");
    text += QStringLiteral(" \u00B7 ") + QString::number(changedCount);
    // Goes between the number and its noun, so 250 becomes "250 previewed changes" while more
    // names may follow.
    if (previewIncomplete)
        text += QStringLiteral(" previewed");
    text += changedCount == 1 ? QStringLiteral(" change") : QStringLiteral(" changes");
    return text;
}

QString FilesToolbar::subtitle(const RenamePreviewViewModel &model)
{
    return subtitle(model.rows().size(), model.visibleRows().size(), model.changedCount(), model.isPreviewIncomplete());
}

bool FilesToolbar::canRename(const RenameState &state)
{
    // Each test can only refuse, so their order does not affect the answer. With 0 changes, an
    // incomplete preview and a renamer chosen, the second test lets Rename through; with no
    // renamer the same counts refuse it.
    if (!state.hasRows)
        return false;
    // Names still being computed may yet change something: Rename waits for them.
    if (state.changedCount <= 0 && !(state.previewIncomplete && state.hasRenamer))
        return false;
    if (state.aiNaming || state.busy || state.hasResult)
        return false;
    return !state.renaming;
}

QString FilesToolbar::renameHelp(int changedCount, bool filtered)
{
    // The count is of files that change, not of rows listed.
    const QString files = counted(changedCount, QStringLiteral("file"));
    if (filtered)
        return QStringLiteral("Rename the ") + files + QStringLiteral(" shown. Files hidden by the filter are left alone.");
    return QStringLiteral("Rename ") + files + u'.';
}

FilesToolbar::FilesToolbar(RenamerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("filesToolbar"));
    RenamePreviewViewModel &model = view.model();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_busy = new BusyIndicator(this);
    m_busy->setObjectName(QStringLiteral("busyIndicator"));
    m_busy->setAccessibleName(QStringLiteral("Working"));
    layout->addWidget(m_busy);
    layout->addSpacing(2);

    m_sort = iconButton(QStringLiteral("Sort"), QStringLiteral("arrow.up.arrow.down"), this);
    m_sort->setObjectName(QStringLiteral("sortButton"));
    m_sort->setPopupMode(QToolButton::InstantPopup);
    // An InstantPopup button with a menu draws a small arrow; this hides it so that Sort looks
    // like its neighbours.
    m_sort->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto *sortMenu = new QMenu(m_sort);
    FileSortMenuItems::fill(sortMenu, model);
    m_sort->setMenu(sortMenu);

    m_add = iconButton(QStringLiteral("Add Files"), QStringLiteral("plus"), this);
    m_add->setObjectName(QStringLiteral("addFilesButton"));
    m_remove = iconButton(QStringLiteral("Remove Selected"), QStringLiteral("minus"), this);
    m_remove->setObjectName(QStringLiteral("removeSelectedButton"));
    m_clear = iconButton(QStringLiteral("Clear All"), QStringLiteral("trash"), this);
    m_clear->setObjectName(QStringLiteral("clearAllButton"));
    // The order of this list is the order on screen.
    for (QToolButton *button : {m_sort, m_add, m_remove, m_clear})
        layout->addWidget(button);
    layout->addSpacing(4);

    m_rename = new QPushButton(QStringLiteral("Rename"), this);
    m_rename->setObjectName(QStringLiteral("renameButton"));
    m_rename->setAccessibleName(QStringLiteral("Rename"));
    // Inside a dialog an auto-default button would be pressed by Enter in another field.
    m_rename->setAutoDefault(false);
    layout->addWidget(m_rename);

    connect(m_add, &QToolButton::clicked, &view, &RenamerView::presentAddFilesPanel);
    connect(m_remove, &QToolButton::clicked, &view, &RenamerView::removeSelectedFiles);
    // The clearing call is handed to the view rather than made directly, so that the selection is
    // dealt with along with the rows it refers to.
    connect(m_clear, &QToolButton::clicked, this,
            [this] { m_view.performAndClearSelection([this] { m_view.model().clearFiles(false); }); });
    connect(m_rename, &QPushButton::clicked, this, [this] { m_view.model().rename(); });

    connect(&model, &RenamePreviewViewModel::stateChanged, this, &FilesToolbar::refresh);
    connect(&view, &RenamerView::selectedRowsChanged, this, &FilesToolbar::refresh);
    // No signal has come yet, so the first state is set by hand. It must follow the creation of
    // all the controls, since refresh uses each of them.
    refresh();
}

void FilesToolbar::refresh()
{
    const RenamePreviewViewModel &model = m_view.model();
    m_busy->setVisible(model.isBusy());

    // Locked also during an undo, which refuses list edits as a rename does.
    const bool locked = isListLocked(model);
    const bool hasRows = !model.rows().isEmpty();
    m_sort->setEnabled(!locked && hasRows);
    m_add->setEnabled(!locked);
    m_remove->setEnabled(!locked && !m_view.selectedRows().isEmpty());
    // Clear All also works on an empty list while the model is busy, unlike Sort, which needs
    // rows.
    m_clear->setEnabled(!locked && (hasRows || model.isBusy()));

    // canRename knows nothing of the list lock, so both conditions are needed here.
    const bool renamable = !locked && canRename(RenameState::of(model));
    m_rename->setEnabled(renamable);
    m_rename->setToolTip(renameHelp(model.changedCount(), model.hasActiveFilter()));
    paintRenameButton(renamable);
}

// Colours come from the application's palette for this button, not from the button's own palette,
// which its style sheet can alter.
void FilesToolbar::paintRenameButton(bool enabled)
{
    // The prominent button: filled with the accent colour while it can run, gray when not.
    const QPalette base = QApplication::palette(m_rename);
    // The key joins the enabled flag and the highlight colour, as in "1#3366ff". Refresh runs on
    // every model change, and an equal key skips setting the style sheet again, which would make
    // Qt restyle the button. The key starts empty, so the first call always paints.
    const QString look = QString::number(enabled) + base.color(QPalette::Highlight).name();
    if (look == m_renameLook)
        return;
    m_renameLook = look;
    const QColor fill = enabled ? Colors::accent(base) : Colors::named(Colors::Named::gray);
    const QColor text = enabled ? base.color(QPalette::HighlightedText) : QColor(Qt::white);
    // The four colours are filled in by one arg call, in order: fill, text, pressed fill, focus
    // ring. HexArgb writes the alpha too, which the half-transparent ring needs.
    m_rename->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                           " border-radius: 5px; padding: 3px 8px; }"
                                           "QPushButton:pressed { background-color: %3; }"
                                           "QPushButton:focus { outline: none; border: 2px solid %4; }")
                                .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb),
                                     fill.darker(120).name(QColor::HexArgb),
                                     Colors::withOpacity(base.color(QPalette::Highlight), 0.5).name(QColor::HexArgb)));
}

void FilesToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The style sheet holds fixed colours and does not follow the palette, so a palette change has
    // to go through refresh to rebuild it.
    if (event->type() == QEvent::ApplicationPaletteChange)
        refresh();
}
