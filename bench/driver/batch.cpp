// quorvantile-bench batch FILE [--undo]
//
// FILE: UTF-8, one pair a line: an absolute source path, a tab, an absolute destination path
// in the same folder. Paths are standardized ("dir//x" and "dir/./x" are "dir/x"). The pairs
// are planned as a preview plans them (every source that moves is marked vacating first, then
// each pair is planned in list order) and renamed as one batch. SIGTERM, SIGINT and SIGHUP
// wait until the batch (or the undo) has ended. The NUMBERED and FAILED lines escape their
// fields as `preview --print` does (see LineFields).
#include "LineFields.h"
#include "PoliteStop.h"
#include "Subcommand.h"

#include "engine/DestinationPlanner.h"
#include "engine/RenameEngine.h"
#include "engine/UnusableNameError.h"
#include "platform/FileOperations.h"
#include "platform/PathText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <utility>

namespace {

using namespace RenameEngine;

struct Pair
{
    QString from;
    QString to;
};

std::optional<QList<Pair>> readPairs(const QString &file, QString &problem)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = in.readAll();
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3); // a byte order mark is not part of the first path
    if (!text.isValidUtf8()) {
        problem = QStringLiteral("%1 is not UTF-8 text").arg(file);
        return std::nullopt;
    }
    // Each path is decoded straight from its bytes, without a copy of the whole text between.
    QList<Pair> pairs;
    pairs.reserve(text.count('\n') + 1);
    int lineNumber = 0;
    while (!text.isEmpty()) {
        ++lineNumber;
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        const QByteArrayView from = tab < 0 ? line : line.first(tab);
        const QByteArrayView to = tab < 0 ? QByteArrayView() : line.sliced(tab + 1);
        if (tab < 0 || !from.startsWith('/') || !to.startsWith('/') || to.contains('\t')) {
            problem = QStringLiteral("line %1: expected an absolute source path, a tab and an absolute destination path")
                          .arg(lineNumber);
            return std::nullopt;
        }
        pairs.append({PathText::standardizing(QString::fromUtf8(from)), PathText::standardizing(QString::fromUtf8(to))});
    }
    return pairs;
}

QString seconds(const QElapsedTimer &timer)
{
    return QString::number(double(timer.nsecsElapsed()) / 1e9, 'f', 2);
}

int runBatch(const QStringList &arguments)
{
    const PoliteStop stop;
    QTextStream err(stderr);
    const bool undo = arguments.contains(QStringLiteral("--undo"));
    QStringList files = arguments;
    files.removeAll(QStringLiteral("--undo"));
    if (files.size() != 1 || files.first().startsWith(QLatin1String("--"))) {
        err << "usage: quorvantile-bench batch FILE [--undo]\n";
        return 2;
    }
    QString problem;
    auto pairs = readPairs(files.first(), problem);
    if (!pairs) {
        err << "quorvantile-bench batch: " << problem << '\n';
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    QTextStream out(stdout);
    FileOperations &ops = FileOperations::system();

    // Plan as a preview does. The pairs and the planner are let go before the batch runs, so
    // that it reuses their memory.
    MoveList moves;
    int failedBeforeMoving = 0;
    {
        const QList<Pair> given = *std::exchange(pairs, std::nullopt);
        const qsizetype n = given.size();
        // Each pair's folder and wanted name, worked out once; a folder shared by the pairs
        // before it is the same string.
        QList<QString> folders(n), wantedNames(n);
        for (qsizetype i = 0; i < n; ++i) {
            const QString &from = given.at(i).from;
            folders[i] = i > 0 && isPlainlyIn(from, folders.at(i - 1)) ? folders.at(i - 1)
                                                                        : PathText::deletingLastPathComponent(from);
            wantedNames[i] = PathText::lastPathComponent(given.at(i).to);
        }
        DestinationPlanner planner(&ops);
        for (qsizetype i = 0; i < n; ++i) {
            if (given.at(i).from != given.at(i).to)
                planner.markVacating(given.at(i).from, wantedNames.at(i));
        }
        moves.reserve(n);
        const auto fail = [&](const QString &source, const QString &reason) {
            out << "FAILED\t" << LineFields::escaped(source) << '\t' << LineFields::escaped(reason) << '\n';
            ++failedBeforeMoving;
        };
        for (qsizetype i = 0; i < n; ++i) {
            const Pair &pair = given.at(i);
            const QString &folder = folders.at(i);
            const QString &wantedName = wantedNames.at(i);
            const QString currentName = PathText::lastPathComponent(pair.from);
            if (!isPlainlyIn(pair.to, folder) && PathText::deletingLastPathComponent(pair.to) != folder) {
                fail(pair.from, QStringLiteral("The new path is in another folder."));
                continue;
            }
            if (const auto problem = nameProblem(wantedName, currentName)) {
                fail(pair.from, UnusableNameError{currentName, sanitizedName(wantedName), *problem}.text());
                continue;
            }
            const PlannedDestination planned = planner.plan(wantedName, folder, pair.from, false);
            if (planned.problem) {
                fail(pair.from, UnusableNameError{currentName, sanitizedName(wantedName), *planned.problem}.text());
                continue;
            }
            if (planned.path != pair.to)
                out << "NUMBERED\t" << LineFields::escaped(pair.from) << '\t' << LineFields::escaped(planned.path) << '\n';
            moves.append(Move{pair.from, planned.path});
        }
    }

    if (stop.requested())
        return 0; // stopped before anything moved
    const BatchResult result = renameBatch(moves, ops);
    for (const Failure &failure : result.failures)
        out << "FAILED\t" << LineFields::escaped(failure.path) << '\t' << LineFields::escaped(failure.error.text()) << '\n';
    out << "renamed " << result.renamed << ", failed " << (result.failed + failedBeforeMoving) << " in "
        << seconds(timer) << " s\n";
    out.flush();

    if (undo && !stop.requested()) {
        timer.restart();
        const UndoResult undone = undoBatch(result.performed, result.stamps, ops);
        for (const Failure &failure : undone.failures)
            out << "UNDO FAILED\t" << LineFields::escaped(failure.path) << '\t'
                << LineFields::escaped(failure.error.text()) << '\n';
        out << "undo: restored " << undone.restored << ", failed " << undone.failed << " in " << seconds(timer)
            << " s\n";
    }
    return 0;
}

const Subcommand batch{"batch", "FILE [--undo]", &runBatch};

} // namespace
