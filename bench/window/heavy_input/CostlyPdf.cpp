#include "HeavyInputCases.h"
#include "PreviewStage.h"
#include "support/TestPdf.h"

#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// Sets the process's peak resident memory (VmHWM) back to what it holds now, once the
// memory that making the test file took is given back, so that the peak measured is the
// preview's.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// Processor time, in seconds, of this process and of its helpers that have ended.
double processorSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        if (::getrusage(who, &usage) == 0)
            total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

} // namespace

// The longest stall of the window's thread while a one-page PDF of 3 million text
// operations is previewed in the pane, the process's peak memory meanwhile, and what it
// still holds once another file is selected.
int HeavyInput::costlyPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("costly.pdf"));
    writeHeavyPdf(pdf, 3'000'000);
    QFile note(dir.filePath(QStringLiteral("note.txt")));
    if (note.open(QIODevice::WriteOnly))
        note.write("another file\n");
    note.close();

    std::printf("costlyPdf: a one-page PDF of 3 million text operations (%.1f MB on disk)\n",
                QFileInfo(pdf).size() / 1048576.0);
    PreviewStage stage(dir.path());
    waitFor(500);
    resetPeakMemory();
    const double before = PreviewStage::memoryMB("VmRSS:");
    std::printf("  resident before the preview %7.1f MB\n", before);

    int failed = 0;
    double stall = 0;
    // The pages are drawn after the preview is in place: watch on for a few more seconds.
    EventLoopWatch watch;
    watch.start();
    if (!measurePreview(
            "pane, costly PDF", [&stage] { stage.select(QStringLiteral("costly.pdf")); },
            [&stage] { return stage.pane(); }, &stall))
        ++failed;
    waitFor(5000);
    const double drawing = watch.stop();
    const double drawn = PreviewStage::memoryMB("VmRSS:");
    std::printf("  longest stall over 6 s after selecting it %7.1f ms (at %.0f ms)\n", drawing, watch.longestAt());

    watch.start();
    stage.select(QStringLiteral("note.txt"));
    waitFor(1000);
    // Whatever still works on the PDF a second after it was left.
    const double processorBefore = processorSeconds();
    waitFor(2000);
    const double processorAfter = processorSeconds();
    const double leaving = watch.stop();
    const double after = PreviewStage::memoryMB("VmRSS:");
    const double peak = PreviewStage::memoryMB("VmHWM:");
    std::printf("  longest stall after selecting another file %7.1f ms\n", leaving);
    std::printf("  resident 6 s after selecting it %7.1f MB (+%.1f MB)\n", drawn, drawn - before);
    std::printf("  resident 3 s after another file was selected %7.1f MB (+%.1f MB)\n", after, after - before);
    std::printf("  processor time from 1 s to 3 s after another file was selected %5.2f s\n",
                processorAfter - processorBefore);
    std::printf("  peak resident (VmHWM) %7.1f MB (+%.1f MB)\n", peak, peak - before);
    std::printf("costlyPdf: longest stall %.1f ms (goal: at most 100 ms)\n", std::max({stall, drawing, leaving}));
    std::fflush(stdout);
    return failed;
}
