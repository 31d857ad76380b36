// The file table while the names of 100,000 photos arrive: how long the window's thread is
// away, at the most, while the rows come in with their names pending, while the names come
// in ranges (the first 250, then an eighth of the list at a time, as the preview gives
// them), and while the list is sorted the other way; and when the name columns took their
// last width in each step (they follow the names' widths, which are measured as rows arrive).
// Goal: no stall over 100 ms in any step.
//
// Each step gives the window's event loop a fixed time to settle, so that a measure still
// running after the step's changes is counted in it. The rows reach the controller by its
// plain setRows, which compares and counts all 100,000 rows on the window's thread (the
// preview does that work off it): the longest of those calls is printed beside the stall.
// The measure alone is then timed apart: on this thread (what a measure costs the thread
// it runs on), and by a gauge in the idle window (the window thread's share while it
// measures 100,000 rows off it).
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_name_columns [count]

#include "EventLoopWatch.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "support/ControllerTestAccess.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"
#include "window/RenamerView.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/files/NameColumnGauge.h"
#include "window/BackgroundTasks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QList<RenameRow> pendingRows(int count)
{
    const QDateTime date = QDateTime::currentDateTime();
    QList<RenameRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        RenameRow row;
        row.id = QUuid::createUuid();
        // A photo every few seconds over a day.
        const int seconds = 8 * 3600 + i * 3 % (14 * 3600);
        row.oldName = QStringLiteral("IMG_20261217_%1%2%3.jpg")
                          .arg(seconds / 3600, 2, 10, QChar(u'0'))
                          .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                          .arg(seconds % 60, 2, 10, QChar(u'0'));
        row.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/") + row.oldName);
        row.isNamePending = true;
        row.dateAdded = row.dateModified = row.dateTaken = date;
        rows.append(row);
    }
    return rows;
}

void name(RenameRow &row)
{
    row.isNamePending = false;
    row.newName = QStringLiteral("2026-12-17 Christmas at the lake_") + row.oldName.mid(13);
    row.proposedName = row.newName;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    SessionEnvironment env = SessionEnvironment::production();
    env.standardStore = std::make_shared<PreferencesStore>();
    RenamePreviewViewModel model(QList<RenameSequence>{{"Trip", "trip", {}}}, env.standardStore, env);
    QuitGuard quitGuard([] {});
    quitGuard.setModel(&model);
    MainWindow window(model, quitGuard);
    window.resize(MainWindow::defaultSize);
    window.show();
    QApplication::processEvents();
    auto *table = window.findChild<FileTable *>();

    // The width of the current names' column, and when it last changed.
    QElapsedTimer clock;
    int width = table->columnWidth(FileTableModel::NameColumn);
    double changedAt = 0;
    QObject::connect(table, &FileTable::columnsLaidOut, [&] {
        if (table->columnWidth(FileTableModel::NameColumn) != width) {
            width = table->columnWidth(FileTableModel::NameColumn);
            changedAt = clock.nsecsElapsed() / 1e6;
        }
    });
    // The longest call of the controller's setRows in a step.
    double longestSetRows = 0;
    const auto setRows = [&](const QList<RenameRow> &shown) {
        QElapsedTimer call;
        call.start();
        ControllerTestAccess::setRows(model, shown);
        longestSetRows = std::max(longestSetRows, call.nsecsElapsed() / 1e6);
    };
    const auto step = [&](const char *what, const std::function<void()> &work) {
        EventLoopWatch watch;
        watch.start();
        clock.start();
        changedAt = -1;
        longestSetRows = 0;
        work();
        waitFor(3000);
        const double stall = watch.stop();
        std::printf("%-22s longest stall %6.1f ms (from %5.0f ms; setRows up to %5.1f ms); name column %3d px of %d",
                    what, stall, watch.longestAt(), longestSetRows, width, table->viewport()->width());
        if (changedAt >= 0)
            std::printf(", last changed at %.0f ms", changedAt);
        std::printf("\n");
        std::fflush(stdout);
    };

    std::printf("%d photos, window %dx%d\n", count, window.width(), window.height());
    QList<RenameRow> rows = pendingRows(count);
    step("rows, names pending", [&] { setRows(rows); });
    // The lists as the names arrive, made before the step: the first 250 names, then an
    // eighth of the list at a time.
    QList<QList<RenameRow>> stages;
    for (qsizetype named = 0, end = std::min<qsizetype>(250, count); named < count;
         end = std::min<qsizetype>(count, end + std::max<qsizetype>(250, count / 8))) {
        for (; named < end; ++named)
            name(rows[named]);
        stages.append(rows);
        stages.last().detach();
    }
    step("names in ranges", [&] {
        for (const QList<RenameRow> &stage : std::as_const(stages)) {
            setRows(stage);
            waitFor(50);
        }
    });
    const QList<RenameRow> reversed(rows.crbegin(), rows.crend());
    step("sorted the other way", [&] { setRows(reversed); });

    QElapsedTimer timer;
    timer.start();
    const std::optional<NameColumns::Needs> needs = NameColumns::measure(rows, table->font(), CancelToken());
    std::printf("one measure of %d rows on one thread: %.1f ms (widths in px, longest/nine in ten/kept end: "
                "current names %d/%d/%d, new names %d/%d/%d)\n",
                count, timer.nsecsElapsed() / 1e6, needs->name.longest, needs->name.whole, needs->name.kept,
                needs->newName.longest, needs->newName.whole, needs->newName.kept);
    // The window thread's share: the gauge's call, and its longest stall until the measure
    // that runs off it has ended (in another font each round, so that each is measured anew).
    NameColumnGauge gauge(backgroundTasks(model));
    for (int round = 1; round <= 3; ++round) {
        QFont font = table->font();
        font.setPointSize(font.pointSize() + round);
        EventLoopWatch watch;
        watch.start();
        timer.restart();
        gauge.measure(rows, font);
        const double call = timer.nsecsElapsed() / 1e6;
        while (gauge.isMeasuring())
            waitFor(1);
        const double after = timer.nsecsElapsed() / 1e6;
        const double stall = watch.stop();
        std::printf("gauge, %d rows: the call %.3f ms, measured after %.0f ms, longest stall %.1f ms%s\n", count, call,
                    after, stall,
                    gauge.needs() == NameColumns::measure(rows, font, CancelToken()) ? "" : " (needs differ!)");
    }
    return 0;
}
