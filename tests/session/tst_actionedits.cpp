/*
 * Checks what edits to a renamer's actions do to the action list, the stored preferences and the
 * preview generation. Each test builds its own Editing, whose view model works on an in-memory
 * store and a clock that moves only when advanced, so delays can be checked to the millisecond.
 * Moves, adds and removals must be stored at once, while edits through a binding wait for the
 * clock or for a change of selection. What was stored is read back through LegacyStore, apart from
 * the model.
 */
#include "ControllerFixtures.h"
#include "support/SessionTestEnvironment.h"

#include "model/RenameAction.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Renamer "r" with actions a, b, c (found by their `find` text) and an empty renamer "s".
struct Editing
{
    SessionTestEnvironment t;
    std::unique_ptr<RenamePreviewViewModel> model;

    Editing()
    {
        // Nothing selects "r" explicitly: the tests count on the first renamer being selected from
        // the start.
        model = std::make_unique<RenamePreviewViewModel>(
            QList<RenameSequence>{{"r", "r", {findAndReplace("a"), findAndReplace("b"), findAndReplace("c")}},
                                  {"s", "s", {}}},
            t.store, t.env());
    }
    const RenameSequence &r() const { return model->renamers().first(); }
    QUuid id(const QString &find) const
    {
        for (const RenameAction &a : r().actions) {
            if (a.find == find)
                return a.id;
        }
        return {};
    }
    // An action without find text adds nothing here: once addAndRemove has added a prefix action
    // and removed b, three actions are left but the text is "ac".
    QString order() const
    {
        QString text;
        for (const RenameAction &a : r().actions)
            text += a.find.value_or(QString());
        return text;
    }
    bool written() const { return t.store->contains(storedRenamersKey); }
    // Removing the key makes written() report only what is saved from here on.
    void forgetWrites() const { t.store->remove(storedRenamersKey); }
};

} // namespace

class TestActionEdits : public QObject
{
    Q_OBJECT

private slots:
    // offset is a gap in the list as it was before the move. For a, b, c, offset 2 lies between b
    // and c, so moving a there gives b, a, c, and both gaps beside b, 1 and 2, leave b in place.
    void moveAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a to 2") << "a" << qsizetype(2) << "bac";
        QTest::newRow("a to end") << "a" << qsizetype(3) << "bca";
        QTest::newRow("c to start") << "c" << qsizetype(0) << "cab";
        QTest::newRow("b up") << "b" << qsizetype(0) << "bac";
        QTest::newRow("b down") << "b" << qsizetype(3) << "acb";
        QTest::newRow("b onto itself") << "b" << qsizetype(1) << "abc";
        QTest::newRow("b just past itself") << "b" << qsizetype(2) << "abc";
        QTest::newRow("negative is start") << "c" << qsizetype(-5) << "cab";
        QTest::newRow("past the end is end") << "a" << qsizetype(99) << "bca";
        QTest::newRow("unknown id") << "zz" << qsizetype(0) << "abc";
    }

    // Every move saves and recomputes, also one that changes nothing.
    void moveAction()
    {
        QFETCH(QString, action);
        QFETCH(qsizetype, offset);
        QFETCH(QString, expected);
        Editing e;
        const int generation = e.model->previewGeneration();
        // A fresh id is needed for "zz" because e.id() would return the null id, which is another
        // case.
        e.model->moveAction(action == "zz" ? QUuid::createUuid() : e.id(action), offset);
        QCOMPARE(e.order(), expected);
        QVERIFY(e.written());
        QCOMPARE(e.model->previewGeneration(), generation + 1);
        QCOMPARE(LegacyStore::loadRenamers(*e.t.store).first().actions, e.r().actions);
    }

    void addAndRemove()
    {
        Editing e;
        e.model->addAction(RenameActionType::addPrefix);
        QCOMPARE(e.r().actions.size(), 4);
        QCOMPARE(e.r().actions.last().type, RenameActionType::addPrefix);
        QCOMPARE(LegacyStore::loadRenamers(*e.t.store).first().actions.size(), 4);

        e.forgetWrites();
        const int generation = e.model->previewGeneration();
        // An unknown id removes nothing, yet it saves and recomputes like a real removal.
        e.model->removeAction(QUuid::createUuid());
        QVERIFY(e.written());
        QCOMPARE(e.model->previewGeneration(), generation + 1);
        e.model->removeAction(e.id("b"));
        QCOMPARE(e.order(), QStringLiteral("ac"));

        // Nothing selected: nothing changes and nothing is saved.
        e.model->selectRenamer(std::nullopt);
        // Cleared after the deselection, so that only the three calls below could bring the key
        // back.
        e.forgetWrites();
        e.model->addAction(RenameActionType::replace);
        e.model->removeAction(e.id("a"));
        e.model->moveAction(e.id("a"), 2);
        QVERIFY(!e.written());
        QCOMPARE(e.order(), QStringLiteral("ac"));
    }

    // Five keystrokes: one write 1.0 s after the last, one preview 0.25 s after the last.
    void typingIsDebounced()
    {
        Editing e;
        auto binding = e.model->actionBinding("r", e.id("a"));
        const int generation = e.model->previewGeneration();
        // Keystrokes fall at 0, 200, 400, 600 and 800 ms, and the loop ends at 1000 ms. Each gap
        // is shorter than 250 ms, so every keystroke restarts the preview delay before it runs
        // out. The preview is then due at 1050 ms and the save at 1800 ms.
        for (const QString text : {"x", "xy", "xyz", "xyzw", "xyzwv"}) {
            RenameAction value = binding.get();
            value.replace = text;
            binding.set(value);
            e.t.clock->advance(200ms);
        }
        QCOMPARE(e.model->previewGeneration(), generation);
        e.t.clock->advance(50ms);
        QCOMPARE(e.model->previewGeneration(), generation + 1);
        QVERIFY(!e.written());
        e.t.clock->advance(749ms);
        QVERIFY(!e.written());
        e.t.clock->advance(1ms);
        QVERIFY(e.written());
        QCOMPARE(LegacyStore::loadRenamers(*e.t.store).first().actions.first().replace, std::optional<QString>("xyzwv"));
        // No timer from an earlier keystroke may be left to save or recompute again.
        e.forgetWrites();
        e.t.clock->advance(10s);
        QVERIFY(!e.written());
        QCOMPARE(e.model->previewGeneration(), generation + 1);
    }

    // Equality ignores the id: a value with another id but the same fields is no edit.
    void unchangedValueSchedulesNothing()
    {
        Editing e;
        auto binding = e.model->actionBinding("r", e.id("a"));
        RenameAction same = binding.get();
        same.id = QUuid::createUuid();
        binding.set(same);
        QVERIFY(!e.model->isPersistPending());
        QCOMPARE(e.t.clock->pendingCount(), 0);
        QCOMPARE(e.r().actions.first().id, e.id("a"));
    }

    // A pending edit is written before another renamer is selected; a late write from the
    // card of the renamer just left is dropped.
    void editsFollowTheSelection()
    {
        Editing e;
        auto binding = e.model->actionBinding("r", e.id("a"));
        RenameAction value = binding.get();
        value.replace = QStringLiteral("new");
        binding.set(value);
        // The clock stands still here, so the save comes from the selection, not from the delay.
        e.model->selectRenamer("s");
        QVERIFY(e.written());
        QVERIFY(!e.model->isPersistPending());
        QCOMPARE(LegacyStore::loadRenamers(*e.t.store).first().actions.first().replace, std::optional<QString>("new"));

        value.replace = QStringLiteral("late");
        binding.set(value);
        QCOMPARE(e.r().actions.first().replace, std::optional<QString>("new"));
        QVERIFY(!e.model->isPersistPending());
    }

    void bindingOfADeletedAction()
    {
        Editing e;
        const QUuid b = e.id("b");
        auto binding = e.model->actionBinding("r", b);
        e.model->removeAction(b);
        e.forgetWrites();
        const RenameAction placeholder = binding.get();
        QCOMPARE(placeholder.type, RenameActionType::replace);
        QVERIFY(placeholder.id != b);
        RenameAction value = placeholder;
        // Makes the value differ from what the getter returned, so that the setter cannot skip it
        // as unchanged; if it were inserted, order() would show "zzz".
        value.find = QStringLiteral("zzz");
        binding.set(value);
        QCOMPARE(e.order(), QStringLiteral("ac"));
        QVERIFY(!e.model->isPersistPending());

        // Gone controller: the getter still answers, the setter does nothing.
        e.model.reset();
        QCOMPARE(binding.get().type, RenameActionType::replace);
        binding.set(value);
    }
};

QTEST_GUILESS_MAIN(TestActionEdits)
#include "tst_actionedits.moc"
