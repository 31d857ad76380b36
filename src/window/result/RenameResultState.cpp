/*
 * Turns a summary's counts and failures into the texts, symbol, colour and choice of body for a
 * result screen. Failures of an undo are looked at first and return early, so the “Renamed”
 * headline and the batch's own failures are reached only when there are none. Within both branches
 * a list of failures is preferred, and a sentence stands in when the list is empty.
 */
#include "window/result/RenameResultState.h"

#include "session/RenameResultSummary.h"

namespace {

QString files(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

} // namespace

RenameResultState resultState(const RenameResultSummary &summary)
{
    RenameResultState state;
    // Either kind of failure alone turns the state into a warning.
    state.success = summary.failed <= 0 && summary.undoFailures <= 0;
    state.symbol = state.success ? QStringLiteral("checkmark") : QStringLiteral("exclamationmark.triangle");
    state.colour = state.success ? Colors::Named::green : Colors::Named::orange;
    state.undoLabel = summary.undoFailures > 0 ? QStringLiteral("Retry Undo") : QStringLiteral("Undo");
    state.showsKeep = summary.undoFailures <= 0;

    if (summary.undoFailures > 0) {
        state.headline = QString::number(summary.undoFailures)
                         + (summary.undoFailures == 1 ? QStringLiteral(" file is") : QStringLiteral(" files are"))
                         + QStringLiteral(" still renamed");
        if (!summary.failures.isEmpty()) {
            // Each file left with where it is, the name it should get back and why not.
            state.body = RenameResultState::Body::failureList;
            // Counts the rows listed below it, while the headline counts undoFailures.
            state.failureHeader = summary.failures.size() == 1
                                      ? QStringLiteral("1 file wasn\u2019t restored:")
                                      : QString::number(summary.failures.size())
                                            + QStringLiteral(" files weren\u2019t restored:");
            return state;
        }
        state.body = RenameResultState::Body::undoFailed;
        state.bodyText = QStringLiteral("Undo could not restore every file. Resolve the filename conflict, then retry.");
        return state;
    }

    state.headline = QStringLiteral("Renamed ") + files(summary.renamed);
    if (summary.failed <= 0) {
        // Without a phrase for the place, body and bodyText keep their defaults and the headline
        // stands alone.
        if (const std::optional<QString> where = summary.locationPhrase()) {
            state.body = RenameResultState::Body::location;
            state.bodyText = QStringLiteral("Your files are renamed ") + *where + u'.';
        }
    } else if (!summary.failures.isEmpty()) {
        state.body = RenameResultState::Body::failureList;
        state.failureHeader = summary.failed == 1 ? QStringLiteral("1 file wasn\u2019t renamed:")
                                                  : QString::number(summary.failed)
                                                        + QStringLiteral(" files weren\u2019t renamed:");
    } else {
        state.body = RenameResultState::Body::failedCount;
        state.bodyText = QString::number(summary.failed) + QStringLiteral(" failed.");
        // The count stands by itself when no first error was recorded: “2 failed.”
        if (summary.firstError)
            state.bodyText += QStringLiteral(" First error: ") + *summary.firstError;
    }
    return state;
}
