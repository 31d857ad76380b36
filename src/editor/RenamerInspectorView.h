#pragma once

#include "model/RenameAction.h"
#include "window/RenamerViewParts.h"

#include <QHash>
#include <QUuid>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ActionCard;
class ActionDropArea;
class ActionDropZone;
class ColumnLayout;
class PreferencesStore;
class QAction;
class QLabel;
class QMimeData;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RenamePreviewViewModel;

// The middle column of the main window: the actions of the selected renamer, one card
// each, in the order they apply, with thin drop zones between the cards for reordering
// them by dragging. A renamer without actions shows an invitation to add one; without a
// renamer the column shows a hint. Its toolbar item adds an action of any kind.
//
// The inspector holds no model state: it shows what the controller publishes and changes
// everything through the controller's operations. Cards are kept per renamer and action
// and updated in place, so a card that is being typed in keeps its focus and caret while
// the list around it changes; cards that go are deleted later, never inside the handling
// of a card's own event.
//
// The list stands for the whole renamer however long it is, but only the cards in and
// near the view are built: the rest of the list is blank room as tall as their cards would
// be (each as tall as a card of its kind and date rows, measured on one such card), so the
// scroll bar's range and thumb are those of the whole renamer, and a card built where the
// room was estimated takes exactly its place. A long renamer keeps a bounded number of
// cards: those far from the view go again (never the one with the focus or the one being
// dragged). Selecting, scrolling to and adding at any place of a renamer of any length thus
// costs the cards of a view or two. The keyboard and screen readers get the whole renamer
// too: Tab goes through the cards in the renamer's order, building each as it comes, and
// every card is named by its kind and place in the renamer; the cards kept for measuring
// are in a window of their own, never shown.
class RenamerInspectorView final : public QWidget
{
    Q_OBJECT

public:
    // Asks before an action is deleted: the alert's message and informative text, the
    // preferences key of its "Don't ask again" box and the store that holds it; true when
    // the action should go. May run a modal loop.
    using ConfirmDeletion = std::function<bool(const QString &message, const QString &informativeText,
                                               const QString &suppressionKey,
                                               const std::shared_ptr<PreferencesStore> &store)>;

    // What the column shows.
    enum class Content { actionList, emptyState, hint };

    // Cards built at least from the top of the view: a renamer of this many actions or
    // fewer has all its cards at once.
    static constexpr int cardsPerPage = 10;
    // Cards a long renamer keeps built before those far from the view go.
    static constexpr int keptCards = 60;

    // Without `confirm` no action is ever deleted.
    RenamerInspectorView(RenamePreviewViewModel &model, ConfirmDeletion confirm, QWidget *parent = nullptr);
    ~RenamerInspectorView() override;

    // The factory of the window's middle column: an inspector on the view's controller,
    // with its toolbar item put on the view's toolbar.
    static RenamerViewParts::ColumnFactory column(ConfirmDeletion confirm);

    Content content() const;
    // The toolbar item "Add Action".
    QAction *addActionItem() const { return m_addActionItem; }
    // The cards built and their drop zones in the order shown (the zone above each card,
    // then the zone below the last action): all of them for a short renamer, those in and
    // near the view for a long one.
    const QList<ActionCard *> &cards() const { return m_order; }
    const QList<ActionDropZone *> &dropZones() const { return m_zones; }
    // The zone a dragged card is over.
    const std::optional<int> &dropIndex() const { return m_dropIndex; }

    // Dragging cards, as the list sees it (ActionDropArea). `source` is the drag's source
    // object, known only for drags started in this process. A zone takes a card of the
    // renamer shown.
    bool acceptsDrag(const QMimeData *data, const QObject *source) const;
    bool dragEntered(int zone, const QMimeData *data, const QObject *source);
    void dragLeft(int zone);
    // A drop that is taken moves the action on the next turn of the event loop (the
    // drag's source is still inside its drag then). Data without a valid id is taken and
    // moves nothing.
    bool dropped(int zone, const QMimeData *data, const QObject *source);
    // Drags the card; returns when the drag has ended, with no zone highlighted.
    void dragCard(ActionCard *card);

signals:
    void dropIndexChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Tab and Shift+Tab go through every control of every card in order, building the
    // next card when it has none yet; they leave the list only past its last card or
    // before its first.
    bool focusNextPrevChild(bool next) override;

private:
    // A place in the list: the action whose card (with the zone above it) holds it, and
    // how far into that card's room.
    struct Anchor
    {
        qsizetype index = 0;
        int offset = 0;
    };

    QWidget *makeActionList();
    QWidget *makeEmptyState();
    QWidget *makeHint();
    void refresh();
    void showCards(const QString &renamerID, const QList<RenameAction> &actions);
    // Takes the shown renamer's new list of actions: cards follow their actions.
    // True when the ids changed. `followAdded`: an action added at the end is brought
    // into view.
    bool takeActions(const QList<RenameAction> &actions, bool followAdded);
    // Builds the cards in and near the view, lets those far from it go, and lays the list
    // out at once, keeping `anchor` (else what is at the top of the view) where it was.
    void arrange(std::optional<Anchor> anchor = std::nullopt);
    // The heights of the actions' rooms, and their tops.
    void measure();
    int estimatedHeight(qsizetype index);
    int cardWidth() const;
    qsizetype actionAt(qint64 y) const;
    Anchor anchorAt(qint64 y) const;
    qint64 topOf(const Anchor &anchor) const;
    void build(qsizetype index, const RenameAction &action);
    void layOut();
    void layOutNow();
    bool keepsCard(const ActionCard *card) const;
    // After the content changed with the focus inside: the focus is given to a card's first
    // control when the change left it somewhere else (a hidden widget, or the next one Qt
    // found, which for a new card is its delete button).
    void placeFocus(QWidget *before);
    void retireCards();
    void retireCard(ActionCard *card);
    void clearListLayout();
    void retire(QWidget *widget);
    void setDropIndex(std::optional<int> index);
    ActionCard *makeCard(const QString &renamerID, const QUuid &actionID);
    // The place of the action in the renamer shown, when the card still stands for it.
    std::optional<qsizetype> indexOf(const QString &renamerID, const QUuid &actionID) const;
    // Moving the focus from the keyboard: into the card of action `index` (its first
    // control going forward, its last going back; on to the cards beyond when it has none),
    // out of the list to the control before or after it in the window, or into the list
    // from outside it.
    bool focusCard(qsizetype index, bool forward);
    bool leaveList(bool forward);
    void focusControl(QWidget *control, bool forward);
    // The card of action `index`, built when it had none (its room brought into view).
    ActionCard *builtCard(qsizetype index);
    // Scrolls the list as little as needed to show `widget`, a card or a control in one.
    void bringIntoView(QWidget *widget);
    // Focus, Tab from outside and undo, as they concern the list (an application filter).
    bool watchFocus(QObject *watched, QEvent *event);
    // The list's description for screen readers: how many actions there are, and which
    // one the focus is in.
    void describeFocus();
    // Asks, removes the action, and leaves the focus in the card before it (in the one after
    // it, which takes its place, when it was the first), that card in view; on Add Action
    // when it was the only one.
    void confirmDelete(const QString &renamerID, const QUuid &actionID);
    // The first control of the card's editor takes the focus (never its delete button).
    void focusEditorOf(ActionCard *card);
    void moveBy(const QString &renamerID, const QUuid &actionID, int step);

    RenamePreviewViewModel &m_model;
    ConfirmDeletion m_confirm;
    QAction *m_addActionItem = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_hintPage = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listContent = nullptr;
    ColumnLayout *m_listLayout = nullptr;
    ActionDropArea *m_dropArea = nullptr;
    QWidget *m_emptyAddAction = nullptr;
    QLabel *m_selectHint = nullptr;
    QWidget *m_nextRound = nullptr;
    QLabel *m_nextRoundText = nullptr;

    // The renamer whose cards are shown, and its actions: their ids, the occurrence of each
    // id (only when an id repeats), the shape of each card (kind and date rows), and the
    // card of each, or none.
    std::optional<QString> m_shownRenamerID;
    QList<QUuid> m_ids;
    QList<int> m_occurrences;
    QList<quint8> m_shapes;
    QList<ActionCard *> m_built;
    // The occurrence of its action's id each card stands for, and the zone above it.
    QHash<ActionCard *, int> m_cardOccurrence;
    QHash<ActionCard *, ActionDropZone *> m_zoneOf;
    // What each card last showed.
    QHash<ActionCard *, RenameAction> m_shownActions;
    // The built cards and the zones in the order shown; the zone below the last action.
    QList<ActionCard *> m_order;
    QList<ActionDropZone *> m_zones;
    ActionDropZone *m_endZone = nullptr;
    std::optional<int> m_dropIndex;

    // Each action's room (its zone and card) as last laid out, and the tops of the rooms
    // (one more: the end of the last); rooms without a card are shrunk alike when the whole
    // list would be taller than a widget may be.
    QList<int> m_heights;
    QList<qint64> m_tops;
    // The rooms as the list was last laid out with them; whether the cards' order changed
    // since.
    QList<int> m_laidOutHeights;
    bool m_layoutStale = false;
    // The height of a card of each shape at the width last measured, from a card of that
    // shape kept unseen for measuring.
    int m_measuredWidth = -1;
    std::array<int, 256> m_shapeHeights;
    QHash<quint8, ActionCard *> m_samples;
    QWidget *m_sampleShelf = nullptr;

    // The action to bring into view at the next arrangement (one just added or moved).
    std::optional<QUuid> m_reveal;
    // The card being dragged, and whether it went from the list meanwhile.
    QPointer<ActionCard> m_draggedCard;
    bool m_draggedCardRetired = false;
    bool m_arranging = false;
    // The list is moving the focus itself; the widget that last lost the focus.
    bool m_steering = false;
    QPointer<QWidget> m_focusLeft;
    QObject *m_applicationWatch = nullptr;
    QMetaObject::Connection m_focusChanged;
};
