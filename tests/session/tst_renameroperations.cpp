/*
 * Checks how the controller edits its library of renamers: selecting, adding, copying, renaming,
 * deleting, and taking one from a template or from a language model. Each test acts on the
 * controller and then compares three views that must stay in step: the renamers as saved in the
 * store, the sidebar tree with its folders, and the selection. Calls that must have no effect are
 * proved by clearing the store's entry first and finding it still absent.
 */
#include "ControllerFixtures.h"
#include "support/FakeAIServices.h"
#include "support/SessionTestEnvironment.h"

#include "model/RenameAction.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(AIFailure)

namespace {

// A controller saving to its own store, with a fake model.
struct Library
{
    // The controller is declared last and so is destroyed first, while the environment and the
    // fake services it was given are still there.
    SessionTestEnvironment t;
    std::shared_ptr<FakeAIServices> ai = std::make_shared<FakeAIServices>();
    std::unique_ptr<RenamePreviewViewModel> model;

    explicit Library(const QList<RenameSequence> &renamers)
    {
        SessionEnvironment env = t.env();
        // The services are replaced before the controller is built. The test keeps its own share
        // of them, to read the requests and to give the answers.
        env.ai = ai;
        model = std::make_unique<RenamePreviewViewModel>(renamers, t.store, env);
    }
    // The library as saved, by name.
    QStringList storedNames() const
    {
        QStringList names;
        // The names are read back from the store and not from the controller, so a change that was
        // made but not saved shows up as a difference.
        for (const RenameSequence &r : LegacyStore::loadRenamers(*t.store))
            names.append(r.name);
        return names;
    }
    // Removing the entry makes any later save visible, even one that writes the same library
    // again. Used together with written().
    void forgetWrites() const { t.store->remove(storedRenamersKey); }
    bool written() const { return t.store->contains(storedRenamersKey); }
    // The tree by names rather than generated identities.
    QString tree() const
    {
        // Top-level renamers appear by name and folders as name[first,second], parted by spaces:
        // "Top Media[Other,Photos]". It relies on each id in the layout belonging to a renamer
        // that the library still has.
        QStringList parts;
        for (const RenamerLayoutNode &node : model->layout()) {
            if (node.isRenamer()) {
                parts.append(*model->renamerName(node.id));
                continue;
            }
            QStringList inner;
            for (const QString &id : node.renamerIDs)
                inner.append(*model->renamerName(id));
            parts.append(node.name + u'[' + inner.join(u',') + u']');
        }
        return parts.join(u' ');
    }
};

} // namespace

class TestRenamerOperations : public QObject
{
    Q_OBJECT

private slots:
    void selectingKeepsOrClearsJustUsed()
    {
        Library l(renamersNamed({"a", "b"}));
        // The first renamer is selected from the start, so selecting it again must not begin a new
        // preview. Clearing the selection must, and raises the number by exactly one.
        const int generation = l.model->previewGeneration();
        l.model->selectRenamer("a");
        QCOMPARE(l.model->previewGeneration(), generation);
        QCOMPARE(l.model->selectedRenamerIndex(), std::optional<qsizetype>(0));
        l.model->selectRenamer(std::nullopt);
        QCOMPARE(l.model->selectedRenamerIndex(), std::nullopt);
        QCOMPARE(l.model->previewGeneration(), generation + 1);
        // An id that no renamer has gives neither an index nor a name, and no error.
        l.model->selectRenamer("gone");
        QCOMPARE(l.model->selectedRenamerIndex(), std::nullopt);
        QCOMPARE(l.model->renamerName("gone"), std::nullopt);
        QCOMPARE(l.model->renamerName("b"), std::optional<QString>("b"));
    }

    void newRenamersAreNamedAsGiven()
    {
        Library l(renamersNamed({"a"}));
        // Space at both ends is cut off, and a name with nothing left becomes "New Renamer". Names
        // may repeat, as the two ids differ.
        const QString first = l.model->newRenamer("  \n");
        const QString second = l.model->newRenamer("");
        const QString third = l.model->newRenamer(" Trips ");
        QVERIFY(first != second);
        QCOMPARE(l.storedNames(), (QStringList{"a", "New Renamer", "New Renamer", "Trips"}));
        QCOMPARE(l.tree(), QStringLiteral("a New Renamer New Renamer Trips"));
        QCOMPARE(l.model->selectedRenamerIDText(), third);
        QVERIFY(l.model->renamers().last().actions.isEmpty());
    }

    // The copy stands right after its source in the library and in the tree, and is
    // selected; copying the copy adds another " copy".
    void duplicatePlacement()
    {
        Library l({RenameSequence{"Photos", "P", {findAndReplace("x")}}, RenameSequence{"Other", "O", {}},
                   RenameSequence{"Top", "T", {}}});
        const QString folder = l.model->newFolder("Media");
        // A move without a position puts the renamer last in the folder, so O and then P give
        // Media[Other,Photos].
        l.model->moveRenamer("O", folder);
        l.model->moveRenamer("P", folder);
        QCOMPARE(l.tree(), QStringLiteral("Top Media[Other,Photos]"));
        l.model->moveRenamer("O", folder); // Other last: the copy must go between
        // No folder and position 0 mean the very front of the top level.
        l.model->moveRenamer("T", std::nullopt, 0);

        l.model->duplicateRenamer("P");
        QCOMPARE(l.tree(), QStringLiteral("Top Media[Photos,Photos copy,Other]"));
        // The stored order keeps the copy beside its source as well: Photos is at 0 and its copy
        // at 1, before Other.
        const RenameSequence copy = l.model->renamers()[1];
        QCOMPARE(copy.name, QStringLiteral("Photos copy"));
        QCOMPARE(copy.actions, l.model->renamers()[0].actions);
        QCOMPARE(l.model->selectedRenamerIDText(), copy.uuid);

        l.model->duplicateRenamer(copy.uuid);
        l.model->duplicateRenamer("T");
        QCOMPARE(l.tree(), QStringLiteral("Top Top copy Media[Photos,Photos copy,Photos copy copy,Other]"));
        QCOMPARE(l.storedNames(),
                 (QStringList{"Photos", "Photos copy", "Photos copy copy", "Other", "Top", "Top copy"}));

        // An unknown id must be ignored without saving.
        l.forgetWrites();
        l.model->duplicateRenamer("nope");
        QVERIFY(!l.written());
    }

    void renaming()
    {
        Library l(renamersNamed({"a", "b"}));
        // A blank name and an unknown id are both ignored. Building the library saves nothing
        // either, or the check below could not hold.
        l.model->renameRenamer("b", "   ");
        l.model->renameRenamer("zz", "x");
        QVERIFY(!l.written());
        // The name is trimmed and may equal another renamer's. The id stays the same, so whatever
        // refers to the renamer still finds it.
        l.model->renameRenamer("b", " a ");
        QCOMPARE(l.storedNames(), (QStringList{"a", "a"}));
        QCOMPARE(l.model->renamers()[1].uuid, QStringLiteral("b"));
    }

    // The selection falls to the first renamer in stored order, here one inside a folder,
    // not the first one of the sidebar.
    void deletingTheSelected()
    {
        Library l(renamersNamed({"inFolder", "top", "gone"}));
        // The inner call makes the folder and its id becomes the target. The stored order still
        // begins with "inFolder", while the sidebar will begin with "top".
        l.model->moveRenamer("inFolder", l.model->newFolder("F"));
        l.model->moveRenamer("top", std::nullopt, 0);
        l.model->selectRenamer("gone");
        l.model->deleteSelectedRenamer();
        QCOMPARE(l.model->selectedRenamerIDText(), QStringLiteral("inFolder"));
        QCOMPARE(l.tree(), QStringLiteral("top F[inFolder]"));
        QCOMPARE(l.storedNames(), (QStringList{"inFolder", "top"}));

        // Another renamer: the selection stays, yet the library is saved and previewed.
        l.forgetWrites();
        const int generation = l.model->previewGeneration();
        l.model->deleteRenamer("top");
        QCOMPARE(l.model->selectedRenamerIDText(), QStringLiteral("inFolder"));
        QVERIFY(l.written());
        QVERIFY(l.model->previewGeneration() > generation);

        l.model->deleteRenamer("inFolder");
        QCOMPARE(l.model->selectedRenamerID(), std::nullopt);
        QVERIFY(l.model->renamers().isEmpty());
        l.forgetWrites();
        // Nothing is selected and the id is already gone, so neither call may save.
        l.model->deleteSelectedRenamer();
        l.model->deleteRenamer("inFolder");
        QVERIFY(!l.written());
    }

    void templateAddedTwice()
    {
        Library l(renamersNamed({"a"}));
        // The template holds a function and not a finished list, so each use can build its actions
        // anew. That is what gives the two renamers below actions with different ids.
        const RenamerTemplate gallery{"Clean Up", [] { return QList<RenameAction>{findAndReplace("_")}; }};
        l.model->addRenamerFromTemplate(gallery);
        l.model->addRenamerFromTemplate(gallery);
        const auto &r = l.model->renamers();
        QCOMPARE(l.storedNames(), (QStringList{"a", "Clean Up", "Clean Up"}));
        QVERIFY(r[1].uuid != r[2].uuid);
        QVERIFY(r[1].actions.first().id != r[2].actions.first().id);
        QCOMPARE(l.model->selectedRenamerIDText(), r[2].uuid);
        QCOMPARE(l.tree(), QStringLiteral("a Clean Up Clean Up"));
    }

    void createWithAI()
    {
        Library l(renamersNamed({"a"}));
        QList<AIFailure> results;
        const auto record = [&](AIFailure failure) { results.append(failure); };

        // A blank description is answered at once as unusable, without a request to the model.
        l.model->createRenamerWithAI(" \n ", record);
        QCOMPARE(results, QList<AIFailure>{AIFailure::unusableAnswer});
        QVERIFY(l.ai->renamerRequests.isEmpty());

        l.model->createRenamerWithAI("  number my photos ", record);
        QCOMPARE(l.ai->renamerRequests, QStringList{"number my photos"});
        // The library changes while the model works; the answer joins it as it is then.
        l.model->newRenamer("meanwhile");
        // Taking the stored callback and calling it plays the part of the model's answer, at a
        // moment the test chooses.
        l.ai->pendingRenamerRequests.takeFirst()(RenameSequence{"Photo Numbers", "AI-1", {findAndReplace("x")}});
        QCOMPARE(results.last(), AIFailure::none);
        QCOMPARE(l.storedNames(), (QStringList{"a", "meanwhile", "Photo Numbers"}));
        QCOMPARE(l.model->selectedRenamerIDText(), QStringLiteral("AI-1"));

        l.model->createRenamerWithAI("nonsense", record);
        // No renamer in the answer counts as unusable, while a failure named by the services, as
        // in the next case, is passed on as it is.
        l.ai->pendingRenamerRequests.takeFirst()(std::nullopt);
        QCOMPARE(results.last(), AIFailure::unusableAnswer);
        l.model->createRenamerWithAI("nonsense", record);
        l.ai->pendingRenamerRequests.takeFirst()(GeneratedRenamer::failed(AIFailure::gaveUp));
        QCOMPARE(results.last(), AIFailure::gaveUp);
        // The failed requests add nothing: still "a", "meanwhile" and the one renamer that was
        // made.
        QCOMPARE(l.model->renamers().size(), 3);

        // A last finding of no model does not refuse: the request is made, and its failure
        // told as such.
        l.ai->available = false;
        QVERIFY(!l.model->isAIAvailable());
        l.model->createRenamerWithAI("anything", record);
        // The failure arrives without a callback being taken, as these fake services answer at
        // once when not available.
        QCOMPARE(results.last(), AIFailure::notAnswering);
        // The four are the photo request, the two unusable ones and this one. The blank
        // description never became a request.
        QCOMPARE(l.ai->renamerRequests.size(), 4);
    }

    // The production services have no model.
    void noModelInThisBuild()
    {
        SessionTestEnvironment t;
        // This controller keeps the services that come with the test environment, instead of the
        // fake ones used above.
        RenamePreviewViewModel model(renamersNamed({"a"}), t.env());
        QVERIFY(!model.isAIAvailable());
    }
};

QTEST_GUILESS_MAIN(TestRenamerOperations)
#include "tst_renameroperations.moc"
