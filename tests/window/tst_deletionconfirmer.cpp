/*
 * Checks the question asked before a deletion, first by calling DeletionConfirmer::confirm on a
 * bare preferences store, then by deleting a renamer in a real sidebar window with a held key. The
 * call does not return until its alert is closed, so whatever answers or inspects the alert is set
 * up beforehand and runs inside that call. What it sees there is copied into locals and compared
 * once the alert has gone. The two table-driven tests take their rows from the _data function of
 * the same name.
 */
#include "window/sidebar/SidebarFixture.h"
#include "window/DeletionConfirmer.h"
#include "window/HeldKeyFixture.h"
#include "window/sidebar/SidebarMenus.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// Lets a test row carry an optional QVariant. The empty optional stands for a key that is not
// stored, which is a different case from a stored false.
Q_DECLARE_METATYPE(std::optional<QVariant>)

namespace {

// Each name gives the button or key and the state of the box. The cancel and Escape answers tick
// the box too, so they can show that a tick counts only together with Delete. With none, no button
// or key is pressed; it belongs to the rows that expect no alert.
enum class Answer { deleteTicked, deleteUnticked, cancelTicked, escapeTicked, none };

// Where a renamer is deleted from the keyboard: the list's own key, the minus button below
// it, the Delete item of the renamer's context menu.
enum class Origin { list, minusButton, contextMenu };

// Answers the alert the way a person would: ticks the box when asked to, then clicks a
// button or presses Escape.
std::function<void(QMessageBox *)> answering(Answer answer)
{
    // The answer is captured by value because the returned function runs after this call has
    // ended.
    return [answer](QMessageBox *box) {
        const bool tick = answer != Answer::deleteUnticked;
        // The click goes 8 pixels from the left edge, onto the indicator. The default place is the
        // centre of the widget, which can lie beyond the end of the text when the layout stretches
        // the box, and a click there would not tick it.
        if (tick)
            QTest::mouseClick(box->checkBox(), Qt::LeftButton, {}, QPoint(8, box->checkBox()->height() / 2));
        switch (answer) {
        case Answer::deleteTicked:
        case Answer::deleteUnticked: QTest::mouseClick(alertButton(box, QStringLiteral("Delete")), Qt::LeftButton); break;
        case Answer::cancelTicked: QTest::mouseClick(alertButton(box, QStringLiteral("Cancel")), Qt::LeftButton); break;
        case Answer::escapeTicked: QTest::keyClick(box, Qt::Key_Escape); break;
        case Answer::none: break;
        }
    };
}

} // namespace

// This has to stand outside the unnamed namespace, since the macro specialises a template that is
// declared at the outer level.
Q_DECLARE_METATYPE(Origin)

class TestDeletionConfirmer : public QObject
{
    Q_OBJECT

private slots:
    // What is stored decides whether the alert comes; the answer decides the result and
    // whether anything is stored.
    void answerAndStoredFlag_data()
    {
        // A row holds what is in the store before the call, the answer to play, whether the alert
        // should come, what confirm should return and what the store should hold afterwards.
        QTest::addColumn<std::optional<QVariant>>("stored");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("result");
        QTest::addColumn<std::optional<QVariant>>("storedAfter");

        const std::optional<QVariant> absent;
        const std::optional<QVariant> yes = QVariant(true);
        // Three stored states that still lead to the question. The text "no" is the telling one:
        // QVariant::toBool turns it into true, so a plain conversion would skip the alert. Three
        // states with four answers each make twelve rows, and the two below bring the total to
        // fourteen.
        const QList<QPair<const char *, std::optional<QVariant>>> asking = {
            {"absent", absent}, {"false", QVariant(false)}, {"text no", QVariant(QStringLiteral("no"))}};
        for (const auto &[name, stored] : asking) {
            // Only this answer changes the store, to true. In the other three the last value is
            // the stored one again, so "text no, Cancel ticked" must still hold the text "no" and
            // not a false.
            QTest::addRow("%s, Delete ticked", name) << stored << Answer::deleteTicked << true << true << yes;
            QTest::addRow("%s, Delete unticked", name) << stored << Answer::deleteUnticked << true << true << stored;
            QTest::addRow("%s, Cancel ticked", name) << stored << Answer::cancelTicked << true << false << stored;
            QTest::addRow("%s, Escape ticked", name) << stored << Answer::escapeTicked << true << false << stored;
        }
        // With a yes already stored there is no alert and the deletion is allowed at once.
        QTest::addRow("true") << yes << Answer::none << false << true << yes;
        const std::optional<QVariant> textYes = QVariant(QStringLiteral("yes"));
        // A yes stored as text counts as well, and it must stay text rather than be rewritten as a
        // bool.
        QTest::addRow("text yes") << textYes << Answer::none << false << true << textYes;
    }

    void answerAndStoredFlag()
    {
        QFETCH(std::optional<QVariant>, stored);
        QFETCH(Answer, answer);
        QFETCH(bool, asked);
        QFETCH(bool, result);
        QFETCH(std::optional<QVariant>, storedAfter);

        PreferencesStore store;
        const QString key = DeletionConfirmer::deleteRenamerKey;
        // For the "absent" rows the key is left unset, since storing an invalid or false value
        // would test a different case.
        if (stored)
            store.setValue(key, *stored);
        // Must exist before confirm is called, because nothing after that call runs while the
        // alert is open.
        AlertAnswerer answerer(answering(answer));
        QCOMPARE(DeletionConfirmer::confirm(QStringLiteral("Delete “x”?"), QStringLiteral("Gone."), key, store), result);
        QCOMPARE(answerer.shown, asked ? 1 : 0);
        // Presence is compared before the value, so a false written where nothing should be stored
        // is caught too.
        QCOMPARE(store.contains(key), storedAfter.has_value());
        if (storedAfter)
            QCOMPARE(store.value(key), *storedAfter);
    }

    // "Don't ask again" for one kind of deletion leaves the other kind asking.
    void keysAreIndependent()
    {
        PreferencesStore store;
        {
            // The inner block ends this answerer before the next one is made, so the two never
            // wait for the same alert.
            AlertAnswerer answerer(answering(Answer::deleteTicked));
            QVERIFY(DeletionConfirmer::confirm(QStringLiteral("Delete action?"),
                                               QStringLiteral("Are you sure you want to delete this action?"),
                                               DeletionConfirmer::deleteActionKey, store));
        }
        // This answerer would cancel, so the true returned for the action key can only come from
        // the stored answer. The renamer key then does ask, gets Cancel with the box ticked, and
        // stores nothing.
        AlertAnswerer silent(answering(Answer::cancelTicked));
        QVERIFY(DeletionConfirmer::confirm(QString(), QString(), DeletionConfirmer::deleteActionKey, store));
        QCOMPARE(silent.shown, 0);
        QVERIFY(!DeletionConfirmer::confirm(QString(), QString(), DeletionConfirmer::deleteRenamerKey, store));
        QCOMPARE(silent.shown, 1);
        QVERIFY(!store.contains(DeletionConfirmer::deleteRenamerKey));
    }

    void heldKeyDeletesOneRenamer_data()
    {
        // Four origins, three forms of repeat and two settings of the question give 24 rows.
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Repeats>("repeats");
        QTest::addColumn<bool>("asked");
        const QList<std::tuple<const char *, Origin, Qt::Key>> origins = {
            {"Delete in the list", Origin::list, Qt::Key_Delete},
            {"Backspace in the list", Origin::list, Qt::Key_Backspace},
            {"Space on the minus button", Origin::minusButton, Qt::Key_Space},
            {"Return on the menu's Delete", Origin::contextMenu, Qt::Key_Return},
        };
        const QList<QPair<const char *, Repeats>> forms = {
            {"marked", Repeats::marked}, {"unmarked", Repeats::unmarked}, {"mixed", Repeats::mixed}};
        for (const auto &[originName, origin, key] : origins) {
            for (const auto &[formName, form] : forms) {
                for (const bool asked : {true, false}) {
                    QTest::addRow("%s held, repeats %s, %s", originName, formName, asked ? "confirmed" : "not asked")
                        << origin << key << form << asked;
                }
            }
        }
    }

    // A key held where a renamer is deleted deletes that renamer at most. Its repeats,
    // whether Qt marks them or not, answer no "Delete “a”?" (Return on the menu's item
    // would: the alert's default button takes Return as it comes down), and with the
    // question turned off they delete no renamer after it, nor reach anything else. A real
    // press afterwards answers the alert, or reaches the focused control.
    void heldKeyDeletesOneRenamer()
    {
        QFETCH(Origin, origin);
        QFETCH(Qt::Key, key);
        QFETCH(Repeats, repeats);
        QFETCH(bool, asked);
        SidebarFixture f({"a", "b", "c"});
        f.open();
        if (!asked)
            f.t.store->setValue(DeletionConfirmer::deleteRenamerKey, true);

        // The widget that should receive the first press. For the menu origin it may be deleted as
        // soon as the menu closes, so it is not used once the key is being played.
        QWidget *pressedOn = nullptr;
        switch (origin) {
        case Origin::list: pressedOn = f.tree(); break;
        case Origin::minusButton: pressedOn = f.bar()->removeButton(); break;
        case Origin::contextMenu: {
            // The list gets the focus before the menu opens, so that keys have a place in the
            // window to go once the menu has closed.
            f.tree()->setFocus();
            QMenu *menu = SidebarMenus::renamerMenu(f.view(), QStringLiteral("a"), f.tree());
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(f.tree()->mapToGlobal(f.tree()->visualRect(f.rows()->renamerIndex("a")).center()));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // Return triggers the active item of a menu, so Delete is made active by its text. The
            // check after the loop fails if no such item exists, where Return would otherwise
            // delete nothing.
            for (QAction *item : menu->actions()) {
                if (item->text() == u"Delete")
                    menu->setActiveAction(item);
            }
            QVERIFY(menu->activeAction() && menu->activeAction()->text() == u"Delete");
            pressedOn = menu;
            break;
        }
        }
        // An open menu gets the keys as a popup, without being given the focus, so only the other
        // two origins need it.
        if (origin != Origin::contextMenu) {
            pressedOn->setFocus();
            QTRY_VERIFY(pressedOn->hasFocus());
        }
        QCOMPARE(keyboardTarget(), pressedOn);

        // Watches for the key at other widgets while it is held; the widget it was pressed on is
        // left out because it is meant to get it.
        KeyArrivals arrivals(key, everyWidgetBut(pressedOn));
        const QList<KeyStroke> strokes = heldKey(repeats);
        // The alert is answered by a key pressed while it is up, Return where the held key
        // answers no alert.
        const Qt::Key answer = key == Qt::Key_Delete || key == Qt::Key_Backspace ? Qt::Key_Return : key;
        QString alert;
        QStringList afterHold;
        QStringList arrivalsDuringHold;
        // Declared out here so that it outlives the callback, but made only after the hold, so
        // that it records the later press and none of the held strokes.
        std::unique_ptr<KeyArrivals> reached;
        QPointer<QWidget> focusAfterHold;
        // Runs when the hold is over and before the real press, with the alert still up in the
        // asked rows. The state is copied now because that press will change it.
        KeyPlayer hold(key, strokes, [&] {
            // With no modal widget the cast gives null and the alert text stays empty, which is
            // what the rows without a question expect.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            alert = box && box->isVisible() ? box->text() : QString();
            afterHold = f.describe();
            arrivalsDuringHold = arrivals.arrivals;
            focusAfterHold = keyboardTarget();
            if (!asked)
                reached = std::make_unique<KeyArrivals>(key, QList<QWidget *>{focusAfterHold.data()});
            pressKeyAfter(asked ? answer : key, strokes.last().at);
        });
        // Waits for both the played strokes and the closing of the alert, since either may finish
        // last.
        QTRY_VERIFY_WITH_TIMEOUT(hold.done && !QApplication::activeModalWidget(), 10000);

        QCOMPARE(arrivalsDuringHold, QStringList());
        if (asked) {
            QCOMPARE(alert, QStringLiteral("Delete “a”?"));
            // While the alert was up all three renamers were still there; only the real press
            // removes "a".
            QCOMPARE(afterHold, (QStringList{"a", "b", "c"}));
            QTRY_COMPARE(f.describe(), (QStringList{"b", "c"}));
        } else {
            QCOMPARE(alert, QString());
            QCOMPARE(afterHold, (QStringList{"b", "c"}));
            QVERIFY(focusAfterHold);
            // Exactly one press arrives, at the control that had the focus when the hold ended.
            QCOMPARE(reached->pressedOn, QList<QObject *>{focusAfterHold.data()});
        }
    }

    // The alert itself: a warning over the window, the texts as typed (markup shown as
    // text), the box unticked, Delete first and the default, Cancel on Escape.
    void alertShowsTheTextsAsPlainText()
    {
        SidebarFixture f({"<b>x</b> & y"});
        MainWindow &window = f.open();
        // Looked at inside the alert's loop, checked once it is closed.
        QWidget *owner = nullptr;
        // These start with values that the checks below reject, such as a ticked box and no
        // buttons, so a part of the alert that is not found cannot pass unnoticed.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<Qt::TextFormat> formats;
        QString boxTitle, defaultButton, escapeButton;
        bool ticked = true;
        int buttons = 0;
        AlertAnswerer answerer([&](QMessageBox *box) {
            owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            icon = box->icon();
            formats.append(box->textFormat());
            // Qt gives its label for the informative text this object name. If it is not found,
            // the list holds one format instead of two and the comparison fails.
            if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                formats.append(informative->textFormat());
            if (box->checkBox()) {
                boxTitle = box->checkBox()->text();
                ticked = box->checkBox()->isChecked();
            }
            buttons = int(box->buttons().size());
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
            saveScreenshot(&window, QStringLiteral("sidebar-delete-alert"));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // Returns only after the Escape pressed in the callback has closed the alert, so the
        // locals are filled from here on.
        f.view().confirmDeleteRenamer(QStringLiteral("<b>x</b> & y"));
        QCOMPARE(answerer.shown, 1);
        QCOMPARE(owner, &window);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
        QCOMPARE(boxTitle, QStringLiteral("Don't ask again"));
        QVERIFY(!ticked);
        QCOMPARE(buttons, 2);
        QCOMPARE(defaultButton, QStringLiteral("Delete"));
        QCOMPARE(escapeButton, QStringLiteral("Cancel"));
        QCOMPARE(answerer.text, QStringLiteral("Delete “<b>x</b> & y”?"));
        QCOMPARE(answerer.informativeText, QStringLiteral("The renamer and its actions will be removed."));
        QCOMPARE(f.model->renamers().size(), 1);
    }
};

QTEST_MAIN(TestDeletionConfirmer)
#include "tst_deletionconfirmer.moc"
