#pragma once

#include "window/style/Colors.h"

#include <QString>

struct RenameResultSummary;

// What the result screen shows for one batch's summary, decided apart from any widget.
// Undo failures come first, then a clean batch, then the listed failures, then failures
// that were only counted.
struct RenameResultState
{
    enum class Body {
        none,        // a clean batch that moved nothing
        location,    // "Your files are renamed in “Photos”."
        failureList, // the list of files not renamed, or not restored by an undo
        failedCount, // "3 failed. First error: …"
        undoFailed,  // "Undo could not restore every file. …" (an undo that listed no file)
    };

    bool success = true;
    QString symbol;        // "checkmark" or "exclamationmark.triangle"
    Colors::Named colour = Colors::Named::green;
    QString headline;      // "Renamed 3 files", "1 file is still renamed"
    Body body = Body::none;
    QString bodyText;      // the text of every body but the list; empty for the list
    QString failureHeader; // "1 file wasn’t renamed:", "2 files weren’t restored:" above the list
    QString undoLabel;     // "Undo" or "Retry Undo"
    bool showsKeep = true; // whether "Keep Files in List" is offered

    bool operator==(const RenameResultState &) const = default;
};

RenameResultState resultState(const RenameResultSummary &summary);
