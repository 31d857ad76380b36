// The renamer inspector on long renamers: the time the window is away when a renamer of N
// actions is selected (its cards are built), the memory the process then holds, and the
// longest stall while the list is scrolled down (20 steps, then on to 2,000 cards). Goal:
// selecting a renamer of any length stays under 100 ms, and time and memory grow no faster
// than the cards built: a page of cards near the end of a long list costs what one near its
// start does.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_inspector [N...]

#include "EventLoopWatch.h"
#include "editor/RenamerInspectorView.h"
#include "model/RenameAction.h"
#include "session/RenamePreviewViewModel.h"
#include "support/SessionTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

namespace {

// The resident memory of the process, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Every kind of action in turn, as a long renamer made by hand or by a script holds them.
QList<RenameAction> actions(int count)
{
    const RenameActionType kinds[] = {RenameActionType::replace,      RenameActionType::customFormat,
                                      RenameActionType::convertCase,  RenameActionType::sequence,
                                      RenameActionType::addPrefix,    RenameActionType::removeCharacters,
                                      RenameActionType::setExtension, RenameActionType::dateFormat};
    QList<RenameAction> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(RenameAction::makeAction(kinds[i % std::size(kinds)]));
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {100, 1000, 4000, 20000};

    for (const int size : sizes) {
        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{{QStringLiteral("Short"), QStringLiteral("s"), actions(1)},
                                                           {QStringLiteral("Long"), QStringLiteral("l"), actions(size)}},
                                     t.store, t.env());
        RenamerInspectorView inspector(model, {});
        inspector.resize(420, 900);
        inspector.show();
        waitFor(100);
        const double before = residentMiB();

        EventLoopWatch watch;
        watch.start();
        QElapsedTimer clock;
        clock.start();
        model.selectRenamer(QStringLiteral("l"));
        const double selectMs = clock.nsecsElapsed() / 1e6;
        waitFor(200);
        const double selectStall = watch.stop();
        const double after = residentMiB();

        // Scrolled to the bottom in 20 steps, as a reader drags the scroll bar down.
        auto *scroll = inspector.findChild<QScrollArea *>(QStringLiteral("actionList"));
        watch.start();
        for (int step = 1; step <= 20; ++step) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            waitFor(30);
        }
        const double scrollStall = watch.stop();
        std::printf("%6d actions: selected in %8.1f ms, longest stall %8.1f ms, %7.1f MiB more; "
                    "%5lld cards after scrolling, longest stall %7.1f ms, %7.1f MiB more\n",
                    size, selectMs, selectStall, after - before, qlonglong(inspector.cards().size()), scrollStall,
                    residentMiB() - before);
        std::fflush(stdout);

        // A reader who goes on to the end of a long list: a page costs the same at its end
        // as at its start when building is linear.
        const qsizetype deep = std::min<qsizetype>(size, 2000);
        if (inspector.cards().size() < deep) {
            QElapsedTimer all;
            all.start();
            double lastStall = 0;
            while (inspector.cards().size() < deep) {
                const bool nearEnd = inspector.cards().size() + 2 * RenamerInspectorView::cardsPerPage >= deep;
                if (nearEnd)
                    watch.start();
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                waitFor(5);
                if (nearEnd)
                    lastStall = std::max(lastStall, watch.stop());
            }
            std::printf("        scrolled on to %lld cards in %.1f s; the last pages stall at most %.1f ms, "
                        "%.1f MiB more in all\n",
                        qlonglong(inspector.cards().size()), all.nsecsElapsed() / 1e9, lastStall,
                        residentMiB() - before);
            std::fflush(stdout);
        }
    }
    return 0;
}
