/*
 * Turns the moves an undo could not take back into rows for the rename summary. The moves are
 * first joined into one entry per file, then each file's present path is looked up among the
 * engine's failures to find the reason shown.
 */
#include "session/UndoLeftovers.h"

#include "engine/RenameEngine.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <QHash>

namespace {

QString quoted(const QString &path)
{
    return QStringLiteral("\u201C") + PathText::lastPathComponent(path) + QStringLiteral("\u201D");
}

// A path as a case-insensitive folder may spell it otherwise than the moves recorded it.
QString looseKey(const QString &path)
{
    return Text::nfc(path).toLower();
}

} // namespace

QList<RenameResultSummary::Failure> filesLeftByUndo(const FileMoves &failed,
                                                    const QList<RenameEngine::Failure> &failures,
                                                    const std::optional<QString> &firstError)
{
    // Each file: where it was before the rename, and where it is.
    struct Left
    {
        QString before;
        QString now;
    };
    QList<Left> files;
    QHash<QString, qsizetype> fileAt;
    fileAt.reserve(failed.size());
    // Joins chained moves by following each file's current path, so the moves must come in the
    // order they were made. For a swap, a→t, b→a, t→b, the third move finds the first file at t,
    // and the result is two files: a now at b, and b now at a.
    for (const FileMove &move : failed) {
        qsizetype file;
        if (const auto it = fileAt.constFind(move.from); it != fileAt.cend()) {
            file = it.value();
            // The file has left this path, so a later move from the same path must be taken as
            // another file's.
            fileAt.erase(it);
        } else {
            file = files.size();
            files.append(Left{move.from, {}});
        }
        files[file].now = move.to;
        fileAt.insert(move.to, file);
    }

    // The pointers refer into `failures`, which stays unchanged while they are used.
    QHash<QString, const RenameEngine::Failure *> reasonAt;
    QHash<QString, const RenameEngine::Failure *> reasonAtLoosely;
    reasonAt.reserve(failures.size());
    for (const RenameEngine::Failure &failure : failures) {
        reasonAt.insert(failure.path, &failure);
        reasonAtLoosely.insert(looseKey(failure.path), &failure);
    }

    QList<RenameResultSummary::Failure> temporary;
    QList<RenameResultSummary::Failure> others;
    for (const Left &file : std::as_const(files)) {
        const RenameEngine::Failure *failure = reasonAt.value(file.now);
        // The exact path is tried first because files whose names differ only in case share one
        // loose key, where the last failure inserted wins.
        if (!failure)
            failure = reasonAtLoosely.value(looseKey(file.now));
        const QString name = PathText::lastPathComponent(file.now);
        QString reason;
        bool underTemporaryName = RenameEngine::isTemporaryName(name);
        // A stranded file counts as being under a temporary name even if its name is not
        // recognised as one.
        if (failure && failure->error.isStranded()) {
            underTemporaryName = true;
            // The engine's sentence for a stranded file tells the user to rename it by hand;
            // here Retry Undo takes it back once a name is free.
            reason = QStringLiteral("It could be moved neither back to ") + quoted(file.before)
                     + QStringLiteral(" nor to its new name ") + quoted(failure->error.path) + QStringLiteral(". (")
                     + (failure->error.underlying ? failure->error.underlying->text() : QString())
                     + QStringLiteral(")");
        } else if (failure) {
            reason = failure->error.text();
        } else {
            // No failure names this path, so the undo's first error stands in, or a general
            // sentence if there is none.
            reason = firstError.value_or(QStringLiteral("It couldn't be moved back."));
        }
        RenameResultSummary::Failure row(name, PathText::deletingLastPathComponent(file.now), reason);
        row.originalName = PathText::lastPathComponent(file.before);
        row.underTemporaryName = underTemporaryName;
        (underTemporaryName ? temporary : others).append(std::move(row));
    }
    // Files under temporary names come first; within each group the order of `files` is kept.
    return temporary + others;
}
