/*
 * Takes a loaded list through a rename and its undo, and checks after each step whether the list
 * is locked and that listeners heard of it.
 */
#include "session/LoadedListFixture.h"
#include "window/ListLock.h"

class TestListLock : public QObject
{
    Q_OBJECT

private slots:
    // Locked while a result is shown or files move, undo included; each change of the
    // lock is told.
    void lockFollowsResultsAndMovingFiles()
    {
        LoadedList c;
        makeFiles(c.path(), {"a.txt"});
        c.load(c.path());
        QObject context;
        QList<bool> told;
        onListLockChanged(*c.model, &context, [&told](bool locked) { told.append(locked); });
        QVERIFY(!isListLocked(*c.model));

        // The lock holds from the moment the rename starts, and the shown result keeps it once the
        // jobs are done.
        c.model->rename();
        QVERIFY(isListLocked(*c.model));
        c.t.runner->runAll();
        QVERIFY(c.model->lastResult());
        QVERIFY(isListLocked(*c.model));

        c.model->undoLastRename();
        QVERIFY(c.model->isMovingFiles());
        // An undo moves files without counting as a rename, so a lock based on isRenaming alone
        // would miss it.
        QVERIFY(!c.model->isRenaming());
        QVERIFY(isListLocked(*c.model));
        c.t.runner->runAll();
        QVERIFY(!c.model->lastResult());
        QVERIFY(!isListLocked(*c.model));

        QVERIFY(told.contains(true));
        QCOMPARE(told.last(), false);
    }
};

QTEST_GUILESS_MAIN(TestListLock)
#include "tst_listlock.moc"
