// Typing in the file list's filter with 100,000 files listed and a renamer chosen: "party" is
// typed into the filter field one letter at a time, through the real window, and the longest
// time the window's thread was away is reported for every letter (from its key press to the
// next one) and from the last letter until the list is settled (every name known, the rows
// shown exactly those that match, nothing changing for a while). Then the field is cleared
// with one key press, measured the same way.
//
// Two situations, each at a typing pace of 150 ms a letter and at a fast one of 40 ms:
// - names known: the list was loaded and every new name computed before the first letter;
// - names pending: another renamer was chosen just before the first letter, so the names
//   are computed range by range while the letters come.
// The renamers name one file in ten "party_…", so the first letter ("p", also in ".jpg")
// keeps every row and the second narrows the list to a tenth. Goal: no stall over 100 ms.
//
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_filter_typing [folder]
// The folder of 100,000 empty files is made once and kept (the run renames nothing).

#include "BenchFolder.h"
#include "EventLoopWatch.h"
#include "model/RenameAction.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

constexpr int fileCount = 100000;
constexpr int quietMs = 500; // the list counts as settled once nothing changed for this long

RenameSequence partyRenamer(const QString &uuid, const QString &pattern)
{
    RenameAction replace = RenameAction::makeAction(RenameActionType::replace);
    replace.find = pattern;
    replace.replace = QStringLiteral("party_$1");
    replace.isRegEx = true;
    return {uuid, uuid, {replace}};
}

// The rows that match `text` once every name is known: the old name or the proposed one
// holds it (the bench's names are plain ASCII, so plain case folding agrees with the list's
// search).
QSet<QUuid> expectedIDs(const RenamePreviewViewModel &model, const QString &text)
{
    QSet<QUuid> ids;
    for (const RenameRow &row : model.rows()) {
        const QString other = row.proposedName.value_or(row.newName);
        if (text.isEmpty() || row.oldName.contains(text, Qt::CaseInsensitive)
            || other.contains(text, Qt::CaseInsensitive))
            ids.insert(row.id);
    }
    return ids;
}

bool showsExactly(const RenamePreviewViewModel &model, const QSet<QUuid> &ids)
{
    if (model.visibleRows().size() != ids.size())
        return false;
    for (const RenameRow &row : model.visibleRows()) {
        if (!ids.contains(row.id))
            return false;
    }
    return true;
}

bool idle(const RenamePreviewViewModel &model)
{
    return !model.isBusy() && !model.isPreviewIncomplete() && !model.loadStatus();
}

// When the list settled: the last change of the rows shown and of all rows, in ms after
// the wait began.
struct Settled
{
    qint64 shownAt = 0;
    qint64 rowsAt = 0;
};

// Runs the event loop until the list is settled: idle, and neither the rows nor the rows
// shown changed for quietMs. Only cheap tests run here, so that the wait itself does not
// keep the event loop away.
Settled waitUntilSettled(const RenamePreviewViewModel &model)
{
    QElapsedTimer clock;
    clock.start();
    QList<RenameRow> seen = model.rows();
    QList<RenameRow> seenVisible = model.visibleRows();
    Settled settled;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!model.rows().isSharedWith(seen)) {
            seen = model.rows();
            settled.rowsAt = clock.elapsed();
        }
        if (!model.visibleRows().isSharedWith(seenVisible)) {
            seenVisible = model.visibleRows();
            settled.shownAt = clock.elapsed();
        }
        const qint64 last = std::max(settled.rowsAt, settled.shownAt);
        if (clock.elapsed() - last >= quietMs && idle(model))
            loop.quit();
        if (clock.elapsed() > 120000) {
            std::printf("  never settled\n");
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    return settled;
}

// Types `text` a letter at a time, `paceMs` apart, then waits for the list to settle and
// checks that it shows exactly the rows that match; then clears the field with one key
// press and waits again.
void typeAndClear(RenamePreviewViewModel &model, QLineEdit *field, const QString &text, int paceMs,
                  const std::function<void()> &before = {})
{
    EventLoopWatch watch;
    watch.start();
    if (before)
        before();
    const double beforeStall = watch.stop();
    if (before)
        std::printf("  starting it:        longest stall %6.1f ms\n", beforeStall);

    double worst = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        watch.start();
        QTest::keyClick(field, text.at(i).toLatin1());
        waitFor(paceMs);
        const double stall = watch.stop();
        worst = std::max(worst, stall);
        std::printf("  \"%s\"%*s longest stall %6.1f ms, %6lld rows shown\n", qPrintable(text.left(i + 1)),
                    int(16 - i), "", stall, qlonglong(model.visibleRows().size()));
    }
    watch.start();
    const Settled typed = waitUntilSettled(model);
    const double settleStall = watch.stop();
    worst = std::max(worst, settleStall);
    std::printf("  until settled:      longest stall %6.1f ms; rows shown last changed %lld ms after the last "
                "letter, rows %lld ms; %lld rows shown%s\n",
                settleStall, qlonglong(typed.shownAt), qlonglong(typed.rowsAt),
                qlonglong(model.visibleRows().size()),
                showsExactly(model, expectedIDs(model, text)) ? "" : " (NOT those that match)");

    watch.start();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    const Settled cleared = waitUntilSettled(model);
    const double clearStall = watch.stop();
    std::printf("  cleared:            longest stall %6.1f ms; rows shown last changed after %lld ms; %lld rows%s\n",
                clearStall, qlonglong(cleared.shownAt), qlonglong(model.visibleRows().size()),
                showsExactly(model, expectedIDs(model, QString())) ? "" : " (NOT every row)");
    std::printf("  worst while typing: %.1f ms\n", worst);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Never the user's own preferences.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const QString folder = benchFolder(argc, argv, fileCount);

    // Two renamers that each name a different tenth of the files "party_…".
    const RenameSequence first = partyRenamer(QStringLiteral("A"), QStringLiteral("^IMG_(\\d{5}7)"));
    const RenameSequence second = partyRenamer(QStringLiteral("B"), QStringLiteral("^IMG_(\\d{4}3\\d)"));
    SessionEnvironment env = SessionEnvironment::production();
    env.standardStore = std::make_shared<PreferencesStore>();
    RenamePreviewViewModel model(QList<RenameSequence>{first, second}, env.standardStore, env);
    QuitGuard quitGuard([] {});
    quitGuard.setModel(&model);
    MainWindow window(model, quitGuard);
    window.resize(MainWindow::defaultSize);
    window.show();
    QApplication::processEvents();
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("filterField"));
    if (!field) {
        std::printf("no filter field\n");
        return 1;
    }

    QElapsedTimer loading;
    loading.start();
    model.setSort(FileSortField::name, true);
    model.addFiles({QUrl::fromLocalFile(folder)});
    waitUntilSettled(model);
    std::printf("%lld files in the list, every name known, after %.1f s\n", qlonglong(model.rows().size()),
                loading.elapsed() / 1000.0);

    field->setFocus();
    const QString text = QStringLiteral("party");
    bool useSecond = true;
    for (const int pace : {150, 40}) {
        std::printf("names known, a letter every %d ms\n", pace);
        typeAndClear(model, field, text, pace);
        std::printf("names pending (another renamer chosen first), a letter every %d ms\n", pace);
        const QString renamer = useSecond ? second.uuid : first.uuid;
        useSecond = !useSecond;
        typeAndClear(model, field, text, pace, [&] {
            model.selectRenamer(renamer);
            QApplication::processEvents();
        });
    }
    return 0;
}
