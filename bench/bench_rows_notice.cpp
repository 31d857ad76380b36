// What a table of 100,000 rows costs the controller per rowsChanged: the notice that tells
// it which rows changed (one range of names arriving, or nothing), beside the comparison
// of the rows that assigning them already makes. The table itself then touches only the
// rows of the range.
// Run: build/release/bench/bench_rows_notice (a Release build).

#include "session/VisibleRowsChange.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 100000;
// The ranges after the first are an eighth of the list.
constexpr int rangeStart = 12500;
constexpr int rangeLength = rowCount / 8;

QList<RenameRow> pendingRows()
{
    const QDateTime date = QDateTime::currentDateTime();
    QList<RenameRow> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        RenameRow row;
        row.id = QUuid::createUuid();
        row.oldName = QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QChar(u'0'));
        row.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/") + row.oldName);
        row.dateAdded = row.dateModified = row.dateTaken = date;
        row.isNamePending = true;
        rows.append(row);
    }
    return rows;
}

const QList<RenameRow> &before()
{
    static const QList<RenameRow> rows = pendingRows();
    return rows;
}

// The same rows as a list of its own, a range of them named.
QList<RenameRow> withRangeNamed(qsizetype start, qsizetype length)
{
    QList<RenameRow> rows(before().cbegin(), before().cend());
    for (qsizetype i = start; i < start + length; ++i) {
        rows[i].isNamePending = false;
        rows[i].newName = QStringLiteral("Photo ") + QString::number(i) + QStringLiteral(".jpg");
        rows[i].proposedName = rows[i].newName;
    }
    return rows;
}

void BM_NoticeOfOneRangeOf100k(benchmark::State &state)
{
    const QList<RenameRow> after = withRangeNamed(rangeStart, rangeLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(VisibleRowsChange::between(before(), after));
}
BENCHMARK(BM_NoticeOfOneRangeOf100k)->Unit(benchmark::kMillisecond);

// Nothing changed, in a list of its own: every row is compared.
void BM_NoticeOfEqualCopyOf100k(benchmark::State &state)
{
    const QList<RenameRow> after = withRangeNamed(0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(VisibleRowsChange::between(before(), after));
}
BENCHMARK(BM_NoticeOfEqualCopyOf100k)->Unit(benchmark::kMillisecond);

// What assigning the rows already costs: their comparison with the rows before.
void BM_RowsComparisonOf100k(benchmark::State &state)
{
    const QList<RenameRow> after = withRangeNamed(rangeStart, rangeLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(before() == after);
}
BENCHMARK(BM_RowsComparisonOf100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
