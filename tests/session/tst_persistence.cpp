#include "ControllerFixtures.h"
#include "LoadedListFixture.h"
#include "support/HeldFolderLock.h"
#include "support/ReplacementCounter.h"
#include "support/SessionTestEnvironment.h"
#include "support/SmallVolume.h"
#include "support/TestVolume.h"

#include "model/RenameAction.h"

#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString renamersKey = QStringLiteral("RenameActionsSeq");

struct StoredController
{
    SessionTestEnvironment t;
    std::unique_ptr<RenamePreviewViewModel> model;

    explicit StoredController(const QList<RenameSequence> &renamers)
    {
        // Renamers given directly, saved to a store: what is loaded plays no part here.
        model = std::make_unique<RenamePreviewViewModel>(renamers, t.store, t.env());
    }
    bool written() const { return t.store->contains(renamersKey); }
};

RenameAction replaceAction(const QString &find)
{
    RenameAction action;
    action.type = RenameActionType::replace;
    action.find = find;
    return action;
}

QStringList names(const QList<RenameSequence> &renamers)
{
    QStringList result;
    for (const RenameSequence &renamer : renamers)
        result.append(renamer.name);
    return result;
}

// The names of the renamers in a preferences file.
QStringList namesIn(const QString &path)
{
    PreferencesStore stored(path);
    return names(LegacyStore::loadRenamers(stored));
}

// A preferences file in `dir` that holds one renamer, "Shared" (S), as two windows find it.
QString sharedFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("preferences.plist");
    PreferencesStore start(path);
    LegacyStore::saveRenamers({{"Shared", "S", {findAndReplace("x")}}}, start);
    return path;
}

// One window of the program: a controller that loads from and saves to the preferences
// file at `path`, as the application's does.
struct Window
{
    SessionTestEnvironment t;
    std::unique_ptr<RenamePreviewViewModel> model;

    explicit Window(const QString &path)
    {
        t.store = std::make_shared<PreferencesStore>(path);
        t.store->setIsStandardStore(true);
        model = std::make_unique<RenamePreviewViewModel>(t.env());
    }
    QString idOf(const QString &name) const
    {
        for (const RenameSequence &renamer : model->renamers()) {
            if (renamer.name == name)
                return renamer.uuid;
        }
        return {};
    }
    RenameAction firstAction(const QString &name) const
    {
        for (const RenameSequence &renamer : model->renamers()) {
            if (renamer.name == name)
                return renamer.actions.value(0);
        }
        return {};
    }
    // An action field typed into, as its card sets it: saved once typing pauses.
    void type(const QString &renamerName, const QString &find)
    {
        RenameAction action = firstAction(renamerName);
        action.find = find;
        model->actionBinding(idOf(renamerName), action.id).set(action);
    }
    void saveTyping()
    {
        t.clock->advance(std::chrono::seconds(1));
        t.store->flush();
    }
};

// Changes preferences in the file at `path` as another window does (its own store), or as
// a hand does: the text edited and saved whole, as an editor saves.
void changeOutside(const QString &path, const QString &how, const QVariantMap &values)
{
    if (how == QLatin1String("window")) {
        PreferencesStore other(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            other.setValue(it.key(), it.value());
        other.flush();
        QVERIFY(other.lastSaveSucceeded());
        return;
    }
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    QString added;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        added += QStringLiteral("\n\t<key>%1</key>\n\t<%2/>").arg(it.key(), it.value().toBool() ? "true" : "false");
    const qsizetype at = text.indexOf(QLatin1String("<dict>"));
    QVERIFY(at >= 0);
    text.insert(at + 6, added);
    QSaveFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    QVERIFY(out.commit());
}

// The names of the files and folders in the working list, sorted.
QStringList listedNames(const RenamePreviewViewModel &model)
{
    QStringList result;
    for (const FileItem &item : model.session().items)
        result.append(item.originalName);
    result.sort();
    return result;
}

LegacyStore::PortableRenamer portable(const QString &name, const QString &uuid, const QList<RenameAction> &actions,
                                      std::optional<QString> folder = std::nullopt)
{
    return {RenameSequence{name, uuid, actions}, folder};
}

} // namespace

class TestPersistence : public QObject
{
    Q_OBJECT

private slots:
    // Edits at typing speed give one write, 1.0 s after the last, and the process may not
    // end suddenly from the first edit until that write.
    void debouncedSave()
    {
        StoredController c(renamersNamed({"a"}));
        for (int i = 0; i < 5; ++i) {
            ControllerTestAccess::schedulePersist(*c.model);
            c.t.clock->advance(500ms);
        }
        QVERIFY(!c.written());
        QVERIFY(c.t.guard->isHeld());
        QCOMPARE(c.t.guard->disableCount(), 1);
        c.t.clock->advance(499ms);
        QVERIFY(!c.written());
        c.t.clock->advance(1ms);
        QVERIFY(c.written());
        QVERIFY(!c.model->isPersistPending());
        QCOMPARE(c.t.guard->enableCount(), 1);
        QVERIFY(!c.t.guard->isHeld());
    }

    // A pending edit is written before another renamer is selected, and its timer never
    // writes again.
    void pendingSaveIsWrittenBeforeSelection()
    {
        StoredController c(renamersNamed({"a", "b"}));
        QSignalSpy selection(c.model.get(), &RenamePreviewViewModel::selectedRenamerChanged);
        ControllerTestAccess::schedulePersist(*c.model);
        c.model->selectRenamer("a"); // already selected: nothing is written
        QVERIFY(!c.written());
        c.model->selectRenamer("b");
        QVERIFY(c.written());
        QCOMPARE(selection.count(), 1);
        QCOMPARE(c.model->selectedRenamerIDText(), QStringLiteral("b"));
        c.t.store->remove(renamersKey);
        c.t.clock->advance(5s);
        QVERIFY(!c.written());
        QCOMPARE(c.t.guard->disableCount(), 1);
        QCOMPARE(c.t.guard->enableCount(), 1);
    }

    void flushWritesOnlyWhatIsPending()
    {
        StoredController c(renamersNamed({"a"}));
        c.model->flushPendingPersist();
        QVERIFY(!c.written());
        ControllerTestAccess::schedulePersist(*c.model);
        c.model->flushPendingPersist();
        QVERIFY(c.written());
        QVERIFY(!c.t.guard->isHeld());
    }

    // The last edit is not lost when the controller goes before its save is due, and the
    // guard the pending save held is released.
    void pendingEditIsSavedWhenTheControllerGoes()
    {
        StoredController c({RenameSequence{"a", "a", {replaceAction("x")}}});
        const QUuid id = c.model->renamers()[0].actions[0].id;
        c.model->actionBinding("a", id).set(replaceAction("edited"));
        QVERIFY(!c.written());
        c.model.reset();
        QVERIFY(c.written());
        QCOMPARE(LegacyStore::loadRenamers(*c.t.store)[0].actions[0].find, QStringLiteral("edited"));
        QCOMPARE(c.t.guard->disableCount(), 1);
        QCOMPARE(c.t.guard->enableCount(), 1);
        c.t.clock->advance(5s); // no timer of the gone controller fires
    }

    // An immediate save (here a new folder) also ends a pending one.
    void immediateSaveTakesThePendingOne()
    {
        StoredController c(renamersNamed({"a"}));
        ControllerTestAccess::schedulePersist(*c.model);
        c.model->newFolder("F");
        QVERIFY(c.written());
        QVERIFY(!c.model->isPersistPending());
        QCOMPARE(c.t.guard->enableCount(), 1);
        QCOMPARE(LegacyStore::loadLayout(*c.t.store).size(), 2);
    }

    void exportOrder()
    {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(renamersNamed({"r1", "a", "b", "r2"}), t.env());
        const QString f = model.newFolder("Trips");
        model.moveRenamer("b", f);
        model.moveRenamer("a", f);
        model.moveRenamer("r2", std::nullopt, 0);

        auto describe = [](const QList<LegacyStore::PortableRenamer> &list) {
            QStringList parts;
            for (const auto &p : list)
                parts.append(p.sequence.uuid + (p.folder ? u'@' + *p.folder : QString()));
            return parts.join(u' ');
        };
        QCOMPARE(describe(model.exportRenamers(std::nullopt, true)), QStringLiteral("r2 r1 b@Trips a@Trips"));
        QCOMPARE(describe(model.exportRenamers(std::nullopt, false)), QStringLiteral("r2 r1 b a"));
        QCOMPARE(describe(model.exportRenamers(QSet<QString>{"a", "r1"}, true)), QStringLiteral("r1 a@Trips"));
        QCOMPARE(describe(model.exportRenamers(QSet<QString>{"a"}, false)), QStringLiteral("a"));
        QCOMPARE(describe(model.exportRenamers(QSet<QString>{}, true)), QString());
    }

    // Through a renamers file and back: actions, identities and folders survive, and the
    // receiving library is written to its store with them.
    void exportFileImportsElsewhere()
    {
        StoredController source({RenameSequence{"Photos", "P", {replaceAction("x")}},
                                 RenameSequence{"Docs", "D", {replaceAction("y"), replaceAction("z")}}});
        source.model->moveRenamer("D", source.model->newFolder("Work"));
        const QByteArray file = LegacyStore::renamersPropertyList(source.model->exportRenamers(std::nullopt, true));
        const auto read = LegacyStore::portableRenamersFromPropertyList(file);
        QVERIFY(read);

        StoredController target(renamersNamed({"own"}));
        QCOMPARE(target.model->importRenamers(*read), (RenamePreviewViewModel::RenamerImportResult{2, 0}));
        QCOMPARE(layoutText(target.model->layout()), QStringLiteral("own P Work[D]"));
        QCOMPARE(target.model->selectedRenamerIDText(), QStringLiteral("P"));

        const QList<RenameSequence> stored = LegacyStore::loadRenamers(*target.t.store);
        QCOMPARE(stored, target.model->renamers());
        QCOMPARE(stored.last().actions, (QList<RenameAction>{replaceAction("y"), replaceAction("z")}));
        QCOMPARE(layoutText(LegacyStore::loadLayout(*target.t.store)), QStringLiteral("own P Work[D]"));
        // Importing the same file again finds everything already there.
        QCOMPARE(target.model->importRenamers(*read), (RenamePreviewViewModel::RenamerImportResult{0, 2}));
    }

    void import()
    {
        StoredController c({RenameSequence{"Photos", "P", {replaceAction("x")}},
                            RenameSequence{QString::fromUtf8("Caf\u00e9"), "K", {replaceAction("y")}},
                            RenameSequence{"Imported Renamer", "I", {}}});
        RenamePreviewViewModel &model = *c.model;
        const QString travel = model.newFolder("travel");
        c.t.store->remove(renamersKey);

        const auto result = model.importRenamers({
            portable("Photos", "new-1", {replaceAction("x")}),                       // equal: skipped
            portable(QString::fromUtf8("Cafe\u0301"), "K", {replaceAction("y")}),     // equal once composed
            portable("Photos", "P", {replaceAction("other")}),                       // "Photos 2", used uuid replaced
            portable("  ", "", {}, QStringLiteral("  ")),                            // blank name and folder
            portable("Beach", "B", {}, QStringLiteral(" Travel ")),                  // reuses "travel"
            portable("photos 2", "Q", {}, QStringLiteral("Work")),                   // numbered against the one just added
            portable("Hike", "H", {}, QStringLiteral("Travel")),
        });
        QCOMPARE(result, (RenamePreviewViewModel::RenamerImportResult{5, 2}));

        const QList<RenameSequence> &renamers = model.renamers();
        QCOMPARE(renamers.size(), 8);
        QCOMPARE(renamers[3].name, QStringLiteral("Photos 2"));
        QVERIFY(renamers[3].uuid != QStringLiteral("P") && !renamers[3].uuid.isEmpty());
        QCOMPARE(renamers[3].actions, (QList<RenameAction>{replaceAction("other")}));
        QCOMPARE(renamers[4].name, QStringLiteral("Imported Renamer 2"));
        QCOMPARE(renamers[5].uuid, QStringLiteral("B"));
        QCOMPARE(renamers[6].name, QStringLiteral("photos 2 2"));

        QCOMPARE(model.folderRenamerIDs(travel), (QStringList{"B", "H"}));
        QCOMPARE(model.folderName(travel), QStringLiteral("travel"));
        QCOMPARE(model.sidebarFolders().last().name, QStringLiteral("Work"));
        QCOMPARE(model.folderRenamerIDs(model.sidebarFolders().last().id), QStringList{"Q"});
        QCOMPARE(model.renamerPlacement(renamers[4].uuid)->folderID, std::nullopt);
        QCOMPARE(model.selectedRenamerIDText(), renamers[3].uuid);
        QVERIFY(c.written());
    }

    void importOfKnownRenamersChangesNothing()
    {
        StoredController c({RenameSequence{"Photos", "P", {replaceAction("x")}}, RenameSequence{"B", "B", {}}});
        c.model->selectRenamer("B");
        c.t.store->remove(renamersKey);
        QSignalSpy state(c.model.get(), &RenamePreviewViewModel::stateChanged);
        QCOMPARE(c.model->importRenamers({portable("Photos", "Z", {replaceAction("x")})}),
                 (RenamePreviewViewModel::RenamerImportResult{0, 1}));
        QCOMPARE(c.model->importRenamers({}), (RenamePreviewViewModel::RenamerImportResult{0, 0}));
        QVERIFY(!c.written());
        QCOMPARE(c.model->selectedRenamerIDText(), QStringLiteral("B"));
        QCOMPARE(state.count(), 0);
    }

    // Signals come once per step, after the whole import, not once per renamer.
    void importSignalsOnce()
    {
        StoredController c(renamersNamed({"a"}));
        QSignalSpy renamers(c.model.get(), &RenamePreviewViewModel::renamersChanged);
        QSignalSpy state(c.model.get(), &RenamePreviewViewModel::stateChanged);
        c.model->importRenamers({portable("x", "x", {}), portable("y", "y", {}, QStringLiteral("F"))});
        QCOMPARE(renamers.count(), 1);
        QCOMPARE(state.count(), 1);
    }

    // Text enters the library without U+0000, so what is shown is what the file keeps
    // (the character once cut a stored text short); and one save writes the file once.
    void savedTextsAreWholeAndWrittenOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.plist");
        SessionTestEnvironment t;
        t.store = std::make_shared<PreferencesStore>(path);
        RenamePreviewViewModel model(QList<RenameSequence>{{"a", "A", {replaceAction("x")}}}, t.store, t.env());
        const QString nul(QChar(0));
        RenameAction edited = model.renamers().first().actions.first();
        edited.find = "a" + nul + "b";
        edited.replace = "c" + nul + "d";
        edited.format = {FormatToken::literal("p" + nul + "q")};
        model.setAction("A", edited.id, edited);
        model.renameRenamer("A", "Re" + nul + "named");
        model.newFolder("F" + nul + "older");
        t.store->flush();

        ReplacementCounter replacements(dir.path(), "preferences.plist");
        QVERIFY(replacements.isValid());
        ControllerTestAccess::persistNow(model);
        t.store->flush();
        QCOMPARE(replacements.count(), 1);

        const RenameAction &kept = model.renamers().first().actions.first();
        QCOMPARE(kept.find, QStringLiteral("ab"));
        QCOMPARE(kept.replace, QStringLiteral("cd"));
        QCOMPARE(kept.format, (Format{FormatToken::literal("pq")}));
        QCOMPARE(model.renamers().first().name, QStringLiteral("Renamed"));
        PreferencesStore reopened(path);
        QCOMPARE(LegacyStore::loadRenamers(reopened), model.renamers());
        QCOMPARE(layoutText(LegacyStore::loadLayout(reopened)), QStringLiteral("A Folder[]"));
    }

    // A save that fails (a full disk, a settings folder turned read-only) is told, with the
    // reason, and tried again: with the next change, on request (Try Again) and at quit.
    // Until a save succeeds, quitting hears that the renamers are not saved.
    void failedSaveIsToldAndTriedAgain_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("retry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk, the next change") << "full" << "change" << "No space left on device";
        QTest::newRow("full disk, Try Again") << "full" << "request" << "No space left on device";
        QTest::newRow("full disk, at quit") << "full" << "quit" << "No space left on device";
        QTest::newRow("read-only folder, the next change") << "readOnly" << "change" << "Read-only file system";
    }
    void failedSaveIsToldAndTriedAgain()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, retry);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QV_SMALL_VOLUME(volume, dir.filePath("config"));
        const QString path = volume.filePath("preferences.plist");
        SessionTestEnvironment t;
        t.store = std::make_shared<PreferencesStore>(path);
        RenamePreviewViewModel model(QList<RenameSequence>{{"a", "A", {replaceAction("x")}}}, t.store, t.env());
        QSignalSpy told(&model, &RenamePreviewViewModel::renamersSaveErrorChanged);
        model.newRenamer(QStringLiteral("Kept"));
        t.store->flush();
        QCoreApplication::processEvents();
        QVERIFY(!model.renamersSaveError());
        QCOMPARE(told.size(), 0);

        if (obstacle == QLatin1String("full"))
            QVERIFY(volume.fill());
        else
            QVERIFY(volume.setReadOnly(true));
        model.newRenamer(QString(2000, u'L')); // saved at once, and refused
        QTRY_VERIFY(model.renamersSaveError().has_value());
        QCOMPARE(told.size(), 1);
        QVERIFY2(model.renamersSaveError()->contains(path) && model.renamersSaveError()->contains(reason),
                 qPrintable(*model.renamersSaveError()));
        {
            PreferencesStore saved(path);
            QCOMPARE(LegacyStore::loadRenamers(saved).size(), 2); // as saved before
        }
        // Quitting now says so, with the reason.
        QCOMPARE(model.saveRenamersBeforeQuit(), model.renamersSaveError());

        if (obstacle == QLatin1String("full"))
            QVERIFY(volume.empty());
        else
            QVERIFY(volume.setReadOnly(false));
        if (retry == QLatin1String("change")) {
            model.newFolder(QStringLiteral("F"));
            QTRY_VERIFY(!model.renamersSaveError());
        } else if (retry == QLatin1String("request")) {
            model.retrySavingRenamers();
            QTRY_VERIFY(!model.renamersSaveError());
        } else {
            QCOMPARE(model.saveRenamersBeforeQuit(), std::nullopt);
            QVERIFY(!model.renamersSaveError());
        }
        QCOMPARE(told.size(), 2);
        PreferencesStore saved(path);
        QCOMPARE(LegacyStore::loadRenamers(saved).size(), 3);
    }

    // Two windows on one preferences file (two instances of the program): a save never
    // undoes what the other window made or deleted, and each window shows the other's
    // renamers within seconds.
    void twoWindowsKeepEachOthersRenamers()
    {
        QTemporaryDir dir;
        const QString path = sharedFile(dir);
        Window one(path);
        Window two(path);
        one.model->newRenamer("From One");
        one.t.store->flush();
        two.model->newRenamer("From Two");
        two.t.store->flush();
        const QStringList all{"Shared", "From One", "From Two"};
        QCOMPARE(namesIn(path), all);
        QTRY_COMPARE_WITH_TIMEOUT(names(two.model->renamers()), all, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(names(one.model->renamers()), all, 20000);
        QCOMPARE(layoutText(one.model->layout()), layoutText(two.model->layout()));

        // Deleted in one window, the renamer selected in the other goes there too, and the
        // other's next save does not bring it back.
        two.model->selectRenamer(two.idOf("From One"));
        one.model->deleteRenamer(one.idOf("From One"));
        one.t.store->flush();
        QTRY_COMPARE_WITH_TIMEOUT(names(two.model->renamers()), (QStringList{"Shared", "From Two"}), 20000);
        QCOMPARE(two.model->selectedRenamerIDText(), QStringLiteral("S"));
        two.model->newFolder("Folder");
        two.t.store->flush();
        QCOMPARE(namesIn(path), (QStringList{"Shared", "From Two"}));
        QTRY_COMPARE_WITH_TIMEOUT(layoutText(one.model->layout()), QString(layoutText(two.model->layout())), 20000);
    }

    // Scan settings changed in the file (by another window or by hand) are taken in by a
    // running window and used by its next add; an add never writes them back, not even one
    // made before the window took the change in.
    void scanSettingsChangedOutsideAreTakenIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another window") << "window";
        QTest::newRow("by hand") << "hand";
    }
    void scanSettingsChangedOutsideAreTakenIn()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = sharedFile(dir);
        const QString files = dir.filePath("files");
        makeFiles(files, {"top.txt"});
        makeFiles(files + "/sub", {"deep.txt"});
        const QUrl folder = QUrl::fromLocalFile(files);
        Window one(path);
        QVERIFY(one.model->includeSubfolders());
        QVERIFY(!one.model->includeFolders());
        QSignalSpy told(one.model.get(), &RenamePreviewViewModel::scanOptionsChanged);

        changeOutside(path, how, {{"ScanIncludeSubfolders", false}, {"ScanIncludeFolders", true}});
        // Files handed over before the window has looked at the file again.
        one.model->addFiles({folder});
        one.t.runner->runAll();
        one.t.store->flush();
        {
            PreferencesStore stored(path);
            QCOMPARE(stored.value("ScanIncludeSubfolders"), QVariant(false));
            QCOMPARE(stored.value("ScanIncludeFolders"), QVariant(true));
        }

        QTRY_VERIFY_WITH_TIMEOUT(!one.model->includeSubfolders(), 20000);
        QVERIFY(one.model->includeFolders());
        QVERIFY(!one.model->foldersOnly());
        QVERIFY(told.count() >= 1);
        one.model->clearFiles();
        one.model->addFiles({folder});
        one.t.runner->runAll();
        QCOMPARE(listedNames(*one.model), (QStringList{"files", "sub", "top.txt"}));

        // So is the skip option, and the preview follows it.
        const int generation = one.model->previewGeneration();
        changeOutside(path, how, {{"SkipFilesMissingInfo", true}});
        QTRY_VERIFY_WITH_TIMEOUT(one.model->skipMissingInfo(), 20000);
        QVERIFY(one.model->previewGeneration() > generation);
    }

    // What the user of one window chooses (the menu's Include Subfolders, the Add Files
    // panel's boxes) is written, and the other window takes it in.
    void aUsersChoiceIsWritten_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("menu") << "menu";
        QTest::newRow("Add Files panel") << "panel";
    }
    void aUsersChoiceIsWritten()
    {
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString path = sharedFile(dir);
        Window one(path);
        Window two(path);
        if (where == QLatin1String("menu")) {
            one.model->setIncludeSubfolders(false);
        } else {
            makeFiles(dir.filePath("files"), {"a.txt"});
            one.model->addURLs({QUrl::fromLocalFile(dir.filePath("files"))}, false, false, false);
            one.t.runner->runAll();
        }
        QVERIFY(!one.model->includeSubfolders());
        one.t.store->flush();
        {
            PreferencesStore stored(path);
            QCOMPARE(stored.value("ScanIncludeSubfolders"), QVariant(false));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!two.model->includeSubfolders(), 20000);

        // Turned on again in the other window: both follow.
        two.model->setIncludeSubfolders(true);
        two.t.store->flush();
        QTRY_VERIFY_WITH_TIMEOUT(one.model->includeSubfolders(), 20000);
        PreferencesStore stored(path);
        QCOMPARE(stored.value("ScanIncludeSubfolders"), QVariant(true));
    }

    // Another window holds the preferences (stopped while it saves): this window's new
    // renamer is not written, stays in its sidebar, counts as unsaved (the notice, and the
    // quit's save says why) and is written, beside the other window's, once the lock is free.
    void aHeldLockKeepsTheRenamersPending()
    {
        QTemporaryDir dir;
        const QString path = sharedFile(dir);
        Window one(path);
        Window two(path);
        one.model->newRenamer("From One");
        QVERIFY(one.t.store->flush().ok());
        QTRY_COMPARE_WITH_TIMEOUT(names(two.model->renamers()), (QStringList{"Shared", "From One"}), 20000);
        const QByteArray before = readFile(path);

        HeldFolderLock holder(dir.path());
        QVERIFY(holder.isHeld());
        two.model->newRenamer("From Two");
        QTRY_VERIFY_WITH_TIMEOUT(two.model->renamersSaveError().has_value(), 20000);
        QVERIFY2(two.model->renamersSaveError()->startsWith(QStringLiteral("Another program (")),
                 qPrintable(*two.model->renamersSaveError()));
        QVERIFY(two.model->renamersSaveWaitsForLock());
        std::optional<std::optional<QString>> unsaved;
        two.model->saveRenamersBeforeQuit([&](const std::optional<QString> &reason) { unsaved = reason; });
        QTRY_VERIFY_WITH_TIMEOUT(unsaved.has_value(), 20000);
        QCOMPARE(*unsaved, two.model->renamersSaveError());
        QVERIFY(two.model->renamersSaveWaitsForLock());
        QCOMPARE(readFile(path), before);
        QCOMPARE(names(two.model->renamers()), (QStringList{"Shared", "From One", "From Two"}));

        holder.release();
        QTRY_VERIFY_WITH_TIMEOUT(!two.model->renamersSaveError().has_value(), 20000);
        QVERIFY(!two.model->renamersSaveWaitsForLock());
        QCOMPARE(namesIn(path), (QStringList{"Shared", "From One", "From Two"}));
        QTRY_COMPARE_WITH_TIMEOUT(names(one.model->renamers()), (QStringList{"Shared", "From One", "From Two"}), 20000);
        QCOMPARE(names(two.model->renamers()), (QStringList{"Shared", "From One", "From Two"}));
    }

    // While another process holds the preferences, the renamers' notice shows whenever
    // renamers wait for it, in any order of events: also when settings, or the defaults of
    // a first start, waited first (the store told that once already), and at once when
    // the window knows the store waits. Settings alone waiting say nothing. It goes once
    // the holder lets go and everything is written.
    void renamersWaitingForALockAreTold_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a setting, then a new renamer") << false << QStringList{"setting", "renamer"};
        QTest::newRow("the first start, then a new renamer") << true << QStringList{"renamer"};
        QTest::newRow("a setting, then an action edit") << false << QStringList{"setting", "edit"};
        QTest::newRow("told and cleared, then a setting and a new renamer")
            << false << QStringList{"renamer", "release", "hold", "setting", "renamer"};
    }
    void renamersWaitingForALockAreTold()
    {
        QFETCH(bool, firstStart);
        QFETCH(QStringList, steps);
        QTemporaryDir dir;
        const QString path = firstStart ? dir.filePath("preferences.plist") : sharedFile(dir);
        std::optional<HeldFolderLock> holder(std::in_place, dir.path());
        QVERIFY(holder->isHeld());
        Window window(path);
        const QStringList before = names(window.model->renamers());
        const QString heldBy = QStringLiteral("Another program (\u201c%1\u201d, process %2) holds the preferences.")
                                   .arg(HeldFolderLock::shellProgram());
        // The store's own try finds the lock held, and the window hears it before going on.
        bool heard = false;
        const auto storeWaits = [&] {
            QVERIFY(window.t.store->flush(0ms).waitsForLock);
            QCoreApplication::processEvents();
            QVERIFY2(!window.model->renamersSaveError(), qPrintable(window.model->renamersSaveError().value_or("")));
            heard = true;
        };
        // Told at once when the window heard that the store waits, else by the store's next try.
        const auto told = [&] {
            if (heard)
                QVERIFY(window.model->renamersSaveError().has_value());
            else
                QTRY_VERIFY_WITH_TIMEOUT(window.model->renamersSaveError().has_value(), 20000);
            QCOMPARE(*window.model->renamersSaveError(), heldBy.arg(holder->pid()));
            QVERIFY(window.model->renamersSaveWaitsForLock());
            heard = true;
        };
        if (firstStart)
            storeWaits(); // the seeded defaults wait
        std::optional<bool> subfolders;
        QStringList made;
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("setting")) {
                subfolders = !window.model->includeSubfolders();
                window.model->setIncludeSubfolders(*subfolders);
                storeWaits();
            } else if (step == QLatin1String("renamer")) {
                made.append(QStringLiteral("Made while held %1").arg(made.size() + 1));
                window.model->newRenamer(made.last());
                told();
            } else if (step == QLatin1String("edit")) {
                window.type("Shared", "edited");
                window.t.clock->advance(1s);
                told();
            } else if (step == QLatin1String("release")) {
                holder->release();
                QTRY_VERIFY_WITH_TIMEOUT(!window.model->renamersSaveError(), 20000);
                heard = false;
            } else if (step == QLatin1String("hold")) {
                holder.emplace(dir.path());
                QVERIFY(holder->isHeld());
            }
            if (QTest::currentTestFailed())
                return;
        }

        holder->release();
        QTRY_VERIFY_WITH_TIMEOUT(!window.model->renamersSaveError(), 20000);
        QVERIFY(!window.model->renamersSaveWaitsForLock());
        PreferencesStore saved(path);
        QCOMPARE(names(LegacyStore::loadRenamers(saved)), before + made);
        if (subfolders)
            QCOMPARE(saved.value("ScanIncludeSubfolders"), QVariant(*subfolders));
        if (steps.contains(QStringLiteral("edit")))
            QCOMPARE(LegacyStore::loadRenamers(saved).first().actions.value(0).find, QStringLiteral("edited"));
    }

    // The preferences file cut short while a window runs and changes nothing: kept aside
    // as the start keeps it, with a notice that says where, and the window's library
    // written in its place.
    void aFileCutUnderARunningWindowIsWrittenBack()
    {
        QTemporaryDir dir;
        const QString path = sharedFile(dir);
        Window one(path);
        one.model->newRenamer("Mine");
        QVERIFY(one.t.store->flush().ok());
        const QByteArray whole = readFile(path);
        QVERIFY(QFile::resize(path, whole.size() / 3));

        const QString aside = path + QStringLiteral(".unreadable");
        QTRY_COMPARE_WITH_TIMEOUT(readFile(aside), whole.left(whole.size() / 3), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(one.model->preferencesNotice().has_value(), 20000);
        QVERIFY2(one.model->preferencesNotice()->startsWith(QStringLiteral("The preferences file could not be read."))
                     && one.model->preferencesNotice()->contains(aside),
                 qPrintable(*one.model->preferencesNotice()));
        QVERIFY(!one.model->statusMessage());
        QCOMPARE(namesIn(path), (QStringList{"Shared", "Mine"}));
        QCOMPARE(names(one.model->renamers()), (QStringList{"Shared", "Mine"}));
        QVERIFY(!one.model->renamersSaveError());
    }

    // What comes in from the other window leaves an edit under way alone: the typed field
    // stays, is still saved once typing pauses, and the other window's change of another
    // part of the same renamer (its name) stays too. Where both changed the same part, the
    // later save wins.
    void anEditInProgressIsKept()
    {
        QTemporaryDir dir;
        const QString path = sharedFile(dir);
        Window one(path);
        Window two(path);
        two.type("Shared", "typed");
        QVERIFY(two.model->isPersistPending());
        one.model->renameRenamer("S", "Renamed");
        one.model->newRenamer("Later");
        one.t.store->flush();
        QTRY_COMPARE_WITH_TIMEOUT(names(two.model->renamers()), (QStringList{"Renamed", "Later"}), 20000);
        QCOMPARE(two.firstAction("Renamed").find, QStringLiteral("typed"));
        QVERIFY(two.model->isPersistPending());
        two.saveTyping();
        {
            PreferencesStore stored(path);
            const QList<RenameSequence> saved = LegacyStore::loadRenamers(stored);
            QCOMPARE(names(saved), (QStringList{"Renamed", "Later"}));
            QCOMPARE(saved.first().actions.first().find, QStringLiteral("typed"));
        }

        // Both type into the same field: the later save wins, in both windows.
        QTRY_COMPARE_WITH_TIMEOUT(one.firstAction("Renamed").find, QStringLiteral("typed"), 20000);
        one.type("Renamed", "one");
        two.type("Renamed", "two");
        one.saveTyping();
        two.saveTyping();
        QCOMPARE(two.firstAction("Renamed").find, QStringLiteral("two"));
        QTRY_COMPARE_WITH_TIMEOUT(one.firstAction("Renamed").find, QStringLiteral("two"), 20000);
        PreferencesStore stored(path);
        QCOMPARE(LegacyStore::loadRenamers(stored).first().actions.first().find, QStringLiteral("two"));
    }
};

QTEST_GUILESS_MAIN(TestPersistence)
#include "tst_persistence.moc"
