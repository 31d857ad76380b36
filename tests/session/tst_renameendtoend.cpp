// The whole way of a rename through the controller, on real folders: load, preview,
// rename, keep the files in the list, undo, and an undo that a new file partly blocks.
#include "RenameFixture.h"

class TestRenameEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void renameKeepAndUndo_data()
    {
        QTest::addColumn<QString>("volume");
        // The volume's name is handed to the macro that provides the base folder, so the same
        // steps run on file systems with different rules for names.
        QTest::newRow("default") << "default";
        QTest::newRow("exfat") << "exfat";
    }

    void renameKeepAndUndo()
    {
        QFETCH(QString, volume);
        QV_VOLUME_BASE(volume, base);
        QTemporaryDir dir(base + QStringLiteral("/quorvantile-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        const auto at = [&](const QString &name) { return folder + u'/' + name; };
        makeFilesWithContent(folder, numberedNames(200));
        // This picture of the folder is what both undos must bring back exactly, names and
        // contents.
        const QStringList original = tree(folder);

        SessionTestEnvironment t;
        // The first renamer has no actions and the second adds the prefix, so the files can be
        // listed before the renamer under test is selected.
        RenamePreviewViewModel model(QList<RenameSequence>{{"none", "none", {}}, {"r", "r", {prefixAction("x_")}}},
                                     t.env());
        model.addFiles({QUrl::fromLocalFile(folder)});
        t.runner->runAll();
        model.selectRenamer("r");
        // A swap and a collision among the new names.
        model.renameRowInline("f00001.txt", rowNamed(model, "f00000.txt").id);
        model.renameRowInline("f00000.txt", rowNamed(model, "f00001.txt").id);
        model.renameRowInline("same.txt", rowNamed(model, "f00002.txt").id);
        model.renameRowInline("same.txt", rowNamed(model, "f00003.txt").id);
        t.runner->runAll();
        QVERIFY(!model.isPreviewIncomplete());
        // A typed name replaces the renamer's outcome altogether: no "x_" is put before it.
        QCOMPARE(rowNamed(model, "f00000.txt").newName, QStringLiteral("f00001.txt"));
        QStringList collided{rowNamed(model, "f00002.txt").newName, rowNamed(model, "f00003.txt").newName};
        // Two rows ask for "same.txt" and one gets a number. Which one is left open, so the names
        // are sorted before the comparison.
        collided.sort();
        QCOMPARE(collided, (QStringList{"same 2.txt", "same.txt"}));
        QStringList expected;
        // The expected tree is built from the preview itself: the new name, then the old name as
        // content. The batch must do exactly what the rows promised.
        for (const RenameRow &row : model.rows())
            expected.append(row.newName + u'=' + row.oldName);
        expected.sort();

        model.rename();
        t.runner->runAll();
        QCOMPARE(model.lastResult()->renamed, 200);
        QCOMPARE(model.lastResult()->failed, 0);
        QCOMPARE(tree(folder), expected);

        model.keepFilesInList();
        t.runner->runAll();
        QCOMPARE(model.session().items.size(), 200);
        // The kept items must point at the files under their new names, or the later undo could
        // not follow them back.
        for (const FileItem &item : model.session().items)
            QVERIFY2(QFile::exists(item.path()), qPrintable(item.path()));

        model.undoLastRename();
        t.runner->runAll();
        QCOMPARE(tree(folder), original);
        QVERIFY(!model.canUndo());
        QCOMPARE(model.selectedRenamerID(), QStringLiteral("r"));
        for (const FileItem &item : model.session().items)
            QVERIFY2(QFile::exists(item.path()) && !item.currentName.startsWith("x_"), qPrintable(item.path()));

        // A file created at an old name blocks that one move back; the rest are restored.
        model.rename();
        t.runner->runAll();
        QCOMPARE(model.lastResult()->renamed, 200);
        QVERIFY(writeFile(at("f00005.txt"), "blocker"));
        model.undoLastRename();
        t.runner->runAll();
        QCOMPARE(model.statusMessage(),
                 QStringLiteral("1 file could not be restored. Fix the conflict and choose Retry Undo."));
        // The result comes back into view because of the failed move, now counting undo failures.
        QCOMPARE(model.lastResult()->undoFailures, 1);
        QVERIFY2(model.lastResult()->firstError->contains(QStringLiteral("f00005.txt")),
                 qPrintable(*model.lastResult()->firstError));
        // The blocking file must not be overwritten, and the file that could not go back keeps its
        // new name and its content.
        QCOMPARE(readFile(at("f00005.txt")), QByteArray("blocker"));
        QCOMPARE(readFile(at("x_f00005.txt")), QByteArray("f00005.txt"));
        QCOMPARE(readFile(at("f00006.txt")), QByteArray("f00006.txt"));
        // The entry shrinks to the one move still to be undone, kept in its first direction, old
        // name to new. The next undo thus retries that file alone.
        QCOMPARE(model.undoStack().last(), (FileMoves{{at("f00005.txt"), at("x_f00005.txt")}}));
        // The file left is named for the result screen: where it is, and what it should be called.
        QCOMPARE(model.lastResult()->failures.size(), 1);
        const RenameResultSummary::Failure &left = model.lastResult()->failures.first();
        QCOMPARE(left.name, QStringLiteral("x_f00005.txt"));
        QCOMPARE(left.folder, folder);
        QCOMPARE(left.originalName, QStringLiteral("f00005.txt"));
        QVERIFY(!left.underTemporaryName);
        QCOMPARE(left.reason, *model.lastResult()->firstError);

        QVERIFY(QFile::remove(at("f00005.txt")));
        // The message is cleared by hand, so the check for none at the end shows that the retry
        // set no new one.
        model.setStatusMessage(std::nullopt);
        model.undoLastRename();
        t.runner->runAll();
        QCOMPARE(tree(folder), original);
        QVERIFY(!model.lastResult());
        QVERIFY(model.undoStack().isEmpty());
        QVERIFY(!model.statusMessage());
        QVERIFY(!t.guard->isHeld());
    }
};

QTEST_GUILESS_MAIN(TestRenameEndToEnd)
#include "tst_renameendtoend.moc"
