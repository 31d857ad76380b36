#include "editor/RenamerInspectorView.h"
#include "editor/MenuText.h"

#include "editor/ActionCard.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionDrag.h"
#include "editor/ActionDropArea.h"
#include "editor/ActionDropZone.h"
#include "editor/AddActionMenu.h"
#include "editor/ColumnLayout.h"
#include "model/ActionVocabulary.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/common/MenuButton.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int minimumContentWidth = 320;

QString cardKey(const QString &renamerID, const QUuid &actionID, int occurrence)
{
    return renamerID + u'\n' + actionID.toString() + u'\n' + QString::number(occurrence);
}

} // namespace

RenamerInspectorView::RenamerInspectorView(RenamePreviewViewModel &model, ConfirmDeletion confirm, QWidget *parent)
    : QWidget(parent), m_model(model), m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("renamerInspector"));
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
    refresh();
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
    m_listLayout->setContentsMargins(12, 2, 12, 2);
    m_listLayout->setSpacing(0);
    m_moreActions = new QLabel(m_listContent);
    m_moreActions->setObjectName(QStringLiteral("moreActions"));
    m_moreActions->setTextFormat(Qt::PlainText);
    m_moreActions->setAlignment(Qt::AlignHCenter);
    m_moreActions->setContentsMargins(0, 8, 0, 12);
    Colors::useSecondaryText(m_moreActions);
    m_moreActions->hide();
    m_scroll->setWidget(m_listContent);
    m_dropArea = new ActionDropArea(*this, m_scroll, m_listContent);
    // Scrolled near the end, or a list that ends above the bottom of the view: more cards.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &RenamerInspectorView::buildMoreIfNearEnd);
    connect(bar, &QScrollBar::rangeChanged, this, &RenamerInspectorView::buildMoreIfNearEnd);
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

void RenamerInspectorView::showCards(const QString &renamerID, const QList<RenameAction> &actions)
{
    const auto actionIDs = [&actions](qsizetype i) -> const QUuid & { return actions.at(i).id; };
    const bool sameRenamer = m_shownRenamerID == renamerID;
    const bool oneAdded = sameRenamer && actions.size() == m_shownActionCount + 1;
    m_shownRenamerID = renamerID;
    m_shownActionCount = actions.size();
    if (!sameRenamer)
        m_cardLimit = cardsPerPage;
    // An action added at the end gets its card, so that it can be scrolled to, unless more
    // than a page of actions above it has none yet.
    else if (oneAdded && actions.size() > m_cardLimit && actions.size() - m_cardLimit <= cardsPerPage)
        m_cardLimit = actions.size();
    const qsizetype shown = std::min(actions.size(), m_cardLimit);

    // Showing a widget lays out its parent's layout at once when that layout changed since it
    // was last laid out, which every card added changes: the list would be laid out once per
    // card, in time growing with the list. Off while the cards change, laid out once after.
    m_listLayout->setEnabled(false);
    const auto layOutOnce = qScopeGuard([this] {
        m_listLayout->setEnabled(true);
        m_listLayout->invalidate();
    });

    QHash<QString, ActionCard *> kept;
    QHash<QUuid, int> occurrences;
    QList<ActionCard *> order;
    QList<ActionCard *> made;
    for (qsizetype i = 0; i < shown; ++i) {
        const QUuid &id = actionIDs(i);
        const QString key = cardKey(renamerID, id, occurrences[id]++);
        ActionCard *card = m_cards.take(key);
        if (!card) {
            card = makeCard(renamerID, id);
            made.append(card);
        }
        kept.insert(key, card);
        order.append(card);
    }
    for (ActionCard *gone : std::as_const(m_cards))
        retire(gone);
    m_cards = kept;

    const int zoneCount = int(order.size()) + 1;
    bool zonesChanged = false;
    while (m_zones.size() < zoneCount) {
        m_zones.append(new ActionDropZone(*this, int(m_zones.size()), m_listContent));
        zonesChanged = true;
    }
    while (m_zones.size() > zoneCount) {
        retire(m_zones.takeLast());
        zonesChanged = true;
    }

    // Cards of the next page only come after those shown: they go in after the last zone,
    // and the rest of the list keeps its places.
    const bool appended = !m_order.isEmpty() && order.size() > m_order.size()
                          && std::equal(m_order.cbegin(), m_order.cend(), order.cbegin())
                          && m_listLayout->indexOf(m_zones.at(m_order.size())) == 2 * m_order.size();
    if (appended) {
        int at = int(2 * m_order.size()) + 1;
        for (qsizetype i = m_order.size(); i < order.size(); ++i) {
            m_listLayout->insertWidget(at++, order.at(i));
            m_listLayout->insertWidget(at++, m_zones.at(i + 1));
            m_zones.at(i + 1)->show();
        }
        m_order = order;
    } else if (order != m_order || zonesChanged) {
        m_order = order;
        // Widgets stay where they are in the widget tree; only their places change.
        clearListLayout();
        for (qsizetype i = 0; i < order.size(); ++i) {
            m_listLayout->addWidget(m_zones.at(i));
            m_listLayout->addWidget(order.at(i));
        }
        m_listLayout->addWidget(m_zones.last());
        m_listLayout->addWidget(m_moreActions);
        m_listLayout->addStretch(1);
        for (ActionDropZone *zone : std::as_const(m_zones))
            zone->show();
    }
    if (m_dropIndex && *m_dropIndex >= zoneCount)
        setDropIndex(std::nullopt);
    const qsizetype below = actions.size() - shown;
    m_moreActions->setText(below == 1 ? QStringLiteral("1 more action")
                                      : QString::number(below) + QStringLiteral(" more actions"));
    m_moreActions->setVisible(below > 0);
    // A list long enough to need a scroll bar keeps it on: a bar shown only as needed makes
    // every layout of the list measure each card at a dozen widths, to see whether it is.
    const Qt::ScrollBarPolicy bar =
        below > 0 || order.size() > cardsPerPage ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (m_scroll->verticalScrollBarPolicy() != bar)
        m_scroll->setVerticalScrollBarPolicy(bar);

    // A card shows its action again only when the action changed since it last did (a
    // card just made shows it already): a page added to a long list touches that page.
    QHash<ActionCard *, RenameAction> shownActions;
    shownActions.reserve(order.size());
    const qsizetype last = actions.size() - 1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        ActionCard *card = order.at(i);
        card->setMoveEnabled(i > 0, i < last);
        const auto before = m_shownActions.constFind(card);
        if (before != m_shownActions.cend() && !(*before == actions.at(i)))
            card->showAction();
        shownActions.insert(card, actions.at(i));
        card->show();
    }
    m_shownActions = std::move(shownActions);
    // An action added to the list in view is scrolled to once it has its place.
    if (sameRenamer && (made.size() == 1 || (oneAdded && !made.isEmpty() && made.last() == order.last()))) {
        // Two turns later: the list is laid out on the next, and the scroll area takes the
        // list's new length after that.
        QPointer<ActionCard> card(made.last());
        QMetaObject::invokeMethod(
            this,
            [this, card] {
                QMetaObject::invokeMethod(
                    this,
                    [this, card] {
                        if (card)
                            m_scroll->ensureWidgetVisible(card, 0, 12);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
}

void RenamerInspectorView::buildMoreIfNearEnd()
{
    // Nothing below, or a page already asked for.
    if (!m_moreActions->isVisibleTo(m_listContent) || m_cardLimit > m_order.size())
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    m_cardLimit += cardsPerPage;
    // After the scroll bar's own signal: the layout changes under it.
    QMetaObject::invokeMethod(this, &RenamerInspectorView::refresh, Qt::QueuedConnection);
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
    m_shownActions.clear();
    m_shownRenamerID.reset();
    m_shownActionCount = 0;
    m_moreActions->hide();
    for (ActionCard *card : std::as_const(m_cards))
        retire(card);
    m_cards.clear();
    m_order.clear();
    setDropIndex(std::nullopt);
}

void RenamerInspectorView::retire(QWidget *widget)
{
    // Its place in the layout goes when the layout is laid out anew, before it is deleted:
    // every retirement changes the order of the list.
    widget->hide();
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
    if (!remove || !self || !indexOf(renamerID, actionID))
        return;
    m_model.removeAction(actionID);
}

void RenamerInspectorView::moveBy(const QString &renamerID, const QUuid &actionID, int step)
{
    const std::optional<qsizetype> index = indexOf(renamerID, actionID);
    if (!index)
        return;
    const qsizetype count = m_model.selectedRenamer()->actions.size();
    // Insertion offsets count places before the move: one up is i - 1, one down i + 2.
    if (step < 0 && *index > 0) {
        m_model.moveAction(actionID, *index - 1);
    } else if (step > 0 && *index < count - 1) {
        // The last card moved down keeps a card: the list shows one action more.
        m_cardLimit = std::max(m_cardLimit, *index + 2);
        m_model.moveAction(actionID, *index + 2);
    }
}

// --- dragging cards ----------------------------------------------------------------------------

bool RenamerInspectorView::acceptsDrag(const QMimeData *data, const QObject *source) const
{
    if (!ActionDrag::accepts(data, source != nullptr))
        return false;
    ActionCard *card = ActionCard::containing(source);
    return card && m_shownRenamerID && card->renamerID() == *m_shownRenamerID && m_order.contains(card);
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
    area->dragStarted();
    drag->exec(Qt::MoveAction);
    if (area)
        area->dragEnded();
    if (self)
        setDropIndex(std::nullopt);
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
