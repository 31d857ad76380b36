// The main window with 100,000 files: how long the window's thread is away, at the most,
// while the list loads, is sorted by new name, is renamed and is undone; then renamed
// again, kept in the list (which follows the files) and undone with the list. Each step runs
// on the real controller (its thread pool and timers) under the whole window at its
// default size, from the call that starts it until the controller is idle again and the
// window has painted. Goal: no stall over 100 ms in any step.
//
// The files are made anew in a temporary folder for every run, since the run renames them.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_list_work [count]

#include "BenchFolder.h"
#include "EventLoopWatch.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"
#include "window/RenamerView.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Runs the event loop until `done` holds (tested every 5 ms).
void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
}

// One step: started by `start`, over once `done` holds and the window has painted.
void step(const char *what, const std::function<void()> &start, const std::function<bool()> &done)
{
    EventLoopWatch watch;
    QElapsedTimer clock;
    watch.start();
    clock.start();
    start();
    waitUntil(done);
    QApplication::processEvents();
    const double total = clock.nsecsElapsed() / 1e6;
    const double stall = watch.stop();
    std::printf("%-22s %7.0f ms, longest stall %6.1f ms (from %.0f ms)\n", what, total, stall, watch.longestAt());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Never the user's own preferences.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir files;
    makeBenchFiles(files.path(), count);

    RenameAction prefix = RenameAction::makeAction(RenameActionType::addPrefix);
    prefix.format = {FormatToken::literal(QStringLiteral("Trip "))};
    SessionEnvironment env = SessionEnvironment::production();
    env.standardStore = std::make_shared<PreferencesStore>();
    RenamePreviewViewModel model(QList<RenameSequence>{{"Trip", "trip", {prefix}}}, env.standardStore, env);
    QuitGuard quitGuard([] {});
    quitGuard.setModel(&model);
    MainWindow window(model, quitGuard);
    window.resize(MainWindow::defaultSize);
    window.show();
    QApplication::processEvents();

    const auto idle = [&] { return !model.isBusy() && !model.isPreviewIncomplete() && !model.loadStatus(); };
    for (int round = 1; round <= 2; ++round) {
        std::printf("round %d, %d files\n", round, count);
        model.setSort(FileSortField::name, true);
        step(
            "load", [&] { model.addFiles({QUrl::fromLocalFile(files.path())}); },
            [&] { return model.rows().size() == count && idle(); });
        step(
            "sort by new name", [&] { model.setSort(FileSortField::newName, true); }, idle);
        step(
            "rename", [&] { model.rename(); }, [&] { return model.lastResult() && idle(); });
        step(
            "undo", [&] { model.undoLastRename(); }, [&] { return !model.lastResult() && !model.isMovingFiles() && idle(); });
        // Renamed again and kept: the list follows the files, and an undo takes it back.
        step(
            "rename again", [&] { model.rename(); }, [&] { return model.lastResult() && idle(); });
        step(
            "keep files in list", [&] { model.keepFilesInList(); }, [&] { return !model.lastResult() && idle(); });
        step(
            "undo the kept rename", [&] { model.undoLastRename(); },
            [&] { return !model.isMovingFiles() && model.undoStack().isEmpty() && idle(); });
        step(
            "clear", [&] { model.clearFiles(); }, [&] { return model.rows().isEmpty() && idle(); });
    }
    return 0;
}
