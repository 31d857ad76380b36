// Rename from List with 100,000 files and a pasted list of 100,000 lines: the time from the
// end of the pause after the paste until the summary shows, and the longest the event loop
// was away meanwhile. The paste itself and the text widget's own work right after it are
// QPlainTextEdit's, timed apart. Goal: summary within 1 s of the pause, no stall over 100 ms.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_rename_from_list [folder]

#include "BenchFolder.h"
#include "EventLoopWatch.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/panels/RenameFromListSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int fileCount = 100000;
constexpr int pauseMs = 150;

} // namespace

int main(int argc, char **argv)
{
    // Never the user's own preferences.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const QString folder = benchFolder(argc, argv, fileCount);

    SessionEnvironment env = SessionEnvironment::production();
    env.standardStore = std::make_shared<PreferencesStore>();
    RenamePreviewViewModel model(QList<RenameSequence>{{"r", "r", {}}}, env.standardStore, env);
    QElapsedTimer loading;
    loading.start();
    model.addFiles({QUrl::fromLocalFile(folder)});
    while (model.rows().size() < fileCount || model.isBusy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("%lld files in the list after %.1f s\n", qlonglong(model.rows().size()), loading.elapsed() / 1000.0);

    QString list;
    list.reserve(fileCount * 40);
    for (int i = 0; i < fileCount; ++i) {
        const QString number = QString::number(i).rightJustified(6, u'0');
        list += QStringLiteral("IMG_") + number + QStringLiteral("\tHoliday ") + number + u'\n';
    }

    for (int round = 1; round <= 3; ++round) {
        RenameFromListSheet sheet(model);
        sheet.show();
        QApplication::processEvents();

        // Two watches: the pause, in which the text widget finishes its own work on the paste,
        // and from the end of the pause to the summary, which is the sheet's.
        EventLoopWatch pause;
        EventLoopWatch matching;
        QElapsedTimer clock;
        clock.start();
        sheet.editor()->setPlainText(round % 2 ? list : list + QStringLiteral("extra\tline\n"));
        const double paste = clock.nsecsElapsed() / 1e6;
        pause.start();
        clock.start();
        double widgets = 0;
        QTimer::singleShot(pauseMs - 5, Qt::PreciseTimer, &sheet, [&] {
            widgets = pause.stop();
            matching.start();
        });
        QEventLoop wait;
        QObject::connect(&sheet, &RenameFromListSheet::listMatched, &wait, &QEventLoop::quit);
        wait.exec();
        QApplication::processEvents(); // the summary painted
        const double total = clock.nsecsElapsed() / 1e6;
        const double ours = matching.stop();
        std::printf("round %d: paste %.0f ms, then the widget's own work stalls up to %.1f ms; summary %.0f ms after "
                    "the pause, longest stall from the pause to the summary %.1f ms: %s\n",
                    round, paste, widgets, total - pauseMs, ours, qPrintable(sheet.summaryLabel()->text()));
    }
    return 0;
}
