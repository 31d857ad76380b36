// The renamer inspector on long renamers. For a renamer of N actions it prints:
// - selecting it: the time the window is away while its cards are built, and the memory
//   the process then holds;
// - the scroll bar's thumb dragged to the end with the mouse: the longest stall, whether the
//   last action's card is then on screen, and how much of the renamer the bar stands for
//   (the list's height against the height of its cards, estimated from those built);
// - reading on: 300 page-downs, the longest stall, the memory and the action at the top;
// - every way actions come in: Add Action at the end, a template, an import that selects a
//   long renamer and a "Common starts" button, each the longest stall with the inspector and
//   the time the controller alone takes for the same step (its save and preview), and
//   whether the added action's card is on screen afterwards.
// Each stall is given twice: as the window waits for it (wall time) and as the window's
// thread works for it (its processor time between two turns of the event loop), which is
// what the stall would be on a quiet machine.
// Goal: no step of the inspector stalls the window over 100 ms, its memory stays bounded
// however far the list is read, and the bar stands for the whole renamer.
// Run (a Release build): QT_QPA_PLATFORM=offscreen build/release/bench/bench_inspector [N...]

#include "BenchActions.h"
#include "EventLoopWatch.h"
#include "editor/ActionCard.h"
#include "editor/RenamerInspectorView.h"
#include "model/RenameAction.h"
#include "model/RenamerTemplate.h"
#include "model/RenamersFile.h"
#include "session/RenamePreviewViewModel.h"
#include "support/PointerInput.h"
#include "support/SessionTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <array>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// The processor time of the calling thread, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The longest gap between two turns of the event loop, in wall time and in the window
// thread's processor time (a 1 ms timer notes both).
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_wall.start();
        m_lastWall = 0;
        m_lastCpu = threadCpuNs();
        m_longestWall = m_longestCpu = 0;
        m_timer.start();
    }
    // "W ms (C ms)": the longest stall as waited for and as worked for.
    QByteArray stop()
    {
        tick();
        m_timer.stop();
        return QByteArray::number(m_longestWall / 1e6, 'f', 1) + " ms (" + QByteArray::number(m_longestCpu / 1e6, 'f', 1) +
               " ms)";
    }

private:
    void tick()
    {
        const qint64 wall = m_wall.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longestWall = std::max(m_longestWall, wall - m_lastWall);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_lastWall = wall;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_wall;
    qint64 m_lastWall = 0, m_lastCpu = 0, m_longestWall = 0, m_longestCpu = 0;
};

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

QList<RenameSequence> library(int size)
{
    return {{QStringLiteral("Short"), QStringLiteral("s"), everyKindOfAction(1)},
            {QStringLiteral("Empty"), QStringLiteral("e"), {}},
            {QStringLiteral("Long"), QStringLiteral("l"), everyKindOfAction(size)}};
}

// The longest stall of the window while `step` runs on its next turn and the window then
// settles for `settle` ms.
QByteArray stallOf(const std::function<void()> &step, int settle = 300)
{
    StallWatch watch;
    watch.start();
    QTimer::singleShot(0, step);
    waitFor(settle);
    return watch.stop();
}

// The processor time the inspector takes for what the controller tells it: from the start
// of each of the controller's signals it follows to the end of its own handling of it.
// Made before the inspector, so that its first slots run before the inspector's.
class InspectorMeter
{
public:
    explicit InspectorMeter(RenamePreviewViewModel &model) : m_model(model)
    {
        for (auto signal : followed())
            QObject::connect(&m_model, signal, &m_model, [this] { m_started = threadCpuNs(); });
    }
    // Once the inspector is made: its slots are followed by these.
    void inspectorMade()
    {
        for (auto signal : followed())
            QObject::connect(&m_model, signal, &m_model, [this] { m_total += threadCpuNs() - m_started; });
    }
    // The inspector's time since the last call, in ms.
    double take()
    {
        const double ms = m_total / 1e6;
        m_total = 0;
        return ms;
    }

private:
    static std::array<void (RenamePreviewViewModel::*)(), 3> followed()
    {
        return {&RenamePreviewViewModel::renamersChanged, &RenamePreviewViewModel::selectedRenamerChanged,
                &RenamePreviewViewModel::renamerJustUsedChanged};
    }

    RenamePreviewViewModel &m_model;
    qint64 m_started = 0;
    qint64 m_total = 0;
};

// The processor time `step` takes on a controller of its own without a window: its save
// and preview.
double controllerAlone(int size, const std::optional<QString> &selected,
                       const std::function<void(RenamePreviewViewModel &)> &step)
{
    SessionTestEnvironment t;
    RenamePreviewViewModel model(library(size), t.store, t.env());
    model.selectRenamer(selected);
    const qint64 before = threadCpuNs();
    step(model);
    return (threadCpuNs() - before) / 1e6;
}

QScrollArea *listOf(RenamerInspectorView &inspector)
{
    return inspector.findChild<QScrollArea *>(QStringLiteral("actionList"));
}

// Whether the card of the renamer's last action is built and on screen.
bool lastCardShown(RenamerInspectorView &inspector, const RenamePreviewViewModel &model)
{
    const std::optional<RenameSequence> renamer = model.selectedRenamer();
    if (!renamer || renamer->actions.isEmpty())
        return false;
    QWidget *viewport = listOf(inspector)->viewport();
    for (ActionCard *card : inspector.cards()) {
        if (card->actionID() != renamer->actions.last().id || !card->isVisible())
            continue;
        const QRect shown(card->mapTo(viewport, QPoint(0, 0)), card->size());
        return viewport->rect().intersects(shown);
    }
    return false;
}

// The list's scrolled height against the height its cards would take, estimated from the
// cards built: 1.0 when the bar stands for the whole renamer.
double barCovers(RenamerInspectorView &inspector, const RenamePreviewViewModel &model)
{
    const QScrollBar *bar = listOf(inspector)->verticalScrollBar();
    const qsizetype count = model.selectedRenamer()->actions.size();
    double built = 0;
    for (ActionCard *card : inspector.cards())
        built += card->height() + 10;
    if (inspector.cards().isEmpty())
        return 0;
    const double whole = built / inspector.cards().size() * count;
    return (bar->maximum() + bar->pageStep()) / whole;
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
        RenamePreviewViewModel model(library(size), t.store, t.env());
        InspectorMeter meter(model);
        RenamerInspectorView inspector(model, {});
        meter.inspectorMade();
        inspector.resize(420, 900);
        inspector.show();
        waitFor(100);
        const double before = residentMiB();

        StallWatch watch;
        watch.start();
        model.selectRenamer(QStringLiteral("l"));
        waitFor(200);
        const QByteArray selectStall = watch.stop();
        std::printf("%6d actions: selected: the inspector %.1f ms, longest stall %s, %6.1f MiB more\n", size,
                    meter.take(), selectStall.constData(), residentMiB() - before);

        // The thumb dragged to the end, as a reader who wants the last actions does.
        QScrollBar *bar = listOf(inspector)->verticalScrollBar();
        watch.start();
        dragThumb(bar, 1.0, 20, [] { waitFor(15); });
        waitFor(200);
        const QByteArray dragStall = watch.stop();
        std::printf("        thumb dragged to the end: longest stall %s, last card on screen: %s, "
                    "%lld cards built, the bar stands for %.2f of the renamer, %6.1f MiB more\n",
                    dragStall.constData(), lastCardShown(inspector, model) ? "yes" : "no", qlonglong(inspector.cards().size()),
                    barCovers(inspector, model), residentMiB() - before);

        // Read on from the top, a page at a time.
        bar->setValue(0);
        waitFor(100);
        watch.start();
        double pagesMs = 0;
        double longestPageMs = 0;
        int pages = 0;
        for (; pages < 300 && bar->value() < bar->maximum(); ++pages) {
            const qint64 cpu = threadCpuNs();
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            const double ms = (threadCpuNs() - cpu) / 1e6;
            pagesMs += ms;
            longestPageMs = std::max(longestPageMs, ms);
            waitFor(5);
        }
        const QByteArray readStall = watch.stop();
        qsizetype topAction = 0;
        for (ActionCard *card : inspector.cards()) {
            if (card->mapTo(listOf(inspector)->viewport(), QPoint(0, card->height())).y() > 0) {
                const auto &list = model.selectedRenamer()->actions;
                for (qsizetype i = 0; i < list.size(); ++i) {
                    if (list.at(i).id == card->actionID()) {
                        topAction = i;
                        break;
                    }
                }
                break;
            }
        }
        std::printf("        300 page-downs: the inspector %.1f ms a page (at most %.1f), longest stall %s, at action "
                    "%lld, %lld cards built, %6.1f MiB more\n",
                    pagesMs / std::max(1, pages), longestPageMs, readStall.constData(), qlonglong(topAction), qlonglong(inspector.cards().size()), residentMiB() - before);

        // Actions coming in. Add Action at the end of the long renamer, seen from its top.
        bar->setValue(0);
        waitFor(100);
        meter.take();
        const QByteArray addStall = stallOf([&] { model.addAction(RenameActionType::customFormat); });
        const double addAlone = controllerAlone(size, QStringLiteral("l"), [](RenamePreviewViewModel &m) {
            m.addAction(RenameActionType::customFormat);
        });
        std::printf("        Add Action: the inspector %.1f ms, the controller alone %.1f ms, longest stall %s; "
                    "the new card on screen: %s\n",
                    meter.take(), addAlone, addStall.constData(), lastCardShown(inspector, model) ? "yes" : "no");

        const RenamerTemplate &photos = RenamerTemplate::catalogue().first();
        const QByteArray templateStall = stallOf([&] { model.addRenamerFromTemplate(photos); });
        const double templateAlone = controllerAlone(
            size, QStringLiteral("l"), [&](RenamePreviewViewModel &m) { m.addRenamerFromTemplate(photos); });
        std::printf("        a template: the inspector %.1f ms, the controller alone %.1f ms, longest stall %s\n",
                    meter.take(), templateAlone, templateStall.constData());

        model.selectRenamer(QStringLiteral("e"));
        waitFor(100);
        meter.take();
        auto *start = inspector.findChild<QPushButton *>(QStringLiteral("commonStart"));
        const QByteArray startStall = stallOf([&] { start->click(); });
        const double startAlone = controllerAlone(
            size, QStringLiteral("e"), [](RenamePreviewViewModel &m) { m.addAction(RenameActionType::replace); });
        std::printf("        Common starts: the inspector %.1f ms, the controller alone %.1f ms, longest stall %s\n",
                    meter.take(), startAlone, startStall.constData());

        const QList<LegacyStore::PortableRenamer> imported{
            {RenameSequence{QStringLiteral("Imported"), QString(), everyKindOfAction(size)}, {}}};
        const QByteArray importStall = stallOf([&] { model.importRenamers(imported); }, 500);
        const double importAlone = controllerAlone(
            size, std::nullopt, [&](RenamePreviewViewModel &m) { m.importRenamers(imported); });
        std::printf("        import selecting a renamer of %d actions: the inspector %.1f ms, the controller "
                    "alone %.1f ms, longest stall %s; %lld cards built\n",
                    size, meter.take(), importAlone, importStall.constData(), qlonglong(inspector.cards().size()));
        std::fflush(stdout);
    }
    return 0;
}
