#include "HeavyInputCases.h"

#include "BenchActions.h"
#include "EventLoopWatch.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "model/RenamerStorage.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

// Edits with a renamer of 20,000 actions in the library, on the real controller with its
// real timers and a real preferences file: the longest time the window's thread is away
// from the edit until the save of it is on the disk (and a little after). Each edit is
// made three times; the worst of the three counts.

namespace {

constexpr int hugeActionCount = 20000;
constexpr int rounds = 3;

// Every kind of action in turn, each replacement with a text of its own.
QList<RenameAction> manyActions(int count)
{
    QList<RenameAction> list = everyKindOfAction(count);
    for (int i = 0; i < count; ++i) {
        if (list[i].type == RenameActionType::replace)
            list[i].find = QStringLiteral("find %1").arg(i);
    }
    return list;
}

struct Measured
{
    double longestStall = 0; // ms
    double untilWritten = 0; // ms, the slowest of the rounds
};

} // namespace

int HeavyInput::hugeRenamerEdit()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("preferences.plist"));
    {
        // The library as an earlier run left it on the disk.
        RenameAction format = RenameAction::makeAction(RenameActionType::customFormat);
        PreferencesStore seed(path);
        LegacyStore::saveRenamers({{QStringLiteral("Small"), QStringLiteral("small"), {format}},
                                   {QStringLiteral("Huge"), QStringLiteral("huge"), manyActions(hugeActionCount)}},
                                  seed);
        seed.flush();
        if (!seed.lastSaveSucceeded()) {
            std::printf("hugeRenamerEdit: the preferences file could not be written\n");
            return 1;
        }
    }
    const double fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    // As the application starts: the store opens the file, the controller loads from it.
    auto store = std::make_shared<PreferencesStore>(path);
    store->setIsStandardStore(true);
    SessionEnvironment env;
    env.standardStore = store;
    RenamePreviewViewModel model(env);
    if (model.renamers().size() != 2) {
        std::printf("hugeRenamerEdit: the library did not load\n");
        return 1;
    }

    std::atomic<quint64> written{0};
    std::atomic<int> failures{0};
    const int observer = store->addSaveObserver([&](const PreferencesStore::SaveOutcome &outcome) {
        quint64 seen = written.load();
        while (outcome.revision > seen && !written.compare_exchange_weak(seen, outcome.revision)) {
        }
        if (!outcome.ok())
            ++failures;
    });

    EventLoopWatch watch;
    // One edit: the stall from the edit until its save is written, and 200 ms more.
    const auto measure = [&](const std::function<void()> &edit) {
        Measured m;
        for (int round = 0; round < rounds; ++round) {
            waitFor(300);
            QElapsedTimer clock;
            watch.start();
            clock.start();
            edit();
            QDeadlineTimer deadline(60000);
            while (!deadline.hasExpired() && (model.isPersistPending() || written.load() < store->revision()))
                waitFor(5);
            m.untilWritten = std::max(m.untilWritten, clock.nsecsElapsed() / 1e6);
            waitFor(200);
            m.longestStall = std::max(m.longestStall, watch.stop());
        }
        return m;
    };

    // What the machine itself costs: the event loop idle as long as the edits wait.
    watch.start();
    waitFor(3000);
    const double idleStall = watch.stop();

    int counter = 0;
    const Measured newRenamer = measure([&] { model.newRenamer(QStringLiteral("New %1").arg(++counter)); });

    // A field typed into the small renamer's format, as its token field sets it.
    model.selectRenamer(QStringLiteral("small"));
    const Measured typedToken = measure([&] {
        const RenameSequence small = *model.selectedRenamer();
        const RenameAction &action = small.actions.first();
        RenameAction edited = action;
        edited.format.append(FormatToken::literal(QStringLiteral("x")));
        model.actionBinding(small.uuid, action.id).set(edited);
    });

    // A field of one of the huge renamer's own actions.
    model.selectRenamer(QStringLiteral("huge"));
    const Measured fieldEdit = measure([&] {
        const RenameSequence huge = *model.selectedRenamer();
        const RenameAction &action = huge.actions.first();
        RenameAction edited = action;
        edited.find = action.find.value_or(QString()) + QStringLiteral("y");
        model.actionBinding(huge.uuid, action.id).set(edited);
    });

    store->removeSaveObserver(observer);
    std::printf("hugeRenamerEdit: a %d-action renamer in the library (%.1f MiB preferences file); longest stall of "
                "the window's thread, the worst of %d edits each:\n",
                hugeActionCount, fileMiB, rounds);
    std::printf("    a new renamer        %8.1f ms   (saved within %7.1f ms)\n", newRenamer.longestStall,
                newRenamer.untilWritten);
    std::printf("    a typed token        %8.1f ms   (saved within %7.1f ms, 1 s of it the wait for typing to pause)\n",
                typedToken.longestStall, typedToken.untilWritten);
    std::printf("    an action field edit %8.1f ms   (saved within %7.1f ms, the same wait)\n", fieldEdit.longestStall,
                fieldEdit.untilWritten);
    std::printf("    (idle for 3 s        %8.1f ms: the machine's own stalls, for comparison)\n", idleStall);
    if (failures.load() > 0)
        std::printf("    %d saves failed\n", failures.load());
    std::fflush(stdout);
    return failures.load() > 0 ? 1 : 0;
}
