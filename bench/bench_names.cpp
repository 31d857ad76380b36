// Names per second for a list of 100,000 in-memory file records under three renamers.
// Run: build/release/bench/bench_names (a Release build; see the report for figures).

#include "model/FileItem.h"
#include "model/RenamePlanner.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <vector>

namespace {

constexpr int fileCount = 100000;

std::vector<FileItem> makeFiles(const QString &pattern = QStringLiteral("/home/user/Pictures/Trip %1/IMG_%2.JPG"))
{
    std::vector<FileItem> files;
    files.reserve(fileCount);
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < fileCount; ++i) {
        const QString path = pattern.arg(i / 1000).arg(i, 5, 10, QChar(u'0'));
        FileItem file(QUuid::createUuid(), QUrl::fromLocalFile(path), std::nullopt, start.addSecs(qint64(i) * 3607),
                      std::nullopt, start, false, false);
        files.push_back(std::move(file));
    }
    return files;
}

const std::vector<FileItem> &files()
{
    static const std::vector<FileItem> list = makeFiles();
    return list;
}

// Names that are not ASCII, for the case styles: Greek capitals and accented Latin.
const std::vector<FileItem> &accentedFiles()
{
    static const std::vector<FileItem> list =
        makeFiles(QStringLiteral("/home/user/Pictures/%1/\u039f\u0394\u03a5\u03a3\u03a3\u0395\u0399\u0391 "
                                 "\u00c9T\u00c9 %2.JPG"));
    return list;
}

void runRenamer(benchmark::State &state, const RenameSequence &renamer,
                const std::vector<FileItem> &list = files())
{
    for (auto _ : state) {
        for (qint64 i = 0; i < qint64(list.size()); ++i) {
            RenamePlanner::NewName name = RenamePlanner::proposedName(list[size_t(i)], renamer, i);
            benchmark::DoNotOptimize(name);
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(list.size()));
    state.counters["names/s"] = benchmark::Counter(double(state.iterations()) * double(list.size()),
                                                   benchmark::Counter::kIsRate);
}

RenameSequence renamerWith(const RenameAction &action)
{
    RenameSequence renamer;
    renamer.name = QStringLiteral("bench");
    renamer.actions = {action};
    return renamer;
}

// (a) a custom format: File Name, "_", Sequence.
void BM_CustomFormatFileNameAndSequence(benchmark::State &state)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = {FormatToken::metadata(QStringLiteral("File Name")), FormatToken::literal(QStringLiteral("_")),
                     FormatToken::metadata(QStringLiteral("Sequence"))};
    runRenamer(state, renamerWith(action));
}

// (b) a regular expression replace with a template, on the base name.
void BM_RegexReplaceWithTemplate(benchmark::State &state)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::replace);
    action.isRegEx = true;
    action.applyToSelection = 0;
    action.find = QStringLiteral("IMG_(\\d+)");
    action.replace = QStringLiteral("Photo-$1");
    runRenamer(state, renamerWith(action));
}

// (c) a date format: Year-Month-Day File Name from the creation date.
void BM_DateFormat(benchmark::State &state)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::dateFormat);
    runRenamer(state, renamerWith(action));
}

// (d) change case of the base name, on names that are not ASCII: 1 lower, 3 capitalized.
void BM_ChangeCase(benchmark::State &state)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::convertCase);
    action.caseSelectionType = state.range(0);
    action.applyToSelection = 0;
    runRenamer(state, renamerWith(action), accentedFiles());
}

} // namespace

BENCHMARK(BM_CustomFormatFileNameAndSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeCase)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexReplaceWithTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateFormat)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
