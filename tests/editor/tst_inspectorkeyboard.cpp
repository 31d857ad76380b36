// The inspector of a long renamer, which builds only the cards near the view, as keyboard
// and screen-reader users reach it in the window: Tab and Shift+Tab through every card,
// removing a card from the keyboard (also with the key held down), the names a screen
// reader hears, and undo in a card scrolled out of view.
#include "InspectorFixture.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionEditor.h"
#include "model/ActionVocabulary.h"
#include "editor/SegmentedPicker.h"
#include "support/AccessibilityAudit.h"
#include "window/DeletionConfirmer.h"
#include "window/HeldKeyFixture.h"
#include "window/HeldKeys.h"
#include "window/WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The inspector of a window at its default size showing renamer "r".
struct InspectorWindow
{
    WindowFixture f;
    MainWindow *window = nullptr;
    RenamerInspectorView *inspector = nullptr;
    QScrollArea *scroll = nullptr;
    QHash<QUuid, int> places;

    // `confirm`: the window's own question before an action is deleted, on the controller's
    // preferences; without it no action is deleted.
    explicit InspectorWindow(const QList<RenameAction> &actions, bool confirm = false) : f(actions)
    {
        RenamerViewParts parts = f.parts();
        if (confirm) {
            parts.inspector = RenamerInspectorView::column(
                [](const QString &message, const QString &informative, const QString &key,
                   const std::shared_ptr<PreferencesStore> &store) {
                    return DeletionConfirmer::confirm(message, informative, key, *store);
                });
        } else {
            parts.inspector = RenamerInspectorView::column([](auto &&...) { return false; });
        }
        window = &f.open(parts);
        inspector = window->findChild<RenamerInspectorView *>();
        scroll = inspector->findChild<QScrollArea *>(QStringLiteral("actionList"));
        for (qsizetype i = 0; i < actions.size(); ++i)
            places.insert(actions.at(i).id, int(i));
        settle();
    }

    QWidget *viewport() const { return scroll->viewport(); }
    bool inList(const QWidget *widget) const { return widget && scroll->isAncestorOf(widget); }
    int placeOf(const ActionCard *card) const { return places.value(card->actionID(), -1); }

    // Whether all of `widget` is in the list's view.
    bool inView(const QWidget *widget) const
    {
        const QRect box(widget->mapTo(viewport(), QPoint(0, 0)), widget->size());
        return viewport()->rect().contains(box);
    }

    // Whether the user sees `widget`: all of it in the list's view, and it (or a part of
    // it) on top at its middle.
    bool shown(QWidget *widget) const
    {
        if (!inView(widget))
            return false;
        QWidget *top = window->childAt(widget->mapTo(window, widget->rect().center()));
        return top && (top == widget || widget->isAncestorOf(top));
    }

    // The card of action `place`, scrolled to the top of the view (as far as the list goes):
    // the card above it, if any, is out of view.
    ActionCard *scrollTo(int place) const
    {
        QScrollBar *bar = scroll->verticalScrollBar();
        for (int tries = 0; tries < 40; ++tries) {
            int lowest = int(places.size());
            int highest = -1;
            for (ActionCard *card : inspector->cards()) {
                if (placeOf(card) == place) {
                    bar->setValue(card->mapTo(scroll->widget(), QPoint(0, 0)).y());
                    settle();
                    return card;
                }
                if (inView(card)) {
                    lowest = std::min(lowest, placeOf(card));
                    highest = std::max(highest, placeOf(card));
                }
            }
            bar->setValue(bar->value() + (place < lowest ? -1 : 1) * viewport()->height());
            settle();
        }
        return nullptr;
    }

    // Tab or Shift+Tab as the window gets it, and what the list does on the next turn.
    static QWidget *press(bool forward)
    {
        QWidget *focus = QApplication::focusWidget();
        if (forward)
            QTest::keyClick(focus, Qt::Key_Tab);
        else
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        return QApplication::focusWidget();
    }

    // Tab (or Shift+Tab) from the focus in card `from` (-1 or the count: outside the list)
    // until the focus reaches card `to`, or leaves the list when `to` is absent; at each
    // press the focus is in the same card as before or the next, wholly in view. Empty when
    // the walk went through every card on its way, and left the list only past the last
    // card (before the first).
    QString walk(bool forward, int from, std::optional<int> to, int *presses) const
    {
        const int count = int(places.size());
        int last = from;
        for (;;) {
            QWidget *focus = press(forward);
            ++*presses;
            if (!focus)
                return QStringLiteral("no focus after press %1").arg(*presses);
            if (!inList(focus)) {
                if (to || last != (forward ? count - 1 : 0))
                    return QStringLiteral("left the list after card %1").arg(last + 1);
                return {};
            }
            ActionCard *card = ActionCard::containing(focus);
            if (!card)
                return QStringLiteral("focus in the list outside a card: %1").arg(focus->metaObject()->className());
            const int place = placeOf(card);
            const int step = forward ? place - last : last - place;
            if (step != 0 && step != 1)
                return QStringLiteral("from card %1 to card %2").arg(last + 1).arg(place + 1);
            if (!inView(focus))
                return QStringLiteral("the focus in card %1 (%2) is out of view")
                    .arg(place + 1)
                    .arg(focus->metaObject()->className());
            if (step == 1 && place == 40 && count == 80 && forward)
                saveScreenshot(window, QStringLiteral("inspector-tab-card-41-of-80"));
            last = place;
            if (to && place == *to)
                return {};
        }
    }

    // Scrolled to the top or the end, the card in view farthest into the list, with the
    // focus on its last control (its first at the end): where a walk picks up.
    int jumpTo(bool top) const
    {
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(top ? bar->minimum() : bar->maximum());
        settle();
        ActionCard *chosen = nullptr;
        for (ActionCard *card : inspector->cards()) {
            if (inView(card) && (!chosen || (top ? placeOf(card) > placeOf(chosen) : placeOf(card) < placeOf(chosen))))
                chosen = card;
        }
        chosen->nextControl(chosen, !top)->setFocus(Qt::OtherFocusReason);
        return placeOf(chosen);
    }
};

// Answers the next "Delete action?" alert from the keyboard, from inside its loop: Return
// (its default button, "Delete"). Counts the alerts answered.
class DeleteAlertAnswerer final : public QObject
{
public:
    DeleteAlertAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->text() != u"Delete action?")
                return;
            ++answered;
            saveScreenshot(box->parentWidget(), QStringLiteral("inspector-delete-alert"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }

    int answered = 0;

private:
    QTimer m_timer;
};

// Every element of the accessible tree under `root`, depth first.
void collectAccessible(QAccessibleInterface *root, QList<QAccessibleInterface *> &into)
{
    if (!root)
        return;
    into.append(root);
    for (int i = 0; i < root->childCount(); ++i)
        collectAccessible(root->child(i), into);
}

// The element of `tree` that stands for `object`, or null.
QAccessibleInterface *elementOf(const QList<QAccessibleInterface *> &tree, const QObject *object)
{
    for (QAccessibleInterface *element : tree) {
        if (element->object() == object)
            return element;
    }
    return nullptr;
}

} // namespace

class TestInspectorKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void tabWalksEveryCard_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("5 actions, all built") << 5;
        QTest::newRow("59 actions") << 59;
        QTest::newRow("61 actions, more than are kept") << 61;
        QTest::newRow("80 actions") << 80;
        QTest::newRow("2000 actions") << 2000;
    }

    // Tab from before the list goes to its first card, through every control of every card
    // in order, each brought into view, and leaves the list only after the last card; Shift+
    // Tab from after the list comes back through them all to where Tab started. Each control
    // of each card is stepped on, also in the longest renamer.
    void tabWalksEveryCard()
    {
        QFETCH(int, count);
        InspectorWindow w(mixedActions(count));
        QCOMPARE(w.window->size(), MainWindow::defaultSize);
        QCOMPARE(w.inspector->content(), RenamerInspectorView::Content::actionList);

        // The control before the list, from the first control of the first card.
        ActionCard *first = w.inspector->cards().first();
        QCOMPARE(w.placeOf(first), 0);
        first->nextControl(first, true)->setFocus(Qt::OtherFocusReason);
        QWidget *before = InspectorWindow::press(false);
        QVERIFY(before && !w.inList(before));
        // Scrolled away meanwhile: Tab still goes to the first card.
        QScrollBar *bar = w.scroll->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        settle();

        // Every control of every card, up to 100 actions. Of longer renamers: Tab through
        // more cards than the list keeps built and out at the end, Shift+Tab the same way
        // back (each control of the cards on the way): a whole walk through 2,000 cards
        // takes minutes in a checked build, and each stretch of it is one of these.
        const bool whole = count <= 100;
        const int stretch = 80;
        // Tab from before the list: the first control of the first card.
        QWidget *entered = InspectorWindow::press(true);
        ActionCard *firstCard = ActionCard::containing(entered);
        QVERIFY(firstCard && w.placeOf(firstCard) == 0);
        QCOMPARE(entered, firstCard->nextControl(firstCard, true));
        QVERIFY(w.inView(entered));
        int forwardPresses = 1;
        QString fault = w.walk(true, 0, whole ? std::nullopt : std::optional<int>(stretch), &forwardPresses);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (!whole) {
            fault = w.walk(true, w.jumpTo(false), std::nullopt, &forwardPresses);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QWidget *after = QApplication::focusWidget();
        QVERIFY(after != before);
        QVERIFY(!w.inList(after));

        // Shift+Tab from after the list: the last control of the last card.
        entered = InspectorWindow::press(false);
        ActionCard *lastCard = ActionCard::containing(entered);
        QVERIFY(lastCard && w.placeOf(lastCard) == count - 1);
        QCOMPARE(entered, lastCard->nextControl(lastCard, false));
        QVERIFY(w.inView(entered));
        int backwardPresses = 1;
        fault = w.walk(false, count - 1, whole ? std::nullopt : std::optional<int>(count - 1 - stretch), &backwardPresses);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (!whole) {
            fault = w.walk(false, w.jumpTo(true), std::nullopt, &backwardPresses);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(QApplication::focusWidget(), before);
        if (whole)
            QCOMPARE(backwardPresses, forwardPresses);
        // However far Tab went, the cards built stay few.
        settle();
        QVERIFY(w.inspector->cards().size() <= RenamerInspectorView::keptCards + 20);
    }

    void removalLeavesTheFocusBeside_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("asked");
        for (const int removed : {0, 40, 79}) {
            for (const char *how : {"click", "Space", "Return"}) {
                for (const bool asked : {true, false}) {
                    QTest::addRow("action %d of 80, %s, %s", removed + 1, how, asked ? "confirmed" : "not asked")
                        << removed << QString::fromLatin1(how) << asked;
                }
            }
        }
    }

    // Removing an action with its Remove button, clicked or pressed from the keyboard, asked
    // about first (and answered from the keyboard) or not: the focus goes on in the card
    // before it (after it, for the first), on a control the user sees in the list, never on a
    // delete button; the next letter typed edits that action and no other.
    void removalLeavesTheFocusBeside()
    {
        QFETCH(int, removed);
        QFETCH(QString, how);
        QFETCH(bool, asked);
        constexpr int count = 80;
        const QList<RenameAction> actions = mixedActions(count);
        InspectorWindow w(actions, true);
        if (!asked)
            w.f.model().environment().standardStore->setValue(DeletionConfirmer::deleteActionKey, true);

        // The card at the top of the view: the one before it is out of view (but at the end,
        // where the list goes no further).
        ActionCard *card = w.scrollTo(removed);
        QVERIFY(card);
        QToolButton *remove = card->header()->deleteButton();
        QVERIFY(w.shown(remove));
        if (removed > 0 && removed < count - 1) {
            ActionCard *above = w.inspector->cards().value(w.inspector->cards().indexOf(card) - 1);
            QVERIFY(above && w.placeOf(above) == removed - 1 && !w.inView(above));
        }

        DeleteAlertAnswerer answerer;
        if (how == u"click") {
            // The focus somewhere else in the window, as a mouse user leaves it.
            QVERIFY(!w.inList(QApplication::focusWidget()));
            QVERIFY(clickWhereShown(remove));
        } else {
            // Shift+Tab from the card's first control reaches its Remove button.
            QVERIFY(card->focusEditor());
            QCOMPARE(InspectorWindow::press(false), remove);
            QTest::keyClick(remove, how == u"Space" ? Qt::Key_Space : Qt::Key_Return);
        }
        QCOMPARE(answerer.answered, asked ? 1 : 0);
        if (asked) {
            // A bare display has no window manager to give the window back its focus.
            w.window->activateWindow();
            QTRY_VERIFY(w.window->isActiveWindow());
        }
        settle();
        const QList<RenameAction> left = w.f.model().selectedRenamer()->actions;
        QCOMPARE(left.size(), count - 1);
        QVERIFY(std::none_of(left.cbegin(), left.cend(), [&](const RenameAction &a) { return a.id == actions.at(removed).id; }));

        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        ActionCard *beside = ActionCard::containing(focus);
        QVERIFY2(beside && w.inspector->cards().contains(beside), focus->metaObject()->className());
        QCOMPARE(w.placeOf(beside), removed > 0 ? removed - 1 : 1);
        QVERIFY(beside->editor()->isAncestorOf(focus));
        QVERIFY2(w.shown(focus), qPrintable(QStringLiteral("%1 at %2 in a view of %3")
                                                .arg(QString::fromLatin1(focus->metaObject()->className()))
                                                .arg(focus->mapTo(w.viewport(), QPoint(0, 0)).y())
                                                .arg(w.viewport()->height())));
        // The whole card, when it fits.
        if (beside->height() <= w.viewport()->height())
            QVERIFY(w.inView(beside));
        saveScreenshot(w.window, QStringLiteral("inspector-removed-%1-%2-%3")
                                     .arg(removed + 1)
                                     .arg(how)
                                     .arg(asked ? QStringLiteral("confirmed") : QStringLiteral("unasked")));

        // A letter typed goes to that control, and edits that action only.
        QTest::keyClick(focus, Qt::Key_Q);
        settle();
        QCOMPARE(QApplication::focusWidget(), focus);
        const QList<RenameAction> typed = w.f.model().selectedRenamer()->actions;
        QList<int> edited;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (!(typed.at(i) == left.at(i)))
                edited.append(w.places.value(typed.at(i).id));
        }
        QCOMPARE(edited, QList<int>{w.placeOf(beside)});
    }

    void removingTheOnlyActionFocusesAddAction_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("clicked") << "click";
        QTest::newRow("from the keyboard") << "Space";
    }

    // With the last action gone, the focus is on the empty list's Add Action button.
    void removingTheOnlyActionFocusesAddAction()
    {
        QFETCH(QString, how);
        InspectorWindow w({findAction(QStringLiteral("a"))}, true);
        w.f.model().environment().standardStore->setValue(DeletionConfirmer::deleteActionKey, true);
        ActionCard *card = w.inspector->cards().first();
        QToolButton *remove = card->header()->deleteButton();
        if (how == u"click") {
            QVERIFY(clickWhereShown(remove));
        } else {
            QVERIFY(card->focusEditor());
            QCOMPARE(InspectorWindow::press(false), remove);
            QTest::keyClick(remove, Qt::Key_Space);
        }
        settle();
        QCOMPARE(w.inspector->content(), RenamerInspectorView::Content::emptyState);
        auto *add = w.inspector->findChild<QToolButton *>(QStringLiteral("emptyStateAddAction"));
        QCOMPARE(QApplication::focusWidget(), add);
        const QPoint middle = add->mapTo(w.window, add->rect().center());
        QCOMPARE(w.window->childAt(middle), add);
    }

    void heldKeyOnRemove_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Repeats>("repeats");
        QTest::addColumn<bool>("asked");
        const QList<QPair<const char *, Qt::Key>> keys = {
            {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
        const QList<QPair<const char *, Repeats>> forms = {
            {"marked", Repeats::marked}, {"unmarked", Repeats::unmarked}, {"mixed", Repeats::mixed}};
        for (const auto &[keyName, key] : keys) {
            for (const auto &[formName, form] : forms) {
                for (const bool asked : {true, false}) {
                    QTest::addRow("%s held, repeats %s, %s", keyName, formName, asked ? "confirmed" : "not asked")
                        << key << form << asked;
                }
            }
        }
    }

    // A key held on an action's Remove button removes that action at most. Its repeats,
    // whether Qt marks them or not, answer no "Delete action?": the alert is still up when
    // the key goes up, and the same key pressed again a moment later answers it. With the
    // question turned off they reach nothing, least of all the field that takes the focus
    // once the card has gone (spaces typed there would change the new names); a real press
    // afterwards does.
    void heldKeyOnRemove()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Repeats, repeats);
        QFETCH(bool, asked);
        InspectorWindow w({findAction(QStringLiteral("a")), findAction(QStringLiteral("b")),
                           findAction(QStringLiteral("c"))},
                          true);
        if (!asked)
            w.f.model().environment().standardStore->setValue(DeletionConfirmer::deleteActionKey, true);
        const auto finds = [&w] {
            QStringList texts;
            const std::optional<RenameSequence> renamer = w.f.model().selectedRenamer();
            for (const RenameAction &action : renamer->actions)
                texts.append(action.find.value_or(QStringLiteral("?")));
            return texts;
        };
        ActionCard *card = w.inspector->cards().at(1);
        QToolButton *remove = card->header()->deleteButton();
        QVERIFY(card->focusEditor());
        QCOMPARE(InspectorWindow::press(false), remove);

        KeyArrivals arrivals(key, everyWidgetBut(remove));
        const QList<KeyStroke> strokes = heldKey(repeats);
        QString alert;
        QStringList findsAfterHold;
        QStringList arrivalsDuringHold;
        QPointer<QWidget> focusAfterHold;
        KeyPlayer hold(key, strokes, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            alert = box && box->isVisible() ? box->text() : QString();
            findsAfterHold = finds();
            arrivalsDuringHold = arrivals.arrivals;
            focusAfterHold = keyboardTarget();
            arrivals.pressedOn.clear();
            pressKeyAfter(key, strokes.last().at, 2 * HeldKeys::repeatGapMs);
        });
        QTRY_VERIFY_WITH_TIMEOUT(hold.done && !QApplication::activeModalWidget(), 10000);
        settle();

        if (asked) {
            QCOMPARE(alert, QStringLiteral("Delete action?"));
            QCOMPARE(findsAfterHold, (QStringList{"a", "b", "c"}));
        } else {
            QCOMPARE(alert, QString());
            QCOMPARE(findsAfterHold, (QStringList{"a", "c"}));
            QCOMPARE(arrivalsDuringHold, QStringList());
            // The focus went on in the card before; the real press reaches it.
            QVERIFY(focusAfterHold && ActionCard::containing(focusAfterHold) == w.inspector->cards().value(0));
            QVERIFY(!arrivals.pressedOn.isEmpty());
            QCOMPARE(arrivals.pressedOn.first(), focusAfterHold.data());
        }
        // Answered by the real press: the one action is gone, the others as they were but
        // for the one space a real Space types in the field that has the focus.
        const QStringList left = finds();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(1), QStringLiteral("c"));
        const bool typed = !asked && key == Qt::Key_Space;
        QCOMPARE(left.at(0).count(u' '), typed ? 1 : 0);
        QCOMPARE(QString(left.at(0)).remove(u' '), QStringLiteral("a"));
    }

    void pickerTabStopIsItsChoice_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("segment");
        QTest::addColumn<bool>("tabFirst");
        for (const bool tab : {true, false}) {
            const char *first = tab ? "Tab" : "Shift+Tab";
            QTest::addRow("Change Case, \"Abc\", %s first", first) << 1 << 2 << tab;
            QTest::addRow("Remove Characters, from end, %s first", first) << 2 << 1 << tab;
            QTest::addRow("Insert Characters, from start, %s first", first) << 3 << 0 << tab;
        }
    }

    // Tab from the control before a segmented picker and Shift+Tab from the one after it come
    // to its checked segment, as into a group of radio buttons, the first time and after;
    // the arrow keys move the choice, and the picker is entered at the new one after.
    void pickerTabStopIsItsChoice()
    {
        QFETCH(int, place);
        QFETCH(int, segment);
        QFETCH(bool, tabFirst);
        RenameAction changeCase = RenameAction::makeAction(RenameActionType::convertCase);
        changeCase.caseSelectionType = 2;
        RenameAction removeCharacters = RenameAction::makeAction(RenameActionType::removeCharacters);
        removeCharacters.removeFromEnd = true;
        RenameAction insertCharacters = RenameAction::makeAction(RenameActionType::insertCharacters);
        insertCharacters.removeFromEnd = false;
        InspectorWindow w({findAction(QStringLiteral("a")), changeCase, removeCharacters, insertCharacters,
                           findAction(QStringLiteral("z"))});
        ActionCard *card = w.inspector->cards().at(place);
        ActionCard *nextCard = w.inspector->cards().at(place + 1);
        auto *picker = card->findChild<SegmentedPicker *>();
        QVERIFY(picker);
        const QList<QToolButton *> segments = picker->buttons();

        // The controls either side of the picker: in the card, or the next card's first.
        QWidget *before = nullptr;
        QWidget *after = nullptr;
        bool passed = false;
        for (QWidget *at = card->nextControl(card, true); at; at = card->nextControl(at, true)) {
            if (picker->isAncestorOf(at))
                passed = true;
            else if (!passed)
                before = at;
            else if (!after)
                after = at;
        }
        if (!after)
            after = nextCard->nextControl(nextCard, true);
        QVERIFY(before && after);

        const auto enter = [&](bool forward) -> QWidget * {
            (forward ? before : after)->setFocus(Qt::OtherFocusReason);
            return InspectorWindow::press(forward);
        };
        QCOMPARE(enter(tabFirst), segments.at(segment));
        QVERIFY(w.shown(segments.at(segment)));
        saveScreenshot(w.window, QStringLiteral("inspector-picker-entered-%1").arg(place));
        QCOMPARE(enter(!tabFirst), segments.at(segment));

        // An arrow key checks the segment beside and moves the focus there; out and back in,
        // Tab and Shift+Tab come to it.
        const int moved = segment + 1 < segments.size() ? segment + 1 : segment - 1;
        const RenameAction stored = w.f.model().selectedRenamer()->actions.at(place);
        QTest::keyClick(segments.at(segment), moved > segment ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), segments.at(moved));
        QCOMPARE(picker->value(), std::optional<qint64>(moved));
        QVERIFY(!(w.f.model().selectedRenamer()->actions.at(place) == stored));
        QCOMPARE(InspectorWindow::press(true), after);
        QCOMPARE(InspectorWindow::press(false), segments.at(moved));
        QCOMPARE(enter(true), segments.at(moved));
        QCOMPARE(enter(false), segments.at(moved));
    }

    // A screen reader walking the accessible tree hears how many actions the list holds and
    // which one has the focus, each card's kind and place, and which action each handle and
    // delete button acts on; the cards kept unseen for measuring are not in the tree.
    void screenReaderReachesEveryAction()
    {
        constexpr int count = 80;
        const QList<RenameAction> actions = mixedActions(count);
        InspectorWindow w(actions);
        QAccessibleInterface *windowElement = QAccessible::queryAccessibleInterface(w.window);
        QVERIFY(windowElement);

        const auto check = [&](const QString &focusText) -> QString {
            settle();
            QList<QAccessibleInterface *> tree;
            collectAccessible(windowElement, tree);
            QAccessibleInterface *list = elementOf(tree, w.scroll);
            if (!list || list->text(QAccessible::Name) != u"Actions")
                return QStringLiteral("the list is not in the tree by its name");
            if (list->text(QAccessible::Description) != focusText)
                return QStringLiteral("the list says \"%1\"").arg(list->text(QAccessible::Description));
            int cardsInTree = 0;
            for (QAccessibleInterface *element : tree) {
                auto *card = qobject_cast<ActionCard *>(element->object());
                if (!card)
                    continue;
                ++cardsInTree;
                if (!w.inspector->cards().contains(card))
                    return QStringLiteral("a card not in the list is in the tree: %1").arg(element->text(QAccessible::Name));
                const int number = w.placeOf(card) + 1;
                const QString name = QStringLiteral("%1, action %2 of %3")
                                         .arg(RenameActionTypes::title(actions.at(number - 1).type))
                                         .arg(number)
                                         .arg(count);
                if (element->text(QAccessible::Name) != name || element->role() != QAccessible::Grouping)
                    return QStringLiteral("card %1 is named \"%2\"").arg(number).arg(element->text(QAccessible::Name));
                QList<QAccessibleInterface *> inCard;
                collectAccessible(element, inCard);
                QAccessibleInterface *remove = elementOf(inCard, card->header()->deleteButton());
                QAccessibleInterface *handle = elementOf(inCard, card->header()->dragHandle());
                if (!remove || remove->text(QAccessible::Name) != QStringLiteral("Remove action %1").arg(number))
                    return QStringLiteral("card %1: its delete button is not named for it").arg(number);
                if (!handle || handle->text(QAccessible::Name) != QStringLiteral("Reorder action %1").arg(number))
                    return QStringLiteral("card %1: its handle is not named for it").arg(number);
            }
            if (cardsInTree != w.inspector->cards().size())
                return QStringLiteral("%1 cards in the tree, %2 in the list").arg(cardsInTree).arg(w.inspector->cards().size());
            return {};
        };

        // Measuring cards exist, outside the tree.
        const QList<ActionCard *> samples =
            w.inspector->findChild<QWidget *>(QStringLiteral("cardSamples"))->findChildren<ActionCard *>();
        QVERIFY(!samples.isEmpty());

        QVERIFY(!w.inList(QApplication::focusWidget()));
        QString fault = check(QStringLiteral("80 actions"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The focus in the third card, then far down the list.
        ActionCard *third = w.inspector->cards().at(2);
        third->nextControl(third, true)->setFocus(Qt::OtherFocusReason);
        fault = check(QStringLiteral("Change Case, action 3 of 80"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (int press = 0; press < 400 && w.placeOf(ActionCard::containing(QApplication::focusWidget())) < 60; ++press)
            InspectorWindow::press(true);
        fault = check(QStringLiteral("Find & Replace, action 61 of 80"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // Moved, an action's card and buttons say its new place.
        ActionCard *focused = ActionCard::containing(QApplication::focusWidget());
        w.f.model().moveAction(focused->actionID(), 0);
        w.places.clear();
        const QList<RenameAction> moved = w.f.model().selectedRenamer()->actions;
        for (qsizetype i = 0; i < moved.size(); ++i)
            w.places.insert(moved.at(i).id, int(i));
        QCOMPARE(w.placeOf(focused), 0);
        QCOMPARE(focused->accessibleName(), QStringLiteral("Find & Replace, action 1 of 80"));
        QCOMPARE(focused->header()->deleteButton()->accessibleName(), QStringLiteral("Remove action 1"));
        QCOMPARE(w.scroll->accessibleDescription(), QStringLiteral("Find & Replace, action 1 of 80"));
    }

    // Ctrl+Z in a card scrolled out of view shows that card again, then undoes there.
    void undoInACardOutOfView()
    {
        InspectorWindow w(mixedActions(80));
        ActionCard *first = w.inspector->cards().first();
        QLineEdit *find = nullptr;
        for (QLineEdit *field : first->findChildren<QLineEdit *>()) {
            if (field->placeholderText() == u"Text to find")
                find = field;
        }
        QVERIFY(find);
        find->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("abc"));
        QCOMPARE(find->text(), QStringLiteral("0abc"));

        QScrollBar *bar = w.scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
        QVERIFY(find->hasFocus());
        QVERIFY(!w.viewport()->rect().intersects(QRect(first->mapTo(w.viewport(), QPoint(0, 0)), first->size())));

        // In view already when the text changes back.
        std::optional<bool> inViewWhenUndone;
        connect(find, &QLineEdit::textChanged, this, [&] {
            if (!inViewWhenUndone)
                inViewWhenUndone = w.inView(find);
        });
        QTest::keyClick(find, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(inViewWhenUndone, std::optional<bool>(true));
        QVERIFY(find->text() != u"0abc");
        QCOMPARE(w.f.model().selectedRenamer()->actions.first().find.value_or(QString()), find->text());
        QVERIFY(find->hasFocus());
        QVERIFY(w.inView(find));
        QVERIFY(w.inView(first->header()));
        const QPoint middle = find->mapTo(w.window, find->rect().center());
        QCOMPARE(w.window->childAt(middle), find);
        saveScreenshot(w.window, QStringLiteral("inspector-undo-card-out-of-view"));
    }
};

QTEST_MAIN(TestInspectorKeyboard)
#include "tst_inspectorkeyboard.moc"
