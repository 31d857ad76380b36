#include "editor/RenamerInspectorView.h"
#include "editor/MenuText.h"

#include "editor/ActionCard.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionDrag.h"
#include "editor/ActionDropArea.h"
#include "editor/ActionDropZone.h"
#include "editor/ActionFields.h"
#include "editor/AddActionMenu.h"
#include "editor/ColumnLayout.h"
#include "model/ActionVocabulary.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/common/MenuButton.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int minimumContentWidth = 320;
// The list's margins: the cards stand 12 points in from either side, 2 from top and bottom.
constexpr int sideMargin = 12;
constexpr int endMargin = 2;
// The list is never taller than a widget may be (QWIDGETSIZE_MAX), with room to spare.
constexpr qint64 tallestList = 16'000'000;

// The shape of an action's card, which alone decides its height at a width: its kind and
// the rows its date options show.
quint8 shapeOf(const RenameAction &action)
{
    const ActionFields::DateOptionRows rows =
        ActionFields::dateOptionRows(action.type, ActionFields::editedTokens(action));
    return quint8(int(action.type) * 8 + (rows.shown ? 1 : 0) + (rows.format() ? 2 : 0) + (rows.time ? 4 : 0));
}

// The height the list's layout gives a card at a width: what it prefers, as a box layout
// asks it (QWidgetItem), also of a card not shown yet, which the layout item would count
// as empty.
int laidOutHeight(QWidget *card, int width)
{
    int height = 0;
    if (card->hasHeightForWidth())
        height = card->layout() ? card->layout()->totalHeightForWidth(width) : card->heightForWidth(width);
    else
        height = card->sizeHint().expandedTo(card->minimumSizeHint()).height();
    return std::clamp(height, card->minimumHeight(), card->maximumHeight());
}

// Whether Tab stops at `widget` in `window`.
bool takesTabFocus(const QWidget *widget, const QWidget *window)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           widget->isVisibleTo(window) && !widget->focusProxy();
}

// Hands the events of the whole application to a function: where the focus comes from
// and goes, whatever widget has it.
class ApplicationWatch final : public QObject
{
public:
    ApplicationWatch(std::function<bool(QObject *, QEvent *)> watch, QObject *parent)
        : QObject(parent), m_watch(std::move(watch))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_watch(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_watch;
};

} // namespace

RenamerInspectorView::RenamerInspectorView(RenamePreviewViewModel &model, ConfirmDeletion confirm, QWidget *parent)
    : QWidget(parent), m_model(model), m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("renamerInspector"));
    m_shapeHeights.fill(-1);
    m_addActionItem = AddActionMenu::makeToolbarAction(model, this);

    m_stack = new QStackedWidget(this);
    m_stack->setMinimumWidth(minimumContentWidth);
    m_listPage = makeActionList();
    m_emptyPage = makeEmptyState();
    m_hintPage = makeHint();
    m_stack->addWidget(m_listPage);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_hintPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(&model, &RenamePreviewViewModel::renamersChanged, this, &RenamerInspectorView::refresh);
    connect(&model, &RenamePreviewViewModel::selectedRenamerChanged, this, &RenamerInspectorView::refresh);
    connect(&model, &RenamePreviewViewModel::renamerJustUsedChanged, this, &RenamerInspectorView::refresh);
    m_applicationWatch =
        new ApplicationWatch([this](QObject *watched, QEvent *event) { return watchFocus(watched, event); }, this);
    m_focusChanged = connect(qApp, &QApplication::focusChanged, this, &RenamerInspectorView::describeFocus);
    refresh();
}

RenamerInspectorView::~RenamerInspectorView()
{
    // The widgets going with the inspector move the focus as they go: nothing of it is
    // watched by an inspector that is no longer one.
    disconnect(m_focusChanged);
    delete m_applicationWatch;
}

RenamerViewParts::ColumnFactory RenamerInspectorView::column(ConfirmDeletion confirm)
{
    return [confirm](RenamerView &view) -> QWidget * {
        auto *inspector = new RenamerInspectorView(view.model(), confirm);
        QToolBar *toolBar = view.toolBar();
        toolBar->addAction(inspector->addActionItem());
        return inspector;
    };
}

// --- the three contents ---------------------------------------------------------------------

QWidget *RenamerInspectorView::makeActionList()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("actionList"));
    m_scroll->setAccessibleName(QStringLiteral("Actions"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listContent = new QWidget;
    m_listContent->setObjectName(QStringLiteral("actionListContent"));
    m_listLayout = new ColumnLayout(m_listContent);
    m_listLayout->setContentsMargins(sideMargin, endMargin, sideMargin, endMargin);
    m_listLayout->setSpacing(0);
    m_listLayout->setPreferredHeightAlways(true);
    m_endZone = new ActionDropZone(*this, 0, m_listContent);
    // Cards of every shape in use, never shown: the heights of the cards not built. A window
    // of its own, so that they are no part of the list a screen reader reads; with the
    // list's font and style all the same.
    m_sampleShelf = new QWidget(m_listContent, Qt::Window);
    m_sampleShelf->setObjectName(QStringLiteral("cardSamples"));
    m_sampleShelf->setAttribute(Qt::WA_WindowPropagation);
    m_sampleShelf->hide();
    m_scroll->setWidget(m_listContent);
    m_scroll->viewport()->installEventFilter(this);
    m_dropArea = new ActionDropArea(*this, m_scroll, m_listContent);
    // Wherever the list goes or however it changes size, the cards there are built.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { arrange(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { arrange(); });
    return m_scroll;
}

QWidget *RenamerInspectorView::makeEmptyState()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);

    auto *symbol = new QLabel(page);
    const int size = 40;
    const QColor tint = Colors::withOpacity(Colors::secondaryText(palette()), 0.5);
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("square.stack.3d.up"), tint).pixmap(size, size));
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("No actions yet"), page);
    Colors::useSecondaryText(title);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto *menu = new QMenu(page);
    AddActionMenu::populate(menu, m_model);
    auto *addAction = new MenuButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Add Action"), menu, page);
    addAction->setObjectName(QStringLiteral("emptyStateAddAction"));
    m_emptyAddAction = addAction;
    column->addWidget(addAction, 0, Qt::AlignHCenter);

    column->addSpacing(14);
    auto *caption = new QLabel(QStringLiteral("Common starts"), page);
    TextStyles::apply(caption, TextStyle::caption);
    Colors::useSecondaryText(caption);
    column->addWidget(caption, 0, Qt::AlignHCenter);

    auto *starts = new QHBoxLayout;
    starts->setSpacing(8);
    starts->addStretch(1);
    for (RenameActionType type :
         {RenameActionType::replace, RenameActionType::sequence, RenameActionType::customFormat}) {
        auto *button = new QPushButton(menuText(RenameActionTypes::title(type)), page);
        button->setObjectName(QStringLiteral("commonStart"));
        TextStyles::apply(button, TextStyle::callout);
        QPointer<RenamePreviewViewModel> target(&m_model);
        connect(button, &QPushButton::clicked, this, [target, type] {
            if (target)
                target->addAction(type);
        });
        starts->addWidget(button);
    }
    starts->addStretch(1);
    column->addLayout(starts);
    column->addStretch(1);
    return page;
}

QWidget *RenamerInspectorView::makeHint()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("hint"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);

    m_selectHint = new QLabel(QStringLiteral("Select a renamer"), page);
    m_selectHint->setObjectName(QStringLiteral("selectHint"));
    Colors::useSecondaryText(m_selectHint);
    column->addWidget(m_selectHint, 0, Qt::AlignHCenter);

    m_nextRound = new QWidget(page);
    m_nextRound->setObjectName(QStringLiteral("nextRoundHint"));
    m_nextRound->setMaximumWidth(360);
    auto *hint = new QVBoxLayout(m_nextRound);
    hint->setContentsMargins(24, 24, 24, 24);
    hint->setSpacing(8);
    auto *headline = new QLabel(QStringLiteral("Choose a renamer for the next round"), m_nextRound);
    headline->setObjectName(QStringLiteral("nextRoundTitle"));
    headline->setAlignment(Qt::AlignHCenter);
    headline->setWordWrap(true);
    TextStyles::apply(headline, TextStyle::headline);
    hint->addWidget(headline);
    m_nextRoundText = new QLabel(m_nextRound);
    m_nextRoundText->setObjectName(QStringLiteral("nextRoundText"));
    m_nextRoundText->setTextFormat(Qt::PlainText);
    m_nextRoundText->setAlignment(Qt::AlignHCenter);
    m_nextRoundText->setWordWrap(true);
    TextStyles::apply(m_nextRoundText, TextStyle::callout);
    Colors::useSecondaryText(m_nextRoundText);
    hint->addWidget(m_nextRoundText);
    // Centred by stretches, not by an alignment: an aligned item gets the height its
    // wrapped text needs at the column's width, not at its own narrower one, and loses
    // its last lines. The hint takes all the width it may have before the stretches grow.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(m_nextRound, 1000);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
    return page;
}

RenamerInspectorView::Content RenamerInspectorView::content() const
{
    if (m_stack->currentWidget() == m_listPage)
        return Content::actionList;
    if (m_stack->currentWidget() == m_emptyPage)
        return Content::emptyState;
    return Content::hint;
}

void RenamerInspectorView::refresh()
{
    // The focus, when it is in the column: a new content may leave it on a hidden widget
    // or hand it on to the next one, which in a new card is its delete button.
    QPointer<QWidget> focus = window()->focusWidget();
    if (focus && !isAncestorOf(focus))
        focus = nullptr;
    const auto placeFocusAfter = qScopeGuard([this, focus] {
        if (focus)
            placeFocus(focus);
    });

    const std::optional<RenameSequence> renamer = m_model.selectedRenamer();
    if (!renamer) {
        retireCards();
        const auto &justUsed = m_model.renamerJustUsed();
        m_selectHint->setVisible(!justUsed);
        m_nextRound->setVisible(justUsed.has_value());
        if (justUsed) {
            const QString name = justUsed->name;
            m_nextRoundText->setText(QStringLiteral("These files were just renamed with \u201C") + name +
                                     QStringLiteral("\u201D. Pick another renamer in the sidebar, or select \u201C") +
                                     name + QStringLiteral("\u201D again to apply it once more."));
        }
        m_stack->setCurrentWidget(m_hintPage);
        return;
    }
    if (renamer->actions.isEmpty()) {
        retireCards();
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    showCards(renamer->uuid, renamer->actions);
    m_stack->setCurrentWidget(m_listPage);
}

void RenamerInspectorView::placeFocus(QWidget *before)
{
    QWidget *now = window()->focusWidget();
    if (now == before && before->isVisibleTo(window()))
        return;
    // The first control of the card Qt gave the focus to, else of the first card: never a
    // delete button, where Space would delete the action the user has just made (at once,
    // when they chose not to be asked).
    if (content() == Content::actionList) {
        ActionCard *card = ActionCard::containing(now);
        if (!card || !m_zoneOf.contains(card))
            card = m_order.value(0);
        if (card)
            card->focusEditor();
    } else if (content() == Content::emptyState) {
        m_emptyAddAction->setFocus(Qt::OtherFocusReason);
    }
}

// --- the list of cards --------------------------------------------------------------------

void RenamerInspectorView::showCards(const QString &renamerID, const QList<RenameAction> &actions)
{
    std::optional<Anchor> anchor;
    const bool sameRenamer = m_shownRenamerID == renamerID;
    if (!sameRenamer) {
        retireCards();
        m_shownRenamerID = renamerID;
        // Another renamer is shown from its top.
        anchor = Anchor{0, -endMargin};
    }
    // What is at the top of the view stays there when actions come, go or move: found again
    // by its action.
    std::optional<QUuid> anchorID;
    Anchor before;
    if (sameRenamer && m_tops.size() == m_ids.size() + 1 && !m_ids.isEmpty()) {
        before = anchorAt(m_scroll->verticalScrollBar()->value());
        anchorID = m_ids.at(before.index);
    }
    if (takeActions(actions, sameRenamer) && anchorID) {
        const qsizetype at = m_ids.indexOf(*anchorID);
        anchor = at >= 0 ? Anchor{at, before.offset} : Anchor{std::min(before.index, m_ids.size() - 1), 0};
    }

    // A card shows its action again only when the action changed since it last did (a card
    // just made shows it already).
    const qsizetype count = actions.size();
    for (qsizetype i = 0; i < count; ++i) {
        ActionCard *card = m_built.at(i);
        if (!card)
            continue;
        card->setMoveEnabled(i > 0, i < count - 1);
        card->setPosition(i, count);
        const auto shown = m_shownActions.find(card);
        if (shown != m_shownActions.end() && *shown == actions.at(i))
            continue;
        if (shown != m_shownActions.end())
            card->showAction();
        m_shownActions.insert(card, actions.at(i));
        m_shapes[i] = shapeOf(actions.at(i));
    }
    if (m_dropIndex && *m_dropIndex > count)
        setDropIndex(std::nullopt);
    // A list long enough to need a scroll bar keeps it on: a bar shown only as needed makes
    // every layout of the list measure each card at a dozen widths, to see whether it is,
    // and changes the cards' width as it comes and goes.
    const Qt::ScrollBarPolicy bar = count > cardsPerPage ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (m_scroll->verticalScrollBarPolicy() != bar)
        m_scroll->setVerticalScrollBarPolicy(bar);
    arrange(anchor);
    m_reveal.reset();
    describeFocus();
}

bool RenamerInspectorView::takeActions(const QList<RenameAction> &actions, bool followAdded)
{
    const qsizetype count = actions.size();
    const qsizetype before = m_ids.size();
    qsizetype same = 0;
    while (same < std::min(before, count) && m_ids.at(same) == actions.at(same).id)
        ++same;
    if (same == count && count == before)
        return false;
    // An action added at the end is scrolled to: the user sees what they added.
    if (followAdded && same == before && count == before + 1)
        m_reveal = actions.last().id;

    // Cards follow their actions: by id, and by which occurrence of it (a renamer could
    // hold an id twice).
    QHash<QPair<QUuid, int>, ActionCard *> cards;
    for (auto it = m_cardOccurrence.cbegin(); it != m_cardOccurrence.cend(); ++it)
        cards.insert({it.key()->actionID(), it.value()}, it.key());
    QList<QUuid> ids;
    ids.reserve(count);
    QList<int> occurrences(count, 0);
    QHash<QUuid, int> seen;
    seen.reserve(count);
    bool repeated = false;
    for (qsizetype i = 0; i < count; ++i) {
        ids.append(actions.at(i).id);
        int &times = seen[ids.last()];
        repeated = repeated || times > 0;
        occurrences[i] = times++;
    }
    // The shapes of the actions that kept their places are known; the others are found.
    QList<quint8> shapes;
    shapes.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        shapes.append(i < same ? m_shapes.at(i) : shapeOf(actions.at(i)));

    m_built = QList<ActionCard *>(count, nullptr);
    for (qsizetype i = 0; i < count; ++i) {
        if (ActionCard *card = cards.take({ids.at(i), occurrences.at(i)}))
            m_built[i] = card;
    }
    for (ActionCard *gone : std::as_const(cards))
        retireCard(gone);
    m_ids = std::move(ids);
    m_shapes = std::move(shapes);
    // Cards that moved move in the layout too.
    m_layoutStale = true;
    m_occurrences = repeated ? std::move(occurrences) : QList<int>();
    return true;
}

void RenamerInspectorView::arrange(std::optional<Anchor> anchor)
{
    if (m_arranging || !m_shownRenamerID || m_ids.isEmpty())
        return;
    const std::optional<RenameSequence> renamer = m_model.selectedRenamer();
    if (!renamer || renamer->uuid != *m_shownRenamerID || renamer->actions.size() != m_ids.size())
        return;
    m_arranging = true;
    const auto done = qScopeGuard([this] { m_arranging = false; });
    const QList<RenameAction> &actions = renamer->actions;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const qsizetype count = m_ids.size();
    const int view = std::max(1, m_scroll->viewport()->height());
    const int width = cardWidth();
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        m_shapeHeights.fill(-1);
    }
    if (!anchor)
        anchor = anchorAt(bar->value());
    measure();
    bool changed = m_layoutStale || m_laidOutHeights.size() != count;

    // An action just added or moved comes into view, with a little room below it.
    if (m_reveal) {
        const qsizetype at = m_ids.indexOf(*m_reveal);
        m_reveal.reset();
        if (at >= 0) {
            if (!m_built.at(at)) {
                build(at, actions.at(at));
                changed = true;
                measure();
            }
            constexpr int below = 12;
            qint64 value = topOf(*anchor);
            if (m_tops.at(at + 1) + below > value + view)
                value = m_tops.at(at + 1) + below - view;
            value = std::min(value, m_tops.at(at));
            anchor = anchorAt(value);
        }
    }

    // The cards in view and half a view beyond it either way; at least a page from the top
    // of the view. Cards built where their room was estimated may come out shorter, which
    // brings more into view: built until none is missing.
    for (int pass = 0; pass < 4; ++pass) {
        const qint64 value = topOf(*anchor);
        const qsizetype first = actionAt(value - view / 2);
        const qsizetype last =
            std::min(count - 1, std::max(actionAt(value + view + view / 2), actionAt(value) + cardsPerPage - 1));
        bool built = false;
        for (qsizetype i = first; i <= last; ++i) {
            if (!m_built.at(i)) {
                build(i, actions.at(i));
                built = true;
            }
        }
        if (!built)
            break;
        changed = true;
        measure();
    }

    // A long renamer keeps its cards near the view: of those two views or more away, the
    // farthest go, as many as the list holds beyond what it keeps. A few at a time, so that
    // deleting them never stalls the window either.
    if (m_zoneOf.size() > keptCards) {
        const qint64 value = topOf(*anchor);
        QList<QPair<qint64, qsizetype>> far;
        for (qsizetype i = 0; i < count; ++i) {
            ActionCard *card = m_built.at(i);
            if (!card || keepsCard(card))
                continue;
            const qint64 above = value - 2 * view - m_tops.at(i + 1);
            const qint64 below = m_tops.at(i) - (value + 3 * view);
            if (above >= 0 || below >= 0)
                far.append({std::max(above, below), i});
        }
        std::sort(far.begin(), far.end(), std::greater<>());
        const qsizetype excess = std::min<qsizetype>(far.size(), m_zoneOf.size() - keptCards);
        for (qsizetype k = 0; k < excess; ++k) {
            const qsizetype i = far.at(k).second;
            retireCard(m_built.at(i));
            m_built[i] = nullptr;
        }
        if (excess > 0) {
            changed = true;
            measure();
        }
    }

    // Rooms without cards laid out at other heights (another width, another font).
    for (qsizetype i = 0; !changed && i < count; ++i)
        changed = !m_built.at(i) && m_heights.at(i) != m_laidOutHeights.at(i);
    if (changed) {
        layOut();
        layOutNow();
    }
    const qint64 value = std::clamp<qint64>(topOf(*anchor), bar->minimum(), bar->maximum());
    if (bar->value() != value)
        bar->setValue(int(value));
}

void RenamerInspectorView::measure()
{
    const qsizetype count = m_ids.size();
    m_heights.resize(count);
    qint64 built = 0;
    qint64 estimated = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (ActionCard *card = m_built.at(i)) {
            m_heights[i] = ActionDropZone::height + laidOutHeight(card, m_measuredWidth);
            built += m_heights.at(i);
        } else {
            m_heights[i] = ActionDropZone::height + estimatedHeight(i);
            estimated += m_heights.at(i);
        }
    }
    // Rooms without cards shrink alike when the whole list would be taller than a widget
    // may be (a renamer of a few hundred thousand actions).
    const qint64 room = tallestList - built - 2 * endMargin - ActionDropZone::height;
    if (estimated > room) {
        const double scale = double(std::max<qint64>(room, count)) / double(estimated);
        for (qsizetype i = 0; i < count; ++i) {
            if (!m_built.at(i))
                m_heights[i] = std::max(1, int(m_heights.at(i) * scale));
        }
    }
    m_tops.resize(count + 1);
    qint64 top = endMargin;
    for (qsizetype i = 0; i < count; ++i) {
        m_tops[i] = top;
        top += m_heights.at(i);
    }
    m_tops[count] = top;
}

int RenamerInspectorView::estimatedHeight(qsizetype index)
{
    const quint8 shape = m_shapes.at(index);
    int &height = m_shapeHeights[shape];
    if (height >= 0)
        return height;
    // A card of that shape, kept for measuring at other widths; it reads its action once.
    ActionCard *sample = m_samples.value(shape);
    if (!sample) {
        const QUuid &id = m_ids.at(index);
        sample = new ActionCard(*m_shownRenamerID, id, m_model.actionBinding(*m_shownRenamerID, id), {}, {},
                                m_sampleShelf);
        sample->ensurePolished();
        m_samples.insert(shape, sample);
    }
    height = laidOutHeight(sample, m_measuredWidth);
    return height;
}

int RenamerInspectorView::cardWidth() const
{
    return std::max(0, m_scroll->viewport()->width() - 2 * sideMargin);
}

qsizetype RenamerInspectorView::actionAt(qint64 y) const
{
    const qsizetype count = m_ids.size();
    if (count == 0 || m_tops.size() != count + 1)
        return 0;
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y);
    return std::clamp<qsizetype>((after - m_tops.cbegin()) - 1, 0, count - 1);
}

RenamerInspectorView::Anchor RenamerInspectorView::anchorAt(qint64 y) const
{
    if (m_tops.size() != m_ids.size() + 1 || m_ids.isEmpty())
        return {};
    const qsizetype at = actionAt(y);
    return {at, int(y - m_tops.at(at))};
}

qint64 RenamerInspectorView::topOf(const Anchor &anchor) const
{
    if (m_tops.isEmpty())
        return 0;
    return m_tops.at(std::clamp<qsizetype>(anchor.index, 0, m_tops.size() - 1)) + anchor.offset;
}

void RenamerInspectorView::build(qsizetype index, const RenameAction &action)
{
    ActionCard *card = makeCard(*m_shownRenamerID, m_ids.at(index));
    // Measured before it is first shown: with the style's fonts and metrics already, as
    // the samples are.
    card->ensurePolished();
    m_built[index] = card;
    m_cardOccurrence.insert(card, m_occurrences.isEmpty() ? 0 : m_occurrences.at(index));
    m_zoneOf.insert(card, new ActionDropZone(*this, int(index), m_listContent));
    m_shownActions.insert(card, action);
    m_shapes[index] = shapeOf(action);
    card->setMoveEnabled(index > 0, index < m_ids.size() - 1);
    card->setPosition(index, m_ids.size());
}

void RenamerInspectorView::layOut()
{
    // Showing a widget lays out its parent's layout at once when that layout changed since
    // it was last laid out: off while the items change, laid out once after.
    m_listLayout->setEnabled(false);
    clearListLayout();
    m_order.clear();
    m_zones.clear();
    const qsizetype count = m_ids.size();
    for (qsizetype i = 0; i < count;) {
        if (ActionCard *card = m_built.at(i)) {
            ActionDropZone *zone = m_zoneOf.value(card);
            zone->setIndex(int(i));
            m_listLayout->addWidget(zone);
            m_listLayout->addWidget(card);
            zone->show();
            card->show();
            m_zones.append(zone);
            m_order.append(card);
            ++i;
            continue;
        }
        // The room of the actions without cards, as tall as their cards would be.
        qint64 room = 0;
        for (; i < count && !m_built.at(i); ++i)
            room += m_heights.at(i);
        m_listLayout->addItem(new QSpacerItem(0, int(room), QSizePolicy::Minimum, QSizePolicy::Fixed));
    }
    m_endZone->setIndex(int(count));
    m_listLayout->addWidget(m_endZone);
    m_endZone->show();
    m_zones.append(m_endZone);
    m_listLayout->addStretch(1);
    m_laidOutHeights = m_heights;
    m_layoutStale = false;
    m_listLayout->setEnabled(true);
}

void RenamerInspectorView::layOutNow()
{
    m_listLayout->invalidate();
    m_listLayout->activate();
    // The scroll area takes the list's new height now rather than on a later turn, so that
    // the place in view is kept in the same pass (this asks it to measure the list again).
    m_scroll->setWidgetResizable(true);
}

bool RenamerInspectorView::keepsCard(const ActionCard *card) const
{
    if (card == m_draggedCard)
        return true;
    const QWidget *focus = window()->focusWidget();
    return focus && card->isAncestorOf(focus);
}

bool RenamerInspectorView::eventFilter(QObject *watched, QEvent *event)
{
    // A viewport of another size shows other cards, at another width.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

void RenamerInspectorView::changeEvent(QEvent *event)
{
    // Cards of another font or style are of other heights.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_measuredWidth = -1;
        arrange();
    }
    QWidget::changeEvent(event);
}

void RenamerInspectorView::clearListLayout()
{
    // From the end: each item taken is then the last of the layout's list.
    for (int i = m_listLayout->count() - 1; i >= 0; --i)
        delete m_listLayout->takeAt(i);
}

void RenamerInspectorView::retireCards()
{
    // Out of the layout first, all at once: a layout looks for each widget deleted in it.
    clearListLayout();
    const QList<ActionCard *> cards = m_zoneOf.keys();
    for (ActionCard *card : cards)
        retireCard(card);
    m_shownRenamerID.reset();
    m_ids.clear();
    m_occurrences.clear();
    m_shapes.clear();
    m_built.clear();
    m_heights.clear();
    m_tops.clear();
    m_laidOutHeights.clear();
    m_order.clear();
    m_zones.clear();
    m_endZone->hide();
    m_reveal.reset();
    setDropIndex(std::nullopt);
    describeFocus();
}

void RenamerInspectorView::retireCard(ActionCard *card)
{
    if (ActionDropZone *zone = m_zoneOf.take(card))
        retire(zone);
    m_cardOccurrence.remove(card);
    m_shownActions.remove(card);
    retire(card);
}

void RenamerInspectorView::retire(QWidget *widget)
{
    // Its place in the layout goes when the layout is laid out anew, before it is deleted:
    // every retirement changes the order of the list.
    widget->hide();
    // The card being dragged holds the drag (its header is the drag's source), whose own
    // loop would delete it: it goes once the drag has ended.
    if (widget == m_draggedCard) {
        m_draggedCardRetired = true;
        return;
    }
    widget->deleteLater();
}

ActionCard *RenamerInspectorView::makeCard(const QString &renamerID, const QUuid &actionID)
{
    ActionCard::Handlers handlers;
    handlers.remove = [this, renamerID, actionID] { confirmDelete(renamerID, actionID); };
    handlers.moveUp = [this, renamerID, actionID] { moveBy(renamerID, actionID, -1); };
    handlers.moveDown = [this, renamerID, actionID] { moveBy(renamerID, actionID, +1); };
    QPointer<RenamePreviewViewModel> model(&m_model);
    auto aiAvailable = [model] { return model && model->isAIAvailable(); };
    auto *card = new ActionCard(renamerID, actionID, m_model.actionBinding(renamerID, actionID), aiAvailable,
                                std::move(handlers), m_listContent);
    QPointer<ActionCard> guarded(card);
    card->header()->setStartDrag([this, guarded] {
        if (guarded)
            dragCard(guarded);
    });
    return card;
}

// --- the keyboard and screen readers ----------------------------------------------------------

// Cards are built and go as the list scrolls, so the window's focus chain holds only some
// of them, in the order they were made: Tab is led through the renamer's order here.
bool RenamerInspectorView::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    if (content() != Content::actionList || m_ids.isEmpty() || !focus ||
        (focus != m_scroll && !m_scroll->isAncestorOf(focus)))
        return QWidget::focusNextPrevChild(next);
    ActionCard *card = ActionCard::containing(focus);
    const qsizetype index = card && m_zoneOf.contains(card) ? m_built.indexOf(card) : -1;
    if (index < 0) {
        // The list itself (its blank room clicked): on from the card at the top of the view.
        if (next && focusCard(anchorAt(m_scroll->verticalScrollBar()->value()).index, true))
            return true;
        return leaveList(next) || QWidget::focusNextPrevChild(next);
    }
    if (QWidget *control = card->nextControl(focus, next)) {
        focusControl(control, next);
        return true;
    }
    const qsizetype to = index + (next ? 1 : -1);
    if (to >= 0 && to < m_ids.size() && focusCard(to, next))
        return true;
    return leaveList(next) || QWidget::focusNextPrevChild(next);
}

bool RenamerInspectorView::focusCard(qsizetype index, bool forward)
{
    for (qsizetype at = index; at >= 0 && at < m_ids.size(); at += forward ? 1 : -1) {
        ActionCard *card = builtCard(at);
        if (!card)
            return false;
        if (QWidget *control = card->nextControl(card, forward)) {
            // The card the focus goes into is shown whole when it fits, not only its edge.
            bringIntoView(card);
            focusControl(control, forward);
            return true;
        }
    }
    return false;
}

bool RenamerInspectorView::leaveList(bool forward)
{
    // What follows the list, or comes before it, in the window's order: the chain without
    // the list's own widgets, wherever they were put in it.
    const QWidget *window = this->window();
    for (QWidget *at = forward ? m_scroll->nextInFocusChain() : m_scroll->previousInFocusChain(); at != m_scroll;
         at = forward ? at->nextInFocusChain() : at->previousInFocusChain()) {
        if (m_scroll->isAncestorOf(at) || !takesTabFocus(at, window))
            continue;
        const QScopedValueRollback steering(m_steering, true);
        at->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void RenamerInspectorView::focusControl(QWidget *control, bool forward)
{
    {
        const QScopedValueRollback steering(m_steering, true);
        control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    bringIntoView(control);
}

ActionCard *RenamerInspectorView::builtCard(qsizetype index)
{
    if (index < 0 || index >= m_built.size())
        return nullptr;
    if (!m_built.at(index) && m_tops.size() == m_ids.size() + 1) {
        // Its room brought into view, as little as needed: the list builds what is in view.
        const qint64 view = std::max(1, m_scroll->viewport()->height());
        qint64 value = m_scroll->verticalScrollBar()->value();
        if (m_tops.at(index + 1) > value + view)
            value = m_tops.at(index + 1) - view;
        if (m_tops.at(index) < value)
            value = m_tops.at(index);
        arrange(anchorAt(value));
    }
    return m_built.value(index);
}

void RenamerInspectorView::bringIntoView(QWidget *widget)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A card built where its room was estimated may move what is below it: looked at again.
    for (int pass = 0; pass < 3; ++pass) {
        if (!widget || !m_listContent->isAncestorOf(widget))
            return;
        const QRect box(widget->mapTo(m_listContent, QPoint(0, 0)), widget->size());
        const int view = m_scroll->viewport()->height();
        const int margin = std::clamp((view - box.height()) / 2, 0, 8);
        int value = bar->value();
        if (box.bottom() + 1 + margin > value + view)
            value = box.bottom() + 1 + margin - view;
        if (box.top() - margin < value)
            value = box.top() - margin;
        value = std::clamp(value, bar->minimum(), bar->maximum());
        if (value == bar->value())
            return;
        bar->setValue(value);
    }
}

bool RenamerInspectorView::watchFocus(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        if (watched->isWidgetType())
            m_focusLeft = static_cast<QWidget *>(watched);
        return false;
    case QEvent::FocusIn: {
        QPointer<QWidget> from = m_focusLeft;
        m_focusLeft = nullptr;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (m_steering || !watched->isWidgetType() ||
            (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) || content() != Content::actionList)
            return false;
        auto *arrived = static_cast<QWidget *>(watched);
        const auto inList = [this](const QWidget *widget) {
            return widget && (widget == m_scroll || m_scroll->isAncestorOf(widget));
        };
        if (!inList(arrived) || inList(from))
            return false;
        // Tab from outside the list goes to its first card, Shift+Tab to its last, wherever
        // the chain put what Qt found. Once the widget it found has the focus in full, so
        // that the last focus a screen reader hears of is the control's.
        const bool forward = reason == Qt::TabFocusReason;
        QPointer<QWidget> found(arrived);
        QMetaObject::invokeMethod(
            this,
            [this, found, forward] {
                if (!found || QApplication::focusWidget() != found || content() != Content::actionList ||
                    m_ids.isEmpty())
                    return;
                ActionCard *card = builtCard(forward ? 0 : m_ids.size() - 1);
                QWidget *control = card ? card->nextControl(card, forward) : nullptr;
                if (control == found)
                    bringIntoView(control);
                else if (!focusCard(forward ? 0 : m_ids.size() - 1, forward))
                    leaveList(forward);
            },
            Qt::QueuedConnection);
        return false;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Undoing in a card scrolled out of view shows first what it changes.
        auto *key = static_cast<QKeyEvent *>(event);
        if (!watched->isWidgetType() || !(key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        ActionCard *card = ActionCard::containing(widget);
        if (card && m_zoneOf.contains(card) && content() == Content::actionList) {
            bringIntoView(card);
            bringIntoView(widget);
        }
        return false;
    }
    default: return false;
    }
}

void RenamerInspectorView::describeFocus()
{
    QString text;
    const qsizetype count = m_shownRenamerID ? m_ids.size() : 0;
    if (count > 0) {
        text = count == 1 ? QStringLiteral("1 action") : QStringLiteral("%1 actions").arg(count);
        QWidget *focus = QApplication::focusWidget();
        ActionCard *card = focus && m_scroll->isAncestorOf(focus) ? ActionCard::containing(focus) : nullptr;
        if (card && m_zoneOf.contains(card))
            text = card->accessibleName();
    }
    if (m_scroll->accessibleDescription() != text)
        m_scroll->setAccessibleDescription(text);
}

// --- what the cards ask for -------------------------------------------------------------------

std::optional<qsizetype> RenamerInspectorView::indexOf(const QString &renamerID, const QUuid &actionID) const
{
    const std::optional<RenameSequence> renamer = m_model.selectedRenamer();
    if (!renamer || renamer->uuid != renamerID)
        return std::nullopt;
    for (qsizetype i = 0; i < renamer->actions.size(); ++i) {
        if (renamer->actions.at(i).id == actionID)
            return i;
    }
    return std::nullopt;
}

void RenamerInspectorView::confirmDelete(const QString &renamerID, const QUuid &actionID)
{
    if (!m_confirm || !indexOf(renamerID, actionID))
        return;
    QPointer<RenamerInspectorView> self(this);
    const bool remove =
        m_confirm(QStringLiteral("Delete action?"), QStringLiteral("Are you sure you want to delete this action?"),
                  QStringLiteral("SuppressDeleteActionConfirmation"), m_model.environment().standardStore);
    // The alert ran a loop of its own: the renamer shown may have changed meanwhile, and
    // a duplicated renamer holds actions with the same ids.
    if (!remove || !self)
        return;
    const std::optional<qsizetype> index = indexOf(renamerID, actionID);
    if (!index)
        return;
    // The focus goes on in the card before, or in the one that takes the place of the first:
    // there before the card goes, so that it never passes through whatever Qt would find
    // after a card hidden with the focus in it (a control at the edge of the view, or the
    // first card still built, far above).
    const qsizetype neighbour = *index > 0 ? *index - 1 : *index + 1;
    QPointer<ActionCard> next;
    if (content() == Content::actionList && neighbour < m_ids.size()) {
        next = builtCard(neighbour);
        if (next)
            focusEditorOf(next);
    }
    m_model.removeAction(actionID);
    if (!self)
        return;
    if (content() == Content::emptyState) {
        m_emptyAddAction->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (content() != Content::actionList || m_ids.isEmpty())
        return;
    ActionCard *card = next && m_zoneOf.contains(next)
                           ? next.data()
                           : builtCard(std::clamp<qsizetype>(*index - 1, 0, m_ids.size() - 1));
    if (!card)
        return;
    QWidget *focus = window()->focusWidget();
    if (!focus || !card->isAncestorOf(focus))
        focusEditorOf(card);
    // The whole card in view when it fits, and the control in it in any case.
    bringIntoView(card);
    bringIntoView(window()->focusWidget());
}

void RenamerInspectorView::focusEditorOf(ActionCard *card)
{
    const QScopedValueRollback steering(m_steering, true);
    if (!card->focusEditor())
        card->setFocus(Qt::OtherFocusReason);
}

void RenamerInspectorView::moveBy(const QString &renamerID, const QUuid &actionID, int step)
{
    const std::optional<qsizetype> index = indexOf(renamerID, actionID);
    if (!index)
        return;
    const qsizetype count = m_model.selectedRenamer()->actions.size();
    // Insertion offsets count places before the move: one up is i - 1, one down i + 2.
    std::optional<qsizetype> offset;
    if (step < 0 && *index > 0)
        offset = *index - 1;
    else if (step > 0 && *index < count - 1)
        offset = *index + 2;
    if (!offset)
        return;
    // The card goes on being in view as it moves, a step at a time from the keyboard.
    m_reveal = actionID;
    m_model.moveAction(actionID, *offset);
    m_reveal.reset();
}

// --- dragging cards ----------------------------------------------------------------------------

bool RenamerInspectorView::acceptsDrag(const QMimeData *data, const QObject *source) const
{
    if (!ActionDrag::accepts(data, source != nullptr))
        return false;
    ActionCard *card = ActionCard::containing(source);
    return card && m_shownRenamerID && card->renamerID() == *m_shownRenamerID && m_zoneOf.contains(card);
}

bool RenamerInspectorView::dragEntered(int zone, const QMimeData *data, const QObject *source)
{
    if (!acceptsDrag(data, source))
        return false;
    setDropIndex(zone);
    return true;
}

void RenamerInspectorView::dragLeft(int zone)
{
    // Leaving a zone after the next one was entered keeps the new highlight.
    if (m_dropIndex == zone)
        setDropIndex(std::nullopt);
}

bool RenamerInspectorView::dropped(int zone, const QMimeData *data, const QObject *source)
{
    if (!acceptsDrag(data, source))
        return false;
    setDropIndex(std::nullopt);
    const std::optional<QUuid> id = ActionDrag::actionID(data);
    if (!id)
        return true;
    const QString renamerID = *m_shownRenamerID;
    QMetaObject::invokeMethod(
        this,
        [this, renamerID, id = *id, zone] {
            // Moved only while the same renamer is shown and still holds the action.
            if (indexOf(renamerID, id))
                m_model.moveAction(id, zone);
        },
        Qt::QueuedConnection);
    return true;
}

void RenamerInspectorView::dragCard(ActionCard *card)
{
    ActionCardHeader *header = card->header();
    auto *drag = new QDrag(header);
    drag->setMimeData(ActionDrag::mimeData(card->actionID()));
    const QPixmap picture = header->grab();
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(header->mapFromGlobal(QCursor::pos()));
    }
    QPointer<RenamerInspectorView> self(this);
    QPointer<ActionDropArea> area(m_dropArea);
    // The card stays while it is dragged, however far the list scrolls from it.
    m_draggedCard = card;
    area->dragStarted();
    drag->exec(Qt::MoveAction);
    if (area)
        area->dragEnded();
    if (self) {
        if (m_draggedCardRetired && m_draggedCard)
            m_draggedCard->deleteLater();
        m_draggedCardRetired = false;
        m_draggedCard = nullptr;
        setDropIndex(std::nullopt);
    }
}

void RenamerInspectorView::setDropIndex(std::optional<int> index)
{
    if (m_dropIndex == index)
        return;
    m_dropIndex = index;
    for (ActionDropZone *zone : std::as_const(m_zones))
        zone->update();
    emit dropIndexChanged();
}
