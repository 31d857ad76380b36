// Dragging action cards with the mouse, as the desktop carries a drag: a press on the
// card's header, moves and a release, with the drop zone under the pointer checked before
// each drop; what a drop moves, what the list refuses, and how a renamer longer than the
// column is crossed in one drag (the list scrolls at its edges and by the wheel).
//
// The mouse goes through the window as the platform delivers it, so that a drag runs its
// own event loop as it does for the user. The offscreen platform ends every drag at once;
// these tests run on the minimal platform, which carries drags within the application.
#define QTEST_QPA_MOUSE_HANDLING
#include "InspectorFixture.h"
#include "editor/ActionCardHeader.h"
#include "editor/ActionDrag.h"
#include "editor/ActionDropZone.h"
#include "support/PointerInput.h"
#include "window/WindowFixture.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// What the hand does while a drag runs: steps played one after another by a timer inside
// the drag's own event loop. A step returns true when it is done, false to be asked again
// on the next tick; `fail` ends the drag with Escape and keeps the first reason.
class DragScript final : public QObject
{
public:
    using Step = std::function<bool(DragScript &)>;

    explicit DragScript(QWidget *window) : m_window(window)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &DragScript::tick);
    }

    DragScript &then(Step step)
    {
        m_steps.append(std::move(step));
        return *this;
    }

    void start()
    {
        m_clock.start();
        m_timer.start();
    }

    void fail(const QString &reason)
    {
        if (m_failure.isEmpty())
            m_failure = reason;
        m_timer.stop();
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::mouseRelease(m_window, Qt::LeftButton);
    }

    bool played() const { return m_next == m_steps.size() && m_failure.isEmpty(); }
    QString failure() const
    {
        return m_failure.isEmpty() && !played() ? QStringLiteral("the drag ended at step %1").arg(m_next) : m_failure;
    }

private:
    void tick()
    {
        if (m_next >= m_steps.size()) {
            m_timer.stop();
            return;
        }
        if (m_clock.elapsed() > 10000) {
            fail(QStringLiteral("step %1 never finished").arg(m_next));
            return;
        }
        if (m_steps[m_next](*this)) {
            ++m_next;
            m_clock.restart();
        }
    }

    QWidget *m_window;
    QList<Step> m_steps;
    qsizetype m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QString m_failure;
};

QScrollArea *listOf(RenamerInspectorView *inspector)
{
    return inspector->findChild<QScrollArea *>("actionList");
}

// The zone where a drop puts an action at place `index`, and the card of the action at
// that place: null while the list has not built them (they are far from the view).
ActionDropZone *zoneOfPlace(RenamerInspectorView *inspector, int index)
{
    for (ActionDropZone *zone : inspector->dropZones()) {
        if (zone->index() == index)
            return zone;
    }
    return nullptr;
}

ActionCard *cardOfPlace(const Inspecting &s, int index)
{
    for (ActionCard *card : s.cards()) {
        if (card->actionID() == s.renamer().actions.at(index).id)
            return card;
    }
    return nullptr;
}

// The middle of zone `index`, in the window.
QPoint zonePoint(RenamerInspectorView *inspector, int index)
{
    ActionDropZone *zone = zoneOfPlace(inspector, index);
    return zone ? zone->mapTo(inspector->window(), zone->rect().center()) : QPoint(-1, -1);
}

bool isInView(RenamerInspectorView *inspector, QWidget *widget)
{
    QWidget *viewport = listOf(inspector)->viewport();
    const QRect inViewport(widget->mapTo(viewport, QPoint()), widget->size());
    return viewport->rect().contains(inViewport);
}

// Steps of the hand.
DragScript::Step moveTo(QWidget *window, std::function<QPoint()> point)
{
    return [window, point](DragScript &) {
        QTest::mouseMove(window, point());
        return true;
    };
}

// Moves onto zone `index` after checking that the zone is what lies there, and that it
// and only it is then highlighted.
DragScript::Step moveOntoZone(RenamerInspectorView *inspector, int index)
{
    return [inspector, index](DragScript &script) {
        QWidget *window = inspector->window();
        const QPoint at = zonePoint(inspector, index);
        if (!zoneOfPlace(inspector, index) || window->childAt(at) != zoneOfPlace(inspector, index)) {
            script.fail(QStringLiteral("zone %1 is not under its own middle").arg(index));
            return false;
        }
        QTest::mouseMove(window, at);
        for (ActionDropZone *zone : inspector->dropZones()) {
            if (zone->isHighlighted() != (zone->index() == index)) {
                script.fail(QStringLiteral("over zone %1, zone %2 is %3highlighted")
                                .arg(index)
                                .arg(zone->index())
                                .arg(zone->isHighlighted() ? "" : "not "));
                return false;
            }
        }
        return true;
    };
}

DragScript::Step release(QWidget *window)
{
    return [window](DragScript &) {
        QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(QCursor::pos()));
        return true;
    };
}

// Drags card `index` by its header while `script` plays; returns when the drag is over.
void dragCard(ActionCard *card, DragScript &script)
{
    ActionCardHeader *header = card->header();
    const QPoint grip(12, header->height() / 2);
    QTest::mousePress(header, Qt::LeftButton, {}, grip);
    script.start();
    // The move that starts the drag comes back once the drag has ended.
    QTest::mouseMove(header, grip + QPoint(0, QApplication::startDragDistance() + 3));
}

// Drags `data` from `source` while `script` plays.
void dragData(QWidget *source, QMimeData *data, DragScript &script)
{
    QTest::mousePress(source, Qt::LeftButton, {}, QPoint(2, 2));
    script.start();
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

QMimeData *payload(const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setData(ActionDrag::mimeType(), bytes);
    return data;
}

// Fifteen Find & Replace actions "a" to "o", in a column much shorter than they are.
QList<RenameAction> longRenamer()
{
    QList<RenameAction> actions;
    for (char c = 'a'; c <= 'o'; ++c)
        actions.append(findAction(QString(QChar(c))));
    return actions;
}

} // namespace

class TestActionDrag : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts"); }

private slots:
    void drop_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("order");
        QTest::newRow("first to the end") << 0 << 3 << "bca";
        QTest::newRow("last to the start") << 2 << 0 << "cab";
        QTest::newRow("first below the second") << 0 << 2 << "bac";
        QTest::newRow("onto the zone above itself") << 1 << 1 << "abc";
        QTest::newRow("onto the zone below itself") << 1 << 2 << "abc";
    }

    // A card dropped on the zone between two cards moves there, the zone's index being
    // the insertion offset; the cards stay the same, and no zone stays highlighted.
    void drop()
    {
        QFETCH(int, card);
        QFETCH(int, zone);
        QFETCH(QString, order);
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        const QList<ActionCard *> before = s.cards();
        DragScript script(s.inspector.get());
        script.then(moveOntoZone(s.inspector.get(), zone)).then(release(s.inspector.get()));
        dragCard(s.card(card), script);
        QVERIFY2(script.played(), qPrintable(script.failure()));
        QCOMPARE(s.inspector->dropIndex(), std::nullopt);
        settle();
        QCOMPARE(s.order(), order);
        QCOMPARE(s.cards().size(), 3);
        for (ActionCard *c : s.cards())
            QVERIFY(before.contains(c));
    }

    // Only the zone under the pointer is highlighted, however fast the pointer crosses
    // them; over a card none is, and a card released there moves nowhere.
    void highlightFollowsThePointer()
    {
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        RenamerInspectorView *inspector = s.inspector.get();
        const auto overCard = [&s, inspector] {
            ActionCard *card = s.card(1);
            return card->mapTo(inspector, QPoint(card->width() / 2, card->height() - 6));
        };
        DragScript script(inspector);
        script.then(moveOntoZone(inspector, 2))
            .then(moveOntoZone(inspector, 0))
            .then(moveOntoZone(inspector, 3))
            .then(moveTo(inspector, overCard))
            .then([inspector](DragScript &script) {
                if (inspector->dropIndex())
                    script.fail(QStringLiteral("zone %1 highlighted over a card").arg(*inspector->dropIndex()));
                return true;
            })
            .then(release(inspector));
        dragCard(s.card(0), script);
        QVERIFY2(script.played(), qPrintable(script.failure()));
        QCOMPARE(inspector->dropIndex(), std::nullopt);
        settle();
        QCOMPARE(s.order(), QStringLiteral("abc"));
    }

    // Held near the list's bottom edge, a drag scrolls the list down to its end, so that
    // a zone far below the first card is reached in the same drag.
    void scrollsAtTheEdge()
    {
        Inspecting s(longRenamer());
        s.inspector->resize(560, 520);
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        RenamerInspectorView *inspector = s.inspector.get();
        QScrollBar *bar = listOf(inspector)->verticalScrollBar();
        QVERIFY(bar->maximum() > 1000);
        QCOMPARE(bar->value(), 0);
        // The last place is far below: not in view, or not even built yet (cards of a long
        // renamer come as the list is scrolled).
        QVERIFY(!zoneOfPlace(inspector, 14) || !isInView(inspector, zoneOfPlace(inspector, 14)));
        QWidget *viewport = listOf(inspector)->viewport();
        const auto nearBottom = [viewport, inspector] {
            return viewport->mapTo(inspector, QPoint(viewport->width() / 2, viewport->height() - 6));
        };
        DragScript script(inspector);
        script.then(moveTo(inspector, nearBottom))
            .then([bar](DragScript &) { return bar->value() == bar->maximum(); })
            .then(moveOntoZone(inspector, 14))
            .then([inspector](DragScript &) {
                saveScreenshot(inspector, QStringLiteral("card-drag-far-zone"));
                return true;
            })
            .then(release(inspector));
        dragCard(s.card(0), script);
        QVERIFY2(script.played(), qPrintable(script.failure()));
        settle();
        QCOMPARE(s.order(), QStringLiteral("bcdefghijklmnao"));
    }

    // The wheel scrolls the list while a card is dragged; the zone under a pointer that
    // stands still follows the list.
    void wheelScrollsDuringADrag()
    {
        Inspecting s(longRenamer());
        s.inspector->resize(560, 520);
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        RenamerInspectorView *inspector = s.inspector.get();
        QScrollArea *list = listOf(inspector);
        QScrollBar *bar = list->verticalScrollBar();
        // Down to the last card, built as the list comes to its end.
        const auto atTheEnd = [bar, inspector, &s] {
            bar->setValue(bar->maximum());
            ActionCard *last = cardOfPlace(s, 14);
            return last && isInView(inspector, last) && bar->value() == bar->maximum();
        };
        QTRY_VERIFY(atTheEnd());
        QVERIFY(!zoneOfPlace(inspector, 1) || !isInView(inspector, zoneOfPlace(inspector, 1)));
        QWidget *viewport = list->viewport();
        const auto middle = [viewport, inspector] {
            return viewport->mapTo(inspector, viewport->rect().center());
        };
        DragScript script(inspector);
        script.then(moveTo(inspector, middle))
            .then([inspector, viewport, bar](DragScript &script) {
                const int from = bar->value();
                turnWheel(viewport, viewport->rect().center(), 2);
                if (bar->value() >= from) {
                    script.fail(QStringLiteral("the wheel did not scroll the list"));
                    return false;
                }
                // The highlight is the zone now under the pointer, or none over a card.
                const QPoint pointer = viewport->mapTo(inspector, viewport->rect().center());
                auto *under = qobject_cast<ActionDropZone *>(inspector->childAt(pointer));
                if (inspector->dropIndex() != (under ? std::optional<int>(under->index()) : std::nullopt)) {
                    script.fail(QStringLiteral("the highlight stayed behind the list"));
                    return false;
                }
                return zoneOfPlace(inspector, 1) && isInView(inspector, zoneOfPlace(inspector, 1));
            })
            .then(moveOntoZone(inspector, 1))
            .then(release(inspector));
        dragCard(cardOfPlace(s, 14), script);
        QVERIFY2(script.played(), qPrintable(script.failure()));
        settle();
        QCOMPARE(s.order(), QStringLiteral("aobcdefghijklmn"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("files") << "files" << false;
        QTest::newRow("no uuid") << "bad uuid" << true;
        QTest::newRow("not utf-8") << "bad utf8" << true;
        QTest::newRow("action of no renamer") << "unknown id" << true;
        QTest::newRow("card of the renamer left") << "duplicate" << false;
    }

    // Dragged within the application, nothing but a card of the renamer shown is taken,
    // and nothing but a valid id of one of its actions moves anything.
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        RenamerInspectorView *inspector = s.inspector.get();
        QPointer<ActionCardHeader> source = s.card(0)->header();
        QMimeData *data = nullptr;
        if (kind == "files") {
            data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
        } else if (kind == "bad uuid") {
            data = payload("not a uuid");
        } else if (kind == "bad utf8") {
            data = payload(QByteArray("\xff\xfe\x80", 3));
        } else if (kind == "unknown id") {
            data = ActionDrag::mimeData(QUuid::createUuid());
        }
        QString shownID = s.model->selectedRenamerID().value();
        int generation = s.model->previewGeneration();
        bool highlighted = false;
        DragScript script(inspector);
        if (kind == "duplicate") {
            // The renamer is copied while one of its cards is dragged: the copy holds actions
            // with the same ids, and the card of the original, gone from the list, must not
            // move them, nor itself go before its drag has ended.
            script
                .then([&](DragScript &) {
                    s.model->duplicateRenamer(QStringLiteral("r"));
                    shownID = s.model->selectedRenamerID().value();
                    generation = s.model->previewGeneration();
                    return true;
                })
                .then([&source](DragScript &script) {
                    if (!source)
                        script.fail(QStringLiteral("the dragged card went during its drag"));
                    return bool(source);
                });
        }
        script
            .then([inspector, &highlighted](DragScript &script) {
                const QPoint at = zonePoint(inspector, 3);
                if (inspector->childAt(at) != zoneOfPlace(inspector, 3)) {
                    script.fail(QStringLiteral("zone 3 is not under its own middle"));
                    return false;
                }
                QTest::mouseMove(inspector, at);
                highlighted = inspector->dropIndex().has_value();
                return true;
            })
            .then(release(inspector));
        if (kind == "duplicate")
            dragCard(s.card(0), script);
        else
            dragData(source, data, script);
        QVERIFY2(script.played(), qPrintable(script.failure()));
        QCOMPARE(highlighted, taken);
        QCOMPARE(inspector->dropIndex(), std::nullopt);
        settle();
        for (const RenameSequence &renamer : s.model->renamers()) {
            QCOMPARE(renamer.actions.first().find, std::optional<QString>("a"));
            QCOMPARE(renamer.actions.last().find, std::optional<QString>("c"));
        }
        QCOMPARE(s.model->previewGeneration(), generation);
        QCOMPARE(s.model->selectedRenamerID(), shownID);
    }

    // A drag from another program brings no source: the list takes nothing from it.
    void dragFromAnotherProgram()
    {
        Inspecting s({findAction("a"), findAction("b"), findAction("c")});
        QVERIFY(QTest::qWaitForWindowExposed(s.inspector.get()));
        RenamerInspectorView *inspector = s.inspector.get();
        QVERIFY(inspector->childAt(zonePoint(inspector, 3)) == zoneOfPlace(inspector, 3));
        std::unique_ptr<QMimeData> data(ActionDrag::mimeData(s.card(0)->actionID()));
        QWindow *window = inspector->windowHandle();
        const QPoint at = zonePoint(inspector, 3);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QVERIFY(!move.isAccepted());
        QCOMPARE(inspector->dropIndex(), std::nullopt);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        QVERIFY(!drop.isAccepted());
        settle();
        QCOMPARE(s.order(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(TestActionDrag)
#include "tst_actiondrag.moc"
