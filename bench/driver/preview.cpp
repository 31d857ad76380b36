// quorvantile-bench preview DIR (--renamer FILE | --list FILE [--whole-name]) [--print]
// quorvantile-bench rename  DIR (--renamer FILE | --list FILE [--whole-name])
//
// Scans DIR with the default scan options and computes the new name of every file all at
// once, in list order, as the window does for a list it cannot show in chunks. The names come
// from the first renamer of a renamers file, or from a name list whose new names become the
// manual names of the files it matches (the others keep their names).
//
// preview --print writes one line per row: the path relative to DIR, a tab, the new name, a
// tab, and the problem: nothing, the unusable-name case (blank, hidden, tooLong), or
// "missing: " and the labels of the fields that had no value. A tab, line feed, carriage
// return or backslash inside a text is written "\t", "\n", "\r" or "\\", so each row stays
// one line of three columns. The last line is "rows N in T s". rename then renames the rows
// that change as one batch (SIGTERM, SIGINT and SIGHUP wait until it has ended), writes a line
// per failure as `batch` does (its fields escaped the same way) and last "renamed N, failed M
// in T s".
#include "LineFields.h"
#include "PoliteStop.h"
#include "Subcommand.h"

#include "engine/FileScanner.h"
#include "engine/NameList.h"
#include "engine/RenameEngine.h"
#include "engine/RenamePreview.h"
#include "model/RenamersFile.h"
#include "platform/PathText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Options
{
    QString dir;
    QString renamerFile;
    QString listFile;
    bool wholeName = false;
    bool print = false;
};

std::optional<Options> parseOptions(const QStringList &arguments, bool allowPrint, QString &problem)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--renamer") || argument == QLatin1String("--list")) {
            if (i + 1 >= arguments.size()) {
                problem = argument + QStringLiteral(" needs a file");
                return std::nullopt;
            }
            QString &file = argument == QLatin1String("--renamer") ? options.renamerFile : options.listFile;
            if (!file.isEmpty()) {
                problem = argument + QStringLiteral(" is given twice");
                return std::nullopt;
            }
            file = arguments[++i];
        } else if (argument == QLatin1String("--whole-name")) {
            options.wholeName = true;
        } else if (allowPrint && argument == QLatin1String("--print")) {
            options.print = true;
        } else if (argument.startsWith(QLatin1String("--")) || !options.dir.isEmpty()) {
            problem = QStringLiteral("unexpected argument: ") + argument;
            return std::nullopt;
        } else {
            options.dir = argument;
        }
    }
    if (options.dir.isEmpty())
        problem = QStringLiteral("no folder given");
    else if (!options.renamerFile.isEmpty() && !options.listFile.isEmpty())
        problem = QStringLiteral("--renamer and --list cannot be used together");
    else if (options.renamerFile.isEmpty() && options.listFile.isEmpty())
        problem = QStringLiteral("give --renamer FILE or --list FILE");
    else if (options.wholeName && options.listFile.isEmpty())
        problem = QStringLiteral("--whole-name goes with --list");
    else if (!QFileInfo(options.dir).isDir())
        problem = options.dir + QStringLiteral(" is not a folder");
    if (!problem.isEmpty())
        return std::nullopt;
    return options;
}

std::optional<QByteArray> readAll(const QString &file, QString &problem)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
        return std::nullopt;
    }
    return in.readAll();
}

std::optional<RenameSequence> firstRenamer(const QString &file, QString &problem)
{
    const auto bytes = readAll(file, problem);
    if (!bytes)
        return std::nullopt;
    const auto renamers = LegacyStore::portableRenamersFromPropertyList(*bytes);
    if (!renamers || renamers->isEmpty()) {
        problem = file + QStringLiteral(" holds no renamers");
        return std::nullopt;
    }
    return renamers->first().sequence;
}

// Gives the files the list matches their new names as manual names.
bool applyNameList(const QString &file, bool wholeName, QList<FileItem> &items, QString &problem)
{
    const auto bytes = readAll(file, problem);
    if (!bytes)
        return false;
    const auto text = NameList::decodeText(*bytes);
    if (!text) {
        problem = file + QStringLiteral(" is not readable text in any encoding a name list may use");
        return false;
    }
    const NameList list = NameList::parse(*text);
    QList<NameList::File> files;
    files.reserve(items.size());
    for (const FileItem &item : items)
        files.append({item.id, item.currentName});
    const NameList::Result result =
        list.apply(files, wholeName ? NameList::MatchMode::wholeName : NameList::MatchMode::startOfName);
    for (FileItem &item : items) {
        const auto it = result.names.constFind(item.id);
        if (it != result.names.cend())
            item.manualName = it.value();
    }
    return true;
}

QString problemColumn(const RenameRow &row)
{
    if (row.nameProblem) {
        switch (*row.nameProblem) {
        case RenameEngine::UnusableName::blank: return QStringLiteral("blank");
        case RenameEngine::UnusableName::hidden: return QStringLiteral("hidden");
        case RenameEngine::UnusableName::tooLong: return QStringLiteral("tooLong");
        }
    }
    if (!row.missingInfo.isEmpty())
        return QStringLiteral("missing: ") + row.missingInfo.join(QStringLiteral(", "));
    return {};
}

QString seconds(const QElapsedTimer &timer)
{
    return QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 3);
}

struct Preview
{
    QString dir; // absolute, standardized
    QList<RenameRow> rows;
    QStringList paths; // of the rows' items, in the same order (an item keeps its path as text)
};

// The whole preview; nothing on a bad input, with the reason in `problem`.
std::optional<Preview> computePreview(const Options &options, QString &problem)
{
    std::optional<RenameSequence> renamer;
    if (!options.renamerFile.isEmpty()) {
        renamer = firstRenamer(options.renamerFile, problem);
        if (!renamer)
            return std::nullopt;
    }
    Preview preview;
    preview.dir = PathText::standardizing(QFileInfo(options.dir).absoluteFilePath());
    QList<FileItem> items = FileScanner::scan({QUrl::fromLocalFile(preview.dir)}, ScanOptions{});
    if (!options.listFile.isEmpty() && !applyNameList(options.listFile, options.wholeName, items, problem))
        return std::nullopt;

    const RowFilter noFilter;
    const auto positions = RenamePreview::filterPositions(items, noFilter);
    const RenamePreview::Proposals names =
        RenamePreview::proposals(items, renamer, 0, positions, std::nullopt, {}, {});
    preview.rows = RenamePreview::rows(names.items, names.names, false, noFilter);
    preview.paths.reserve(names.items.size());
    for (const FileItem &item : names.items)
        preview.paths.append(item.path());
    return preview;
}

// Parses the arguments and computes the preview, timed from the start; nothing (the reason
// written on stderr) on a bad input.
struct Run
{
    Options options;
    Preview preview;
    QElapsedTimer timer;
};

std::optional<Run> start(const char *command, const QStringList &arguments, bool allowPrint)
{
    QString problem;
    Run run;
    run.timer.start();
    const auto options = parseOptions(arguments, allowPrint, problem);
    auto preview = options ? computePreview(*options, problem) : std::nullopt;
    if (!preview) {
        QTextStream(stderr) << "quorvantile-bench " << command << ": " << problem << '\n';
        return std::nullopt;
    }
    run.options = *options;
    run.preview = std::move(*preview);
    return run;
}

int runPreview(const QStringList &arguments)
{
    const auto run = start("preview", arguments, true);
    if (!run)
        return 2;
    const QString elapsed = seconds(run->timer);
    const Preview *preview = &run->preview;

    QByteArray out;
    if (run->options.print) {
        const QString prefix = preview->dir == QLatin1String("/") ? preview->dir : preview->dir + u'/';
        out.reserve(preview->rows.size() * 64);
        // Each text is encoded straight into the output, each on its own as toUtf8 would.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        auto appendText = [&](QStringView text) {
            const qsizetype at = out.size();
            out.resize(at + utf8.requiredSpace(text.size()));
            out.resize(utf8.appendToBuffer(out.data() + at, text) - out.constData());
        };
        // Each run of plain characters as it is, each separator escaped.
        auto append = [&](QStringView text) {
            qsizetype plain = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                const char escaped = LineFields::escapeLetter(c);
                if (!escaped)
                    continue;
                appendText(text.sliced(plain, i - plain));
                out += '\\';
                out += escaped;
                plain = i + 1;
            }
            appendText(text.sliced(plain));
        };
        for (qsizetype i = 0; i < preview->rows.size(); ++i) {
            const RenameRow &row = preview->rows[i];
            const QString &path = preview->paths[i];
            append(path.startsWith(prefix) ? QStringView(path).mid(prefix.size()) : QStringView(path));
            out += '\t';
            append(row.newName);
            out += '\t';
            if (row.nameProblem || !row.missingInfo.isEmpty())
                append(problemColumn(row));
            out += '\n';
        }
    }
    out += QStringLiteral("rows %1 in %2 s\n").arg(preview->rows.size()).arg(elapsed).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

int runRename(const QStringList &arguments)
{
    const PoliteStop stop;
    const auto run = start("rename", arguments, false);
    if (!run)
        return 2;
    if (stop.requested())
        return 0; // stopped before anything moved
    const Preview *preview = &run->preview;

    RenameEngine::MoveList moves;
    for (qsizetype i = 0; i < preview->rows.size(); ++i) {
        const RenameRow &row = preview->rows[i];
        if (!row.willRename())
            continue;
        const QString &path = preview->paths[i];
        moves.append({path, PathText::appendingPathComponent(PathText::deletingLastPathComponent(path), row.newName)});
    }
    const RenameEngine::BatchResult result = RenameEngine::renameBatch(moves);
    QTextStream out(stdout);
    for (const RenameEngine::Failure &failure : result.failures)
        out << "FAILED\t" << LineFields::escaped(failure.path) << '\t' << LineFields::escaped(failure.error.text()) << '\n';
    out << "renamed " << result.renamed << ", failed " << result.failed << " in " << seconds(run->timer) << " s\n";
    return 0;
}

const Subcommand preview{"preview", "DIR (--renamer FILE | --list FILE [--whole-name]) [--print]", &runPreview};
const Subcommand rename{"rename", "DIR (--renamer FILE | --list FILE [--whole-name])", &runRename};

} // namespace
