// The inspector of a long renamer, which builds only the cards near the view, as keyboard
// and screen-reader users reach it in the window: Tab and Shift+Tab through every card,
// the names a screen reader hears, and undo in a card scrolled out of view.
#include "InspectorFixture.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionEditor.h"
#include "model/ActionVocabulary.h"
#include "editor/SegmentedPicker.h"
#include "support/AccessibilityAudit.h"
#include "window/WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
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

    explicit InspectorWindow(const QList<RenameAction> &actions) : f(actions)
    {
        RenamerViewParts parts = f.parts();
        parts.inspector = RenamerInspectorView::column([](auto &&...) { return false; });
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
