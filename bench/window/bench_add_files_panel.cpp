// How the Add Files panel copes with a folder of 100,000 files: the time from asking for
// the folder until its listing is shown, and the longest the event loop was away meanwhile;
// then a sort by size, a sort back by name and showing hidden names, each on the window's
// thread, and what Add with every entry selected costs it. Goal: shown within 1.5 s, no
// stall over 100 ms.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_add_files_panel [folder]

#include "BenchFolder.h"
#include "EventLoopWatch.h"
#include "session/ThreadPoolTaskRunner.h"
#include "window/panels/AddFilesPanel.h"
#include "window/panels/FolderEntriesModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTreeView>

#include <cstdio>

namespace {

constexpr int fileCount = 100000;

double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = benchFolder(argc, argv, fileCount);
    ThreadPoolTaskRunner tasks;
    AddFilesPanel panel(tasks, {});
    panel.show();
    QApplication::processEvents();

    for (int round = 1; round <= 3; ++round) {
        // From an empty folder, so that every round reads the big one anew.
        panel.showFolder("/var/empty-bench-folder-that-is-not-there");
        QEventLoop waitEmpty;
        QObject::connect(&panel, &AddFilesPanel::folderShown, &waitEmpty, &QEventLoop::quit);
        waitEmpty.exec();

        EventLoopWatch watch;
        QEventLoop wait;
        QObject::connect(&panel, &AddFilesPanel::folderShown, &wait, &QEventLoop::quit);
        QElapsedTimer clock;
        watch.start();
        clock.start();
        panel.showFolder(QFile::encodeName(folder));
        wait.exec();
        QApplication::processEvents(); // the first paint of the list
        const double shown = clock.nsecsElapsed() / 1e6;
        const double stall = watch.stop();
        std::printf("round %d: %d entries listed and shown in %.0f ms, longest event-loop stall %.1f ms (from %.0f ms)\n",
                    round, panel.entries()->rowCount(), shown, stall, watch.longestAt());
    }

    QHeaderView *header = panel.fileView()->header();
    std::printf("sort by size: %.1f ms\n",
                timed([&] { header->setSortIndicator(FolderEntriesModel::sizeColumn, Qt::DescendingOrder); }));
    std::printf("sort by name: %.1f ms\n",
                timed([&] { header->setSortIndicator(FolderEntriesModel::nameColumn, Qt::AscendingOrder); }));
    panel.fileView()->selectAll();
    std::printf("show hidden names, all selected: %.1f ms\n",
                timed([&] { panel.entries()->setShowHidden(true); }));
    AddFilesPanel::Chosen chosen;
    std::printf("Add with all selected: %.1f ms on the window's thread",
                timed([&] { chosen = panel.chosen(); }));
    std::printf(", %.1f ms off it for the urls of %lld entries\n", timed([&] { chosen.urls(); }),
                qlonglong(chosen.names.size()));
    return 0;
}
