/*
 * Builds one row for each notice kind up front, hidden, and from then on changes just the rows'
 * contents and visibility. A refresh reads the model into plain inputs, has them turned into the
 * notices that hold now, fills the rows of those kinds and hides the others. The rows lie in the
 * layout and in m_rows in the order of the enum, so a kind's number is both its index and its
 * place from the top. Clicks go straight to the model, and the rows follow when its signals or the
 * list lock lead back to a refresh.
 */
#include "window/files/NoticeList.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/style/FittedLabel.h"
#include "window/ListLock.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holds as long as aiFailed is the last kind: one placed after it would get no row, and row()
// would index past the end of m_rows.
constexpr int kindCount = int(NoticeText::Kind::aiFailed) + 1;

QColor symbolColour(NoticeText::Kind kind, const QPalette &palette)
{
    switch (kind) {
    case NoticeText::Kind::aiNaming:
        return Colors::accent(palette);
    case NoticeText::Kind::listFiles:
    case NoticeText::Kind::aiCancelled:
        return Colors::secondaryText(palette);
    // Blocked names, missing information, duplicates and a failed naming end here, and so does a
    // new kind until it gets a case.
    default:
        return Colors::named(Colors::Named::orange);
    }
}

QPushButton *smallButton(QWidget *parent)
{
    // It has no text yet: refresh sets the label and the tooltip from the notice.
    auto *button = new QPushButton(parent);
    TextStyles::apply(button, TextStyle::caption);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 8px; }"));
    return button;
}

} // namespace

NoticeRow::NoticeRow(QWidget *parent) : QWidget(parent)
{
    // A plain child widget does not fill its background by itself.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    symbol = new QLabel(this);
    symbol->setFixedSize(16, 16);
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    message = new FittedLabel(this);
    TextStyles::apply(message, TextStyle::caption);
    Colors::useSecondaryText(message);
    message->setMaximumLines(2);
    // The message is item 1 of the layout, after the symbol, and takes the spare width. The
    // constructor of NoticeList relies on this index, and appends the trailing control itself
    // since that differs by kind.
    layout->addWidget(message, 1, Qt::AlignVCenter);
}

void NoticeRow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // A faint tint of the text colour, so the divider suits light and dark palettes. It lies in
    // the top margin of 6 pixels, clear of the symbol and the text.
    painter.setPen(Colors::withOpacity(palette().color(QPalette::WindowText), 0.15));
    painter.drawLine(0, 0, width(), 0);
}

NoticeList::NoticeList(RenamerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setAccessibleName(QStringLiteral("Notices"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    RenamePreviewViewModel &model = view.model();

    for (int i = 0; i < kindCount; ++i) {
        const auto kind = NoticeText::Kind(i);
        auto *row = new NoticeRow(this);
        row->symbol->setAccessibleName(QStringLiteral("Notice"));
        if (kind == NoticeText::Kind::aiNaming) {
            // "Generating names…", the bar and "done of total" in place of a message.
            row->layout->setSpacing(8);
            // The bar gives up its room before "Generating names…" loses a letter.
            row->message->setMaximumLines(1);
            // Minimum makes the label's size hint its lower bound, while the bar can shrink from
            // 160 to 24 pixels.
            row->message->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
            // The list's own palette, in place of the secondary text colour asked for in the row's
            // constructor.
            row->message->setPalette(palette());
            m_progress = new QProgressBar(row);
            m_progress->setAccessibleName(QStringLiteral("Naming progress"));
            m_progress->setTextVisible(false);
            m_progress->setMinimumWidth(24);
            m_progress->setMaximumWidth(160);
            m_progress->setFixedHeight(8);
            m_progressText = new QLabel(row);
            TextStyles::apply(m_progressText, TextStyle::caption);
            Colors::useSecondaryText(m_progressText);
            // Takes the stretch from the message (item 1), so the bar and the stretch at the end
            // share the spare width. Once the bar reaches its 160 pixels the end takes the rest,
            // which pushes the button to the right edge.
            row->layout->setStretch(1, 0);
            row->layout->addWidget(m_progress, 1);
            row->layout->addWidget(m_progressText);
            row->layout->addSpacing(8);
            row->layout->addStretch(1);
        } else {
            const bool roomy = kind != NoticeText::Kind::blockedNames && kind != NoticeText::Kind::duplicates;
            row->layout->addSpacing(roomy ? 8 : 0);
        }
        if (kind == NoticeText::Kind::missingInfo) {
            m_skip = new QCheckBox(row);
            TextStyles::apply(m_skip, TextStyle::caption);
            row->layout->addWidget(m_skip);
            // The controller announces its kept value again when it refuses the write,
            // so a refused click snaps back.
            connect(m_skip, &QCheckBox::clicked, this, [this, &model](bool checked) {
                // The clicked signal comes from the user's clicks and not from setChecked, so
                // setting the box from the model never writes back into the model.
                model.setSkipMissingInfo(checked);
                refreshSkipToggle();
            });
        } else if (kind != NoticeText::Kind::blockedNames) {
            // The rows for missing information and blocked names do not come here: their button
            // stays null, and code that walks over the rows must check for that.
            row->button = smallButton(row);
            row->layout->addWidget(row->button);
        }
        // An explicit hide sets the flag that message() reads, even before the window is on
        // screen.
        row->hide();
        layout->addWidget(row);
        m_rows.append(row);
    }

    // These connections must follow the loop, since button() looks the rows up in m_rows.
    connect(button(NoticeText::Kind::aiNaming), &QPushButton::clicked, this, [&model] { model.stopAINaming(); });
    connect(button(NoticeText::Kind::listFiles), &QPushButton::clicked, this,
            [&model] { model.setFilterListIDs(std::nullopt); });
    // One button switches the filter on and off; its label changes with the filter in noticeTexts.
    connect(button(NoticeText::Kind::duplicates), &QPushButton::clicked, this,
            [&model] { model.setFilterAdjustedOnly(!model.filterAdjustedOnly()); });
    connect(button(NoticeText::Kind::aiCancelled), &QPushButton::clicked, this, [&model] { model.resumeAINaming(); });
    connect(button(NoticeText::Kind::aiFailed), &QPushButton::clicked, this, [&model] { model.retryAINaming(); });

    connect(&model, &RenamePreviewViewModel::stateChanged, this, &NoticeList::refresh);
    connect(&model, &RenamePreviewViewModel::scanOptionsChanged, this, &NoticeList::refreshSkipToggle);
    // The lock's new value is ignored here because refresh asks for it again.
    onListLockChanged(model, this, [this](bool) { refresh(); });
    refresh();
}

NoticeRow *NoticeList::row(NoticeText::Kind kind) const
{
    return m_rows.at(int(kind));
}

QString NoticeList::message(NoticeText::Kind kind) const
{
    // isHidden looks at the row's own flag, where isVisible would also be false while a parent is
    // hidden. The message can thus be read before the window shows.
    return row(kind)->isHidden() ? QString() : row(kind)->message->text();
}

QPushButton *NoticeList::button(NoticeText::Kind kind) const
{
    // Null for missing information, which has the checkbox instead, and for blocked names, which
    // have no control.
    return row(kind)->button;
}

void NoticeList::refresh()
{
    const QList<NoticeText> notices = noticeTexts(NoticeInputs::of(m_view.model()));
    // Kinds that get no notice below stay false, which hides their rows at the end.
    QList<bool> shown(kindCount, false);
    for (const NoticeText &notice : notices) {
        NoticeRow *row = this->row(notice.kind);
        shown[int(notice.kind)] = true;
        // Drawn anew at each refresh, so the tint comes from the palette of that moment.
        row->symbol->setPixmap(
            SymbolIcons::icon(notice.symbol, symbolColour(notice.kind, palette())).pixmap(QSize(16, 16)));
        row->message->setText(notice.message);
        if (row->button) {
            row->button->setText(notice.control);
            row->button->setToolTip(notice.controlHelp);
            // An empty control means there is nothing to click, as when the naming failed because
            // the server is not on this computer.
            row->button->setVisible(!notice.control.isEmpty());
        }
        if (notice.kind == NoticeText::Kind::aiNaming) {
            // The range comes before the value, because a progress bar ignores a value outside its
            // range: with a maximum of 5 left from an earlier run, a value of 8 would be dropped.
            m_progress->setRange(0, notice.progressMaximum);
            m_progress->setValue(notice.progressValue);
            m_progressText->setText(notice.progressText);
        } else if (notice.kind == NoticeText::Kind::missingInfo) {
            m_skip->setText(notice.control);
            m_skip->setToolTip(notice.controlHelp);
        }
    }
    // The lock disables the two controls named here; the others, such as Cancel for a running
    // naming, stay enabled.
    const bool locked = isListLocked(m_view.model());
    button(NoticeText::Kind::listFiles)->setEnabled(!locked);
    m_skip->setEnabled(!locked);
    refreshSkipToggle();
    // Done last, so a row that appears already has its new texts.
    for (int i = 0; i < kindCount; ++i)
        m_rows.at(i)->setVisible(shown.at(i));
}

void NoticeList::refreshSkipToggle()
{
    m_skip->setChecked(m_view.model().skipMissingInfo());
}
