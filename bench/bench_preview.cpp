// The preview of 100,000 files in one real folder (made once in the temporary folder):
// the time until the first 250 rows are named when the list is shown in chunks (placeholder
// rows for the whole list, then the first range named and planned), and the rows of the
// whole list at once from known names.
// Run: build/release/bench/bench_preview (a Release build).

#include "engine/FileScanner.h"
#include "engine/RenamePreview.h"
#include "model/RenameAction.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <span>

namespace {

constexpr int fileCount = 100000;
constexpr qsizetype firstChunk = 250;

// QTemporaryDir removes the folder when this object goes, so the paths in `items` hold only as
// long as it lives.
struct Folder
{
    QTemporaryDir dir;
    QList<FileItem> items;

    Folder()
    {
        for (int i = 0; i < fileCount; ++i) {
            // The number is padded with zeros to six digits, so file 42 is IMG_000042.jpg and text
            // order is number order.
            QFile file(dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QChar(u'0'))));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create the benchmark files");
        }
        // The scan has to follow the loop, since it lists what is on disk at that moment.
        items = FileScanner::scan({QUrl::fromLocalFile(dir.path())});
    }
};

// Made on the first call and kept until exit. The benchmarks call it ahead of their loops, so
// creating and scanning the files is not timed.
const Folder &folder()
{
    static const Folder f;
    return f;
}

RenameSequence formatRenamer()
{
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = {FormatToken::literal(QStringLiteral("Photo ")), FormatToken::metadata(QStringLiteral("Sequence"))};
    action.sequenceDigits = 6;
    return RenameSequence{QStringLiteral("bench"), QStringLiteral("B"), {action}};
}

void BM_FirstChunkOf100k(benchmark::State &state)
{
    const QList<FileItem> &items = folder().items;
    const RenameSequence renamer = formatRenamer();
    const RowFilter filter;
    for (auto _ : state) {
        // Built anew in each pass, because the copy below overwrites the first rows.
        QList<RenameRow> rows = RenamePreview::pendingRows(std::span(items.cbegin(), items.cend()));
        const QList<FileItem> range = items.mid(0, firstChunk);
        // Taken from the whole list rather than from `range`, so the figure includes a pass over
        // all 100,000 items.
        const auto positions = RenamePreview::filterPositions(items, filter);
        const RenamePreview::Proposals names =
            RenamePreview::proposals(range, renamer, 0, positions, std::nullopt, {}, {});
        // A fresh planner per pass, so destinations planned in one pass cannot affect the next.
        RenameEngine::DestinationPlanner planner;
        const QList<RenameRow> named = RenamePreview::chunkRows(names.items, names.names, false, filter, planner);
        // The range starts at item 0, so its rows replace the placeholders from the front; a later
        // range would need its own offset.
        std::copy(named.cbegin(), named.cend(), rows.begin());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FirstChunkOf100k)->Unit(benchmark::kMillisecond);

// Times the names alone, for the full list and without filter positions; no rows are built.
void BM_NamesOf100k(benchmark::State &state)
{
    const QList<FileItem> &items = folder().items;
    const RenameSequence renamer = formatRenamer();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenamePreview::proposals(items, renamer, 0, std::nullopt, std::nullopt, {}, {}));
}
BENCHMARK(BM_NamesOf100k)->Unit(benchmark::kMillisecond);

void BM_RowsOf100k(benchmark::State &state)
{
    const QList<FileItem> &items = folder().items;
    // Worked out before the loop, which leaves only the building of rows in the figure.
    const RenamePreview::Proposals names =
        RenamePreview::proposals(items, formatRenamer(), 0, std::nullopt, std::nullopt, {}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(RenamePreview::rows(names.items, names.names, false, RowFilter{}));
}
BENCHMARK(BM_RowsOf100k)->Unit(benchmark::kMillisecond);

void BM_SortByName100k(benchmark::State &state)
{
    const QList<FileItem> &items = folder().items;
    // The shared list is const, so each pass sorts the same input, in scan order.
    for (auto _ : state)
        benchmark::DoNotOptimize(RenamePreview::sortItems(items, FileSortField::name, false));
}
BENCHMARK(BM_SortByName100k)->Unit(benchmark::kMillisecond);

void BM_TextFilter100k(benchmark::State &state)
{
    const QList<FileItem> &items = folder().items;
    const QList<RenameRow> rows = RenamePreview::pendingRows(std::span(items.cbegin(), items.cend()));
    // With six digits, 0999 begins the numbers 099900 to 099999: 100 of the 100,000 names,
    // provided case is ignored.
    const RowFilter filter{QStringLiteral("img_0999")};
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.filter(rows));
}
BENCHMARK(BM_TextFilter100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
