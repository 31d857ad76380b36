// The renamer inspector on the real controller: which content it shows, its Add Action
// item, how cards are kept, moved, dragged and deleted, and the window it sits in.
#include "InspectorFixture.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionDrag.h"
#include "editor/ActionDropZone.h"
#include "editor/ActionEditor.h"
#include "editor/AddActionMenu.h"
#include "editor/TemplateGallery.h"
#include "editor/TemplateGalleryPresenter.h"
#include "model/ActionVocabulary.h"
#include "session/LoadedListFixture.h"
#include "support/AccessibilityAudit.h"
#include "support/MenuButtonLook.h"
#include "support/PointerInput.h"
#include "window/ColumnWidths.h"
#include "window/WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

using Content = RenamerInspectorView::Content;

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
    return texts;
}

const QStringList addActionTitles{"Custom Format", "Find & Replace",    "Music Tags",        "Image Info",
                                  "Date",          "Sequence Number",   "Change Case",       "Add Prefix",
                                  "Add Suffix",    "Set Extension",     "Remove Characters", "Insert Characters"};

// The place in the renamer of the action a card stands for.
qsizetype placeOf(const Inspecting &s, const ActionCard *card)
{
    const QList<RenameAction> &actions = s.renamer().actions;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions.at(i).id == card->actionID())
            return i;
    }
    return -1;
}

// Whether the list in view is all cards and drop zones: no blank room where cards were
// left unbuilt, from the top of the view to its bottom.
bool listShownWhole(RenamerInspectorView *inspector)
{
    auto *scroll = inspector->findChild<QScrollArea *>(QStringLiteral("actionList"));
    QWidget *viewport = scroll->viewport();
    // Down to the zone below the last action, or the bottom of the view.
    ActionDropZone *endZone = inspector->dropZones().last();
    const int end = std::min(viewport->height(), endZone->mapTo(viewport, QPoint(0, endZone->QWidget::height())).y()) - 3;
    for (int y = 3; y < end; y += 7) {
        const QPoint at = viewport->mapTo(inspector, QPoint(viewport->width() / 2, y));
        QWidget *top = inspector->childAt(at);
        if (!ActionCard::containing(top) && !qobject_cast<ActionDropZone *>(top)) {
            qWarning("blank room %d px down the view", y);
            return false;
        }
    }
    return true;
}

} // namespace

class TestRenamerInspector : public QObject
{
    Q_OBJECT

private slots:
    void content_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Content>("content");
        QTest::addColumn<int>("zones");
        QTest::addColumn<bool>("addActionEnabled");
        QTest::newRow("no renamer") << "none" << Content::hint << 0 << false;
        QTest::newRow("unknown renamer selected") << "unknown" << Content::hint << 0 << true;
        QTest::newRow("no actions") << "empty" << Content::emptyState << 0 << true;
        QTest::newRow("one action") << "one" << Content::actionList << 2 << true;
        QTest::newRow("three actions") << "three" << Content::actionList << 4 << true;
    }

    // The content follows the selection; the toolbar item follows the selected id alone,
    // and always lists the twelve kinds in the same order.
    void content()
    {
        QFETCH(QString, setup);
        QFETCH(Content, content);
        QFETCH(int, zones);
        QFETCH(bool, addActionEnabled);
        QList<RenameAction> actions;
        if (setup == "one")
            actions = {findAction("a")};
        else if (setup == "three")
            actions = {findAction("a"), findAction("b"), findAction("c")};
        Inspecting s(actions);
        if (setup == "none")
            s.model->selectRenamer(std::nullopt);
        else if (setup == "unknown")
            s.model->selectRenamer(QStringLiteral("no such renamer"));

        QCOMPARE(s.inspector->content(), content);
        QCOMPARE(s.inspector->dropZones().size(), zones);
        QCOMPARE(s.inspector->cards().size(), qMax(0, zones - 1));
        QAction *item = s.inspector->addActionItem();
        QCOMPARE(item->isEnabled(), addActionEnabled);
        QCOMPARE(item->text(), QStringLiteral("Add Action"));
        QCOMPARE(menuTexts(item->menu()), addActionTitles);
        if (content == Content::hint) {
            QVERIFY(s.inspector->findChild<QLabel *>("selectHint")->isVisibleTo(s.inspector.get()));
            QVERIFY(!s.inspector->findChild<QWidget *>("nextRoundHint")->isVisibleTo(s.inspector.get()));
        }
        // With one action, neither move is offered.
        if (setup == "one")
            QVERIFY(!s.card(0)->moveUpAction()->isEnabled() && !s.card(0)->moveDownAction()->isEnabled());

        // Choosing a kind adds it to the selected renamer, or nothing when none is found.
        item->menu()->actions().at(1)->trigger();
        if (setup == "none" || setup == "unknown") {
            QCOMPARE(s.renamer().actions.size(), 0);
        } else {
            QCOMPARE(s.renamer().actions.size(), actions.size() + 1);
            QCOMPARE(s.renamer().actions.last().type, RenameActionType::replace);
            QCOMPARE(s.inspector->content(), Content::actionList);
            QCOMPARE(s.inspector->dropZones().size(), actions.size() + 2);
        }
    }

    // After Keep Files in List the column names the renamer just used, twice; selecting it
    // again shows its actions.
    void nextRoundHint()
    {
        LoadedList list;
        RenamerInspectorView inspector(*list.model, {});
        makeFiles(list.path(), {"a.txt"});
        list.load(list.path());
        list.model->rename();
        list.t.runner->runAll();
        list.model->keepFilesInList();
        list.t.runner->runAll();

        QCOMPARE(inspector.content(), Content::hint);
        QVERIFY(!inspector.findChild<QLabel *>("selectHint")->isVisibleTo(&inspector));
        QCOMPARE(inspector.findChild<QLabel *>("nextRoundTitle")->text(),
                 QStringLiteral("Choose a renamer for the next round"));
        QCOMPARE(inspector.findChild<QLabel *>("nextRoundText")->text(),
                 QStringLiteral("These files were just renamed with \u201Cr\u201D. Pick another renamer in the sidebar, "
                                "or select \u201Cr\u201D again to apply it once more."));
        list.model->selectRenamer(QStringLiteral("r"));
        QCOMPARE(inspector.content(), Content::actionList);
        QCOMPARE(inspector.cards().size(), 1);
    }

    void nextRoundHintReadsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest window") << QSize(ColumnWidths::minimumWindowWidth, ColumnWidths::minimumWindowHeight);
        QTest::newRow("default window") << MainWindow::defaultSize;
    }

    // In the window, at its smallest and its default size, the hint's headline and its
    // explanation get every line their words wrap to.
    void nextRoundHintReadsWhole()
    {
        QFETCH(QSize, size);
        WindowFixture f;
        RenamerViewParts parts = f.parts();
        parts.inspector = RenamerInspectorView::column([](auto &&...) { return false; });
        MainWindow &window = f.open(parts);
        makeFiles(f.list.path(), {"a.txt"});
        f.list.load(f.list.path());
        f.model().rename();
        f.list.t.runner->runAll();
        f.model().keepFilesInList();
        f.list.t.runner->runAll();
        window.resize(size);
        QApplication::processEvents();
        auto *inspector = window.findChild<RenamerInspectorView *>();
        QCOMPARE(inspector->content(), Content::hint);
        for (const char *name : {"nextRoundTitle", "nextRoundText"}) {
            auto *label = inspector->findChild<QLabel *>(name);
            const QRect box = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 10000),
                                                                   Qt::TextWordWrap | Qt::AlignHCenter, label->text());
            QVERIFY2(needed.height() <= box.height(), qPrintable(QStringLiteral("%1: %2 wide, needs %3 of %4 high")
                                                                     .arg(name).arg(box.width()).arg(needed.height())
                                                                     .arg(box.height())));
            const QRect shown(label->mapTo(inspector, QPoint()), label->size());
            QVERIFY(inspector->rect().contains(shown));
            QCOMPARE(label->visibleRegion().boundingRect(), label->rect());
        }
        QVERIFY(inspector->findChild<QWidget *>("nextRoundHint")->width() <= 360);
        saveScreenshot(&window, QStringLiteral("next-round-hint-%1x%2").arg(size.width()).arg(size.height()));
    }

    // Each common start adds one action of its kind and shows it at once.
    void commonStarts()
    {
        const QList<RenameActionType> kinds{RenameActionType::replace, RenameActionType::sequence,
                                            RenameActionType::customFormat};
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            Inspecting s(QList<RenameAction>{});
            const QList<QPushButton *> starts = s.inspector->findChildren<QPushButton *>("commonStart");
            QCOMPARE(starts.size(), 3);
            QCOMPARE(starts.at(i)->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
                     RenameActionTypes::title(kinds.at(i)));
            QTest::mouseClick(starts.at(i), Qt::LeftButton);
            QCOMPARE(s.renamer().actions.size(), 1);
            QCOMPARE(s.renamer().actions.first().type, kinds.at(i));
            QCOMPARE(s.inspector->content(), Content::actionList);
            QCOMPARE(s.cards().size(), 1);
        }
        Inspecting s(QList<RenameAction>{});
        auto *add = s.inspector->findChild<QToolButton *>("emptyStateAddAction");
        QCOMPARE(menuTexts(add->menu()), addActionTitles);
    }

    void newCardsFocusNoDeleteButton_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("common start, clicked") << "click";
        QTest::newRow("common start, from the keyboard") << "keys";
        QTest::newRow("a template, the focus on the empty renamer") << "template";
    }
    // After a "Common starts" button or a template has added cards, the focus is on the
    // first control of the first card, never on its delete button, where Space would delete
    // the new action at once when the user has chosen not to be asked.
    void newCardsFocusNoDeleteButton()
    {
        QFETCH(QString, how);
        WindowFixture f;
        f.model().newRenamer(QStringLiteral("Empty"));
        RenamerViewParts parts = f.parts();
        int asked = 0;
        // Deletes without asking, as after "Don't ask again".
        parts.inspector = RenamerInspectorView::column([&asked](auto &&...) {
            ++asked;
            return true;
        });
        parts.templateGallery = [](RenamerView &view) -> QDialog * { return showTemplateGallery(&view, view.model()); };
        MainWindow &window = f.open(parts);
        auto *inspector = window.findChild<RenamerInspectorView *>();
        auto *start = inspector->findChildren<QPushButton *>(QStringLiteral("commonStart")).first();
        qsizetype added = 1;
        if (how == "click") {
            QVERIFY(clickWhereShown(start));
        } else {
            start->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(start->hasFocus());
            if (how == "keys") {
                QTest::keyClick(start, Qt::Key_Space);
            } else {
                f.view().setShowTemplates(true);
                auto *gallery = qobject_cast<TemplateGallery *>(f.view().templateGallerySheet());
                QVERIFY(gallery);
                auto *list = gallery->findChild<QTreeView *>(QStringLiteral("templateList"));
                list->setFocus();
                for (int row = 0; row < 20 && (!gallery->selectedTemplate() ||
                                               gallery->selectedTemplate()->id != u"tidy-downloads");
                     ++row)
                    QTest::keyClick(list, Qt::Key_Down);
                QCOMPARE(gallery->selectedTemplate()->id, QStringLiteral("tidy-downloads"));
                QTest::keyClick(list, Qt::Key_Return);
                QTRY_VERIFY(!f.view().templateGallerySheet());
                added = 4;
                // A bare display has no window manager to give the window back its focus.
                window.activateWindow();
                QTRY_VERIFY(window.isActiveWindow());
            }
        }
        QCOMPARE(f.model().selectedRenamer()->actions.size(), added);
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *focus = QApplication::focusWidget();
        ActionCard *first = inspector->cards().first();
        QVERIFY2(first->editor()->isAncestorOf(focus), qPrintable(focus->objectName()));
        QTest::keyClick(focus, Qt::Key_Space);
        QCOMPARE(f.model().selectedRenamer()->actions.size(), added);
        QCOMPARE(asked, 0);
    }

    // Cards are kept per renamer and action: an edit, an added action or a move reuses
    // them; another renamer (a duplicate too, whose actions have the same ids) gets its own.
    void cardsAreKeptAndReplaced()
    {
        Inspecting s({findAction("a"), findAction("b")});
        const QList<ActionCard *> before = s.cards();
        s.model->addAction(RenameActionType::sequence);
        QCOMPARE(s.cards().mid(0, 2), before);
        s.model->moveAction(s.renamer().actions.at(0).id, 2);
        QCOMPARE(s.cards().mid(0, 2), (QList<ActionCard *>{before.at(1), before.at(0)}));

        QPointer<ActionCard> old(before.at(0));
        s.model->duplicateRenamer(QStringLiteral("r"));
        QCOMPARE(s.cards().size(), 3);
        QVERIFY(!s.cards().contains(old.data()));
        QVERIFY(old);               // not deleted inside the controller's signal
        QVERIFY(old->isHidden());
        settle();
        QVERIFY(!old);
        QCOMPARE(s.cards().at(1)->actionID(), s.renamer().actions.at(1).id);
    }

    // A long renamer stands whole in its scroll bar, though only the cards in and near the
    // view are built: its range is the height of all the cards (each unbuilt one as tall as
    // a card of its kind and date rows), and stays so as cards are built. The thumb dragged
    // to the end shows the last action's card at the bottom, dragged to the middle the
    // middle actions, never blank room; the cards built stay few wherever the list has been.
    void longRenamerStandsWholeInItsScrollBar()
    {
        constexpr int count = 5000;
        Inspecting s(mixedActions(count));
        RenamerInspectorView *inspector = s.inspector.get();
        QVERIFY(QTest::qWaitForWindowExposed(inspector));
        auto *scroll = inspector->findChild<QScrollArea *>(QStringLiteral("actionList"));
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        settle();
        QVERIFY(s.cards().size() >= RenamerInspectorView::cardsPerPage);
        QVERIFY(s.cards().size() < 40);
        QCOMPARE(s.cards().first()->actionID(), s.renamer().actions.first().id);
        QVERIFY(listShownWhole(inspector));

        // Every kind measured on a built card: the range is what all the cards take.
        QHash<int, int> heightOfShape;
        const auto shape = [](const RenameAction &a) {
            return int(a.type) * 2 + (a.format.contains(FormatToken::metadata("Year")) ? 1 : 0);
        };
        const QList<RenameAction> &actions = s.renamer().actions;
        for (ActionCard *card : s.cards())
            heightOfShape.insert(shape(actions.at(placeOf(s, card))), card->height());
        qint64 whole = 2 + 10 + 2;
        for (const RenameAction &action : actions) {
            QVERIFY(heightOfShape.contains(shape(action)));
            whole += heightOfShape.value(shape(action)) + 10;
        }
        const int range = bar->maximum();
        QCOMPARE(qint64(range) + bar->pageStep(), whole);

        dragThumb(bar, 1.0, 10, [] { QApplication::processEvents(); });
        settle();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum(), range);
        QWidget *viewport = scroll->viewport();
        const QPoint nearBottom = viewport->mapTo(inspector, QPoint(viewport->width() / 2, viewport->height() - 20));
        ActionCard *last = ActionCard::containing(inspector->childAt(nearBottom));
        QVERIFY(last);
        QCOMPARE(last->actionID(), actions.last().id);
        QVERIFY(listShownWhole(inspector));
        saveScreenshot(inspector, QStringLiteral("inspector-long-renamer-end"));

        dragThumb(bar, 0.5, 10, [] { QApplication::processEvents(); });
        settle();
        QCOMPARE(bar->maximum(), range);
        const QPoint nearTop = viewport->mapTo(inspector, QPoint(viewport->width() / 2, 30));
        ActionCard *middle = ActionCard::containing(inspector->childAt(nearTop));
        QVERIFY(middle);
        const qsizetype at = placeOf(s, middle);
        QVERIFY2(at > count / 2 - 100 && at < count / 2 + 100, qPrintable(QString::number(at)));
        QVERIFY(listShownWhole(inspector));

        // Back to the top by the wheel: the first cards again, and no more cards than the
        // list keeps.
        bar->setValue(bar->minimum() + 3 * bar->pageStep());
        for (int turn = 0; turn < 10 && bar->value() > 0; ++turn)
            turnWheel(viewport, viewport->rect().center(), 5);
        QTRY_COMPARE(bar->value(), 0);
        settle();
        QCOMPARE(s.cards().first()->actionID(), actions.first().id);
        QVERIFY(listShownWhole(inspector));
        QVERIFY2(s.cards().size() <= RenamerInspectorView::keptCards + 20, qPrintable(QString::number(s.cards().size())));
        QCOMPARE(bar->maximum(), range);
    }

    void addedActionGetsItsCard_data()
    {
        QTest::addColumn<int>("actions");
        QTest::newRow("all cards built") << 3;
        QTest::newRow("a few actions without cards") << RenamerInspectorView::cardsPerPage + 5;
        QTest::newRow("many actions without cards") << 5000;
    }
    // An action added at the end gets its card, scrolled into view however long the
    // renamer, and the cards that were in view stay.
    void addedActionGetsItsCard()
    {
        QFETCH(int, actions);
        Inspecting s(mixedActions(actions));
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        settle();
        const QPointer<ActionCard> first = s.card(0);
        s.model->addAction(RenameActionType::sequence);
        settle();
        ActionCard *added = nullptr;
        for (ActionCard *card : s.cards()) {
            if (card->actionID() == s.renamer().actions.last().id)
                added = card;
        }
        QVERIFY(added);
        const QPoint centre = added->mapTo(s.inspector.get(), added->rect().center());
        QCOMPARE(ActionCard::containing(s.inspector->childAt(centre)), added);
        QVERIFY(listShownWhole(s.inspector.get()));
        QVERIFY(first);
        if (actions <= RenamerInspectorView::cardsPerPage)
            QCOMPARE(s.cards().size(), actions + 1);
    }

    void moveUpDown_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("order");
        QTest::newRow("first down") << 0 << false << true << "bac";
        QTest::newRow("middle down") << 1 << false << true << "acb";
        QTest::newRow("last up") << 2 << true << true << "acb";
        QTest::newRow("middle up") << 1 << true << true << "bac";
        QTest::newRow("first up") << 0 << true << false << "abc";
        QTest::newRow("last down") << 2 << false << false << "abc";
    }

    void moveUpDown()
    {
        QFETCH(int, card);
        QFETCH(bool, up);
        QFETCH(bool, enabled);
        QFETCH(QString, order);
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        const QList<ActionCard *> before = s.cards();
        QAction *move = up ? s.card(card)->moveUpAction() : s.card(card)->moveDownAction();
        QCOMPARE(move->isEnabled(), enabled);
        QVERIFY(s.card(card)->header()->contextMenu()->actions().contains(move));
        move->trigger();
        QCOMPARE(s.order(), order);
        // The same cards, in the new order.
        QString shown;
        for (ActionCard *c : s.cards()) {
            QVERIFY(before.contains(c));
            shown += s.model->actionBinding("r", c->actionID()).get().find.value_or(QString());
        }
        QCOMPARE(shown, order);
        QCOMPARE(s.cards().first()->moveUpAction()->isEnabled(), false);
        QCOMPARE(s.cards().last()->moveDownAction()->isEnabled(), false);
        QCOMPARE(s.cards().at(1)->moveUpAction()->isEnabled(), true);
    }

    // Move Up and Move Down also answer their keys from any control of the card.
    void moveFromTheKeyboard()
    {
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        QVERIFY(QTest::qWaitForWindowActive(s.inspector.get()));
        QWidget *field = controlNamed<QLineEdit>(s.card(0), "Find");
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(s.order(), QStringLiteral("bac"));
        QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(s.order(), QStringLiteral("bca"));
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(s.order(), QStringLiteral("bac"));
    }

    // The drag carries the id alone, in upper case, under the private type.
    void dragPayload()
    {
        const QUuid id = QUuid::createUuid();
        std::unique_ptr<QMimeData> data(ActionDrag::mimeData(id));
        QCOMPARE(data->formats(), QStringList{"application/x-quorvantile.action"});
        QCOMPARE(data->data(ActionDrag::mimeType()), id.toString(QUuid::WithoutBraces).toUpper().toUtf8());
        QCOMPARE(ActionDrag::actionID(data.get()), id);
    }

    void deleteAction_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("selectOtherDuringAlert");
        QTest::addColumn<QString>("order");
        QTest::newRow("delete") << true << false << "ac";
        QTest::newRow("cancel") << false << false << "abc";
        QTest::newRow("renamer changed while asking") << true << true << "abc";
    }

    // The trash button asks with the action's texts and key in the standard store, and
    // removes the action only on yes and only from the renamer it was asked for. The card
    // outlives its own click (checked under the address sanitizer).
    void deleteAction()
    {
        QFETCH(bool, answer);
        QFETCH(bool, selectOtherDuringAlert);
        QFETCH(QString, order);
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        s.answer = answer;
        if (selectOtherDuringAlert)
            s.duringAlert = [&s] { s.model->duplicateRenamer(QStringLiteral("r")); };
        QPointer<ActionCard> card = s.card(1);
        QTest::mouseClick(card->header()->deleteButton(), Qt::LeftButton);

        QCOMPARE(s.confirmations.size(), 1);
        const ConfirmationCall call = s.confirmations.first();
        QCOMPARE(call.message, QStringLiteral("Delete action?"));
        QCOMPARE(call.informativeText, QStringLiteral("Are you sure you want to delete this action?"));
        QCOMPARE(call.key, QStringLiteral("SuppressDeleteActionConfirmation"));
        QCOMPARE(call.store, s.t.store);
        QCOMPARE(s.order(), order);
        for (const RenameSequence &renamer : s.model->renamers())
            QCOMPARE(renamer.actions.size(), order.size());
        settle();
        QCOMPARE(card.isNull(), order.size() == 2 || selectOtherDuringAlert);
        if (!selectOtherDuringAlert)
            QCOMPARE(s.cards().size(), order.size());
    }

    // In the window: the item sits on the toolbar as a menu button, every control of the
    // column has a name for screen readers, and the pictures of it when asked for.
    void inTheWindow()
    {
        RenameAction custom = RenameAction::makeAction(RenameActionType::customFormat);
        custom.format = {FormatToken::metadata("Year"), FormatToken::literal("-"), FormatToken::metadata("Month"),
                         FormatToken::literal(" "), FormatToken::metadata("File Name")};
        RenameAction replace = findAction("IMG_");
        replace.replace = QStringLiteral("Photo ");
        WindowFixture f;
        const QString id = f.model().newRenamer(QStringLiteral("Holiday photos"));
        for (RenameActionType type :
             {RenameActionType::customFormat, RenameActionType::replace, RenameActionType::sequence,
              RenameActionType::convertCase})
            f.model().addAction(type);
        const RenameSequence renamer = *f.model().selectedRenamer();
        custom.id = renamer.actions.at(0).id;
        replace.id = renamer.actions.at(1).id;
        f.model().actionBinding(id, custom.id).set(custom);
        f.model().actionBinding(id, replace.id).set(replace);

        RenamerViewParts parts = f.parts();
        parts.inspector = RenamerInspectorView::column([](auto &&...) { return false; });
        MainWindow &window = f.open(parts);
        auto *inspector = window.findChild<RenamerInspectorView *>();
        QVERIFY(inspector);
        QToolBar *toolBar = f.view().toolBar();
        QVERIFY(toolBar->actions().contains(inspector->addActionItem()));
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(inspector->addActionItem()));
        QVERIFY(button);
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QTRY_VERIFY(toolBar->isVisible());

        QCOMPARE(inspector->cards().size(), 4);
        QCOMPARE(unnamedControls(inspector).join(u' '), QString());
        saveScreenshot(&window, QStringLiteral("inspector-cards"));
        inspector->findChild<QScrollArea *>("actionList")->ensureWidgetVisible(inspector->cards().last());
        saveScreenshot(&window, QStringLiteral("inspector-cards-lower"));

        std::unique_ptr<QMimeData> data(ActionDrag::mimeData(inspector->cards().at(0)->actionID()));
        inspector->dragEntered(2, data.get(), inspector->cards().at(0)->header());
        saveScreenshot(&window, QStringLiteral("inspector-zone-2"));
        inspector->dragLeft(2);

        f.model().newRenamer(QStringLiteral("Empty"));
        QCOMPARE(inspector->content(), Content::emptyState);
        QCOMPARE(unnamedControls(inspector).join(u' '), QString());
        saveScreenshot(&window, QStringLiteral("inspector-empty"));

        f.model().selectRenamer(std::nullopt);
        QVERIFY(!button->isEnabled());
        saveScreenshot(&window, QStringLiteral("inspector-no-renamer"));
    }

    // Both Add Action buttons, on the toolbar and in an empty renamer, read as menu buttons:
    // the arrow beside the text, and no frame left once their menu has closed with the
    // pointer elsewhere.
    void addActionButtonsReadAsMenuButtons()
    {
        WindowFixture f;
        f.model().newRenamer(QStringLiteral("Empty"));
        RenamerViewParts parts = f.parts();
        parts.inspector = RenamerInspectorView::column([](auto &&...) { return false; });
        MainWindow &window = f.open(parts);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *inspector = window.findChild<RenamerInspectorView *>();
        QCOMPARE(inspector->content(), Content::emptyState);
        auto *onToolBar =
            qobject_cast<QAbstractButton *>(f.view().toolBar()->widgetForAction(inspector->addActionItem()));
        auto *inEmptyList = inspector->findChild<QAbstractButton *>("emptyStateAddAction");
        QVERIFY(onToolBar && inEmptyList);

        const QPoint away = window.mapToGlobal(QPoint(window.width() / 2, window.height() - 5));
        for (QAbstractButton *button : {onToolBar, inEmptyList}) {
            QCursor::setPos(away);
            QTest::mouseMove(window.windowHandle(), window.mapFromGlobal(away));
            const QImage resting = button->grab().toImage();
            const QString arrow = MenuButtonLook::arrowBesideText(resting);
            QVERIFY2(arrow.isEmpty(), qPrintable(button->objectName() + QStringLiteral(": ") + arrow));
            QMenu *menu = button == onToolBar ? inspector->addActionItem()->menu()
                                              : qobject_cast<QToolButton *>(button)->menu();
            QVERIFY(menu);
            const QImage closed = MenuButtonLook::afterMenuClosedAway(button, menu, away);
            saveScreenshot(button->parentWidget(), QStringLiteral("add-action-closed-") + button->objectName());
            QCOMPARE(closed, resting);
        }
    }
};

QTEST_MAIN(TestRenamerInspector)
#include "tst_renamerinspector.moc"
