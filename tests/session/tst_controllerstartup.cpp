/*
 * Starts a RenamePreviewViewModel from differently prepared stores and checks which renamers,
 * layout, selection and scan options it comes up with, and what it writes back. Stored values go
 * into the environment's store before the controller is built, because construction is when they
 * are read; a second controller on the same store plays the next start. How a controller is
 * constructed decides where it saves: with std::nullopt it loads from the store passed in, with an
 * environment alone it uses that environment's store, and with a list of renamers and an
 * environment it has no store.
 */
#include "ControllerFixtures.h"
#include "model/AINaming.h"
#include "support/FakeAIServices.h"
#include "support/OddEntry.h"
#include "support/SessionTestEnvironment.h"
#include "support/TestVolume.h"

#include <QTemporaryDir>
#include <QTest>

class TestControllerStartup : public QObject
{
    Q_OBJECT

private slots:
    // A first run seeds the default renamers into the standard store, lists them all at
    // the top level and selects the first; a second start reads them back unchanged.
    void firstRunSeedsDefaults()
    {
        SessionTestEnvironment t;
        // Set to false before the controller exists, so that the true read further down can only
        // come from its construction.
        LegacyStore::setDidSeedDefaults(false);
        RenamePreviewViewModel model(std::nullopt, t.store, t.env());
        QStringList names;
        for (const RenameSequence &renamer : model.renamers())
            names.append(renamer.name);
        QCOMPARE(names, (QStringList{"Date and Name", "Numbered", "Tidy Names", "Music Tracks", "Photo Size"}));
        for (const RenameSequence &renamer : model.renamers())
            QVERIFY(!renamer.uuid.isEmpty() && !renamer.actions.isEmpty());
        // The expected layout is built by reconciling an empty one, which puts each renamer at the
        // top level in list order. The size check after it gives a figure that does not depend on
        // that function.
        QCOMPARE(model.layout(), LegacyStore::reconcileLayout({}, model.renamers()));
        QCOMPARE(model.layout().size(), 5);
        QCOMPARE(model.selectedRenamerIDText(), model.renamers().first().uuid);
        QVERIFY(LegacyStore::didSeedDefaults());
        // Seeding leaves no save scheduled, so the second controller below finds everything in the
        // store without a flush.
        QVERIFY(!model.isPersistPending());

        RenamePreviewViewModel again(std::nullopt, t.store, t.env());
        QCOMPARE(again.renamers(), model.renamers());
    }

    // A controller made with an environment alone loads from and saves to that
    // environment's store, never the application's own (the user's real preferences).
    void theEnvironmentsStoreIsTheOneSavedTo()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(t.env());
        // Compares pointers: it must be the very same store object, not one with equal content.
        QCOMPARE(model.store(), t.store);
        model.newRenamer(QStringLiteral("Saved here"));
        // Read back with no flush and no clock step in between, so a new renamer has to be saved
        // at once. It is looked for at the end of the list, where new ones are appended.
        QCOMPARE(LegacyStore::loadRenamers(*t.store).last().name, QStringLiteral("Saved here"));
    }

    // Smart Rename joins the defaults of a first run when a model answers during that run,
    // though none answered when they were seeded: once, at the end, saved, not selected.
    // Neither a later start nor a library that was not seeded gets it that way.
    void smartRenameJoinsAFirstRunWhenAModelAnswers()
    {
        SessionTestEnvironment t;
        auto ai = std::make_shared<FakeAIServices>();
        // Has to be false before the controller is built, so that the defaults are seeded while no
        // model answers. The test keeps its own pointer to the fake and can change the answer
        // later.
        ai->available = false;
        SessionEnvironment env = t.env();
        env.ai = ai;
        RenamePreviewViewModel model(std::nullopt, t.store, env);
        QCOMPARE(model.renamers().size(), 5);
        const QString selected = model.selectedRenamerIDText();

        // The flag changes before the notification, so that a listener that asks during the call
        // sees the new value.
        ai->available = true;
        ai->notifyAvailabilityChanged();
        QCOMPARE(model.renamers().size(), 6);
        const RenameSequence &smart = model.renamers().last();
        QCOMPARE(smart.name, QStringLiteral("Smart Rename"));
        QCOMPARE(smart.actions.size(), 1);
        QCOMPARE(smart.actions.first().format, Format{FormatToken::metadata(AINaming::tokenName())});
        QCOMPARE(model.layout().last(), RenamerLayoutNode::renamer(smart.uuid));
        QCOMPARE(model.selectedRenamerIDText(), selected);
        // The store already equals the list here, without a flush: the joined renamer is saved as
        // part of the notification.
        QCOMPARE(LegacyStore::loadRenamers(*t.store), model.renamers());

        // A model that goes away and comes back sends the same news a second time. Were the
        // renamer added on each arrival, the count would now be 7.
        ai->available = false;
        ai->notifyAvailabilityChanged();
        ai->available = true;
        ai->notifyAvailabilityChanged();
        QCOMPARE(model.renamers().size(), 6);

        // The model still answers at this start, so a start that added the renamer by itself would
        // also show 7.
        RenamePreviewViewModel again(std::nullopt, t.store, env);
        QCOMPARE(again.renamers().size(), 6);

        SessionTestEnvironment emptied;
        emptied.store->setValue(LegacyStore::renamersKey, QVariantList{});
        // The same sequence as in the first half, no model at construction and one afterwards.
        // What differs is the stored empty list, so that alone must keep the renamer out.
        ai->available = false;
        SessionEnvironment emptiedEnv = emptied.env();
        emptiedEnv.ai = ai;
        RenamePreviewViewModel chosen(std::nullopt, emptied.store, emptiedEnv);
        ai->available = true;
        ai->notifyAvailabilityChanged();
        QVERIFY(chosen.renamers().isEmpty());
    }

    // A preferences file the store could not read at start was kept aside: the user is told
    // once where it went, and starts with the default renamers.
    void keptAsideFileIsReported_data()
    {
        // The kind selects how the file is made, and anything but "damaged" is handed on to
        // makeOddEntry, so a new row needs a kind that helper knows. The reason must match word
        // for word, as it is placed in the middle of the expected notice.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged") << "damaged" << "The file is not a property list.";
        QTest::newRow("named pipe") << "fifo" << "It is not a regular file.";
    }
    void keptAsideFileIsReported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        // The damaged text begins as a proper XML property list but breaks off after a key, with
        // the dict and plist elements still open.
        if (kind == QLatin1String("damaged"))
            QVERIFY(writeFile(path, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>RenameActionsSeq</key>"));
        else
            QVERIFY(makeOddEntry(path, kind));

        SessionTestEnvironment t;
        // The store is opened only after the bad file is in place, and replaces the environment's
        // store before env() is called, so environment and controller work on the same one.
        t.store = std::make_shared<PreferencesStore>(path);
        // Asked before any controller exists: setting the file aside is the work of the store, and
        // the controller only reports it.
        const QString kept = t.store->keptAsidePath();
        QVERIFY(!kept.isEmpty() && kept != path);
        RenamePreviewViewModel model(std::nullopt, t.store, t.env());
        // The report has its own channel, the preferences notice, and leaves the status message
        // unset.
        QVERIFY(!model.statusMessage());
        QCOMPARE(model.preferencesNotice().value_or(QString()),
                 QStringLiteral("The preferences file could not be read. ") + reason + QStringLiteral(" It was kept as \u201c")
                     + kept + QStringLiteral("\u201d, and Quorvantile started with its default settings and renamers."));
        QCOMPARE(model.renamers().size(), 5);

        // The counter-check: a store that had nothing to set aside gives no notice.
        SessionTestEnvironment fresh;
        RenamePreviewViewModel quiet(std::nullopt, fresh.store, fresh.env());
        QVERIFY(!quiet.preferencesNotice());
    }

    // A stored empty list is the user's choice, not a first run.
    void emptyStoredListIsNotReseeded()
    {
        SessionTestEnvironment t;
        t.store->setValue(LegacyStore::renamersKey, QVariantList{});
        RenamePreviewViewModel model(std::nullopt, t.store, t.env());
        QVERIFY(model.renamers().isEmpty());
        // With nothing to select, the optional is empty rather than holding an empty text.
        QVERIFY(!model.selectedRenamerID());
        QVERIFY(model.layout().isEmpty());
    }

    // Unknown identifiers leave the tree, renamers it left out join at the end, and the
    // first renamer in stored order is selected though the sidebar shows it last.
    void storedLayoutIsRepaired()
    {
        SessionTestEnvironment t;
        LegacyStore::saveRenamers(renamersNamed({"A", "B", "C"}), *t.store);
        // Traced: "gone" drops out of the folder and "missing" out of the top level, which leaves
        // Folder[C] and B; A is mentioned nowhere and is appended, giving "Folder[C] B A".
        LegacyStore::saveLayout({RenamerLayoutNode::folder("F", "Folder", {"C", "gone"}), RenamerLayoutNode::renamer("B"),
                                 RenamerLayoutNode::renamer("missing")},
                                *t.store);
        RenamePreviewViewModel model(std::nullopt, t.store, t.env());
        QCOMPARE(layoutText(model.layout()), QStringLiteral("Folder[C] B A"));
        QCOMPARE(model.selectedRenamerIDText(), QStringLiteral("A"));
        // The repair is written only with the next save.
        QCOMPARE(LegacyStore::loadLayout(*t.store).size(), 3);
    }

    // Renamers given without a store make a controller that neither reads stored settings nor
    // saves anything.
    void givenRenamersTouchNoStore()
    {
        SessionTestEnvironment t;
        // Both values are the opposite of the defaults, so reading either of them would show in
        // the options compared below.
        t.store->setValue("ScanIncludeSubfolders", false);
        t.store->setValue("ScanIncludeFolders", true);
        const QVariantMap before = t.store->allValues();

        RenamePreviewViewModel model(renamersNamed({"x", "y"}), t.env());
        QVERIFY(!model.store());
        QCOMPARE(layoutText(model.layout()), QStringLiteral("x y"));
        QCOMPARE(model.selectedRenamerIDText(), QStringLiteral("x"));
        QCOMPARE((QList<bool>{model.includeFolders(), model.foldersOnly(), model.includeSubfolders(),
                              model.skipMissingInfo()}),
                 (QList<bool>{false, false, true, false}));

        // Scheduling a save does nothing without a store, which is why none is pending right after
        // it.
        ControllerTestAccess::schedulePersist(model);
        QVERIFY(!model.isPersistPending());
        // Two edits that change the library, then a flush and five seconds on the test clock:
        // neither an immediate save nor a delayed one may reach the environment's store.
        model.newFolder("F");
        model.moveRenamer("y", std::nullopt, 0);
        model.flushPendingPersist();
        t.clock->advance(std::chrono::seconds(5));
        QCOMPARE(t.store->allValues(), before);
        // The guard is held while a save is pending, so a count of 0 shows that none ever was.
        QCOMPARE(t.guard->disableCount(), 0);
    }

    // An empty list passed in is taken as it is; the default renamers are not seeded in its place.
    void emptyLibrary()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{}, t.env());
        QVERIFY(!model.selectedRenamerID());
        QVERIFY(!model.selectedRenamer());
        QVERIFY(model.layout().isEmpty());
    }

    void scanOptions_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QList<bool>>("expected"); // includeFolders, foldersOnly, includeSubfolders, skip
        QTest::newRow("nothing stored") << QVariantMap{} << QList<bool>{false, false, true, false};
        QTest::newRow("all set") << QVariantMap{{"ScanIncludeFolders", true},
                                                {"ScanFoldersOnly", true},
                                                {"ScanIncludeSubfolders", false},
                                                {"SkipFilesMissingInfo", true}}
                                 << QList<bool>{true, true, false, true};
        // A list cannot be read as a yes or no. This option shows it best because its default is
        // true: taking the unreadable value for false would change the result.
        QTest::newRow("subfolders unreadable counts as absent")
            << QVariantMap{{"ScanIncludeSubfolders", QVariantList{}}} << QList<bool>{false, false, true, false};
        // The number 1 reads as true and the text "0" as false. The text is judged by its content:
        // a test for non-empty text would give true, which is also the default.
        QTest::newRow("numbers and text") << QVariantMap{{"ScanIncludeFolders", qint64(1)},
                                                         {"ScanIncludeSubfolders", QStringLiteral("0")}}
                                          << QList<bool>{true, false, false, false};
    }

    void scanOptions()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QList<bool>, expected);
        SessionTestEnvironment t;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            t.store->setValue(it.key(), it.value());
        RenamePreviewViewModel model(std::nullopt, t.store, t.env());
        QCOMPARE((QList<bool>{model.includeFolders(), model.foldersOnly(), model.includeSubfolders(),
                              model.skipMissingInfo()}),
                 expected);
    }

    // With no files on the move the callback runs inside the call itself; neither the runner nor
    // the clock is stepped before the check.
    void whenFilesStopMovingRunsAtOnceWhenIdle()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{}, t.env());
        bool ran = false;
        QVERIFY(!model.isMovingFiles());
        model.whenFilesStopMoving([&] { ran = true; });
        QVERIFY(ran);
    }

    // The setter puts the value in the store directly, without a flush, and raises the preview
    // generation because the option affects the preview. Only the rise is checked, not its size.
    void skipMissingInfoIsSaved()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(std::nullopt, t.store, t.env());
        const int generation = model.previewGeneration();
        model.setSkipMissingInfo(true);
        QCOMPARE(t.store->value("SkipFilesMissingInfo"), QVariant(true));
        QVERIFY(model.previewGeneration() > generation);
    }
};

// Runs the tests with a QCoreApplication and no window system. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestControllerStartup)
#include "tst_controllerstartup.moc"
