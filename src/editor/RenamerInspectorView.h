#pragma once

#include "model/RenameAction.h"
#include "window/RenamerViewParts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ActionCard;
class ActionDropArea;
class ActionDropZone;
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
// A long renamer gets its cards as they come into view: the first cardsPerPage at once,
// then a page more whenever the list is scrolled near its end, with a line under the last
// card that counts the actions still below. Selecting a renamer of any length thus costs
// one page, and the time and memory grow with the cards the user has scrolled to.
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

    // Cards built at once for a renamer, and added each time the list nears its end.
    static constexpr int cardsPerPage = 10;

    // Without `confirm` no action is ever deleted.
    RenamerInspectorView(RenamePreviewViewModel &model, ConfirmDeletion confirm, QWidget *parent = nullptr);

    // The factory of the window's middle column: an inspector on the view's controller,
    // with its toolbar item put on the view's toolbar.
    static RenamerViewParts::ColumnFactory column(ConfirmDeletion confirm);

    Content content() const;
    // The toolbar item "Add Action".
    QAction *addActionItem() const { return m_addActionItem; }
    // The cards and the drop zones in the order shown (zone i above card i): those of the
    // first actions of a long renamer, as far as the list has been scrolled.
    const QList<ActionCard *> &cards() const { return m_order; }
    // The line under the last card while actions below it have no card yet.
    QLabel *moreActionsLabel() const { return m_moreActions; }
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

private:
    QWidget *makeActionList();
    QWidget *makeEmptyState();
    QWidget *makeHint();
    void refresh();
    void showCards(const QString &renamerID, const QList<RenameAction> &actions);
    // Builds the next page of cards when the list is scrolled near its end.
    void buildMoreIfNearEnd();
    void retireCards();
    void clearListLayout();
    void retire(QWidget *widget);
    void setDropIndex(std::optional<int> index);
    ActionCard *makeCard(const QString &renamerID, const QUuid &actionID);
    // The place of the action in the renamer shown, when the card still stands for it.
    std::optional<qsizetype> indexOf(const QString &renamerID, const QUuid &actionID) const;
    void confirmDelete(const QString &renamerID, const QUuid &actionID);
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
    QVBoxLayout *m_listLayout = nullptr;
    ActionDropArea *m_dropArea = nullptr;
    QLabel *m_selectHint = nullptr;
    QWidget *m_nextRound = nullptr;
    QLabel *m_nextRoundText = nullptr;

    // The renamer whose cards are shown.
    std::optional<QString> m_shownRenamerID;
    // Cards by renamer, action id and the action's occurrence of that id in the renamer.
    QHash<QString, ActionCard *> m_cards;
    QList<ActionCard *> m_order;
    // What each card last showed.
    QHash<ActionCard *, RenameAction> m_shownActions;
    QList<ActionDropZone *> m_zones;
    std::optional<int> m_dropIndex;
    // How many of the shown renamer's first actions have cards (at least one page).
    qsizetype m_cardLimit = cardsPerPage;
    qsizetype m_shownActionCount = 0;
    QLabel *m_moreActions = nullptr;
};
