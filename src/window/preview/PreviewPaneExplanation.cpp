/*
 * Turns a rename row into the lines shown for its new name. The checks run in order and the first
 * that fits decides, so a pending name hides any problem, and a row that fits none is reported as
 * unchanged; the result has at least one line.
 */
#include "window/preview/PreviewPaneExplanation.h"

#include "window/common/NewNameCell.h"

QList<ExplanationLine> newNameExplanation(const RenameRow &row)
{
    using Style = ExplanationLine::Style;
    if (row.isNamePending)
        return {{QStringLiteral("Calculating\u2026"), Style::secondary}};
    if (row.isSkippedForMissingInfo)
        return {{row.rejectedName.value_or(row.newName), Style::struckOut},
                {missingInfoText(row.missingInfo) + QStringLiteral(" It will be skipped."), Style::orangeCaption}};
    // A missing or empty name would leave nothing to strike out, so words stand in for it.
    if (row.nameProblem)
        return {{row.rejectedName && !row.rejectedName->isEmpty() ? *row.rejectedName : QStringLiteral("(blank name)"),
                 Style::struckOut},
                {unusableNameReason(*row.nameProblem), Style::orangeCaption}};
    if (const std::optional<QString> reason = undecodablePathReason(row))
        return {{*row.rejectedName, Style::struckOut}, {*reason, Style::orangeCaption}};
    if (row.willRename()) {
        // Both notes can apply, giving three lines: name, added number, typed by hand.
        QList<ExplanationLine> lines{{row.newName, Style::semibold}};
        if (row.isDuplicate)
            lines.append({QStringLiteral("This name was already taken, so a number was added."), Style::orangeCaption});
        if (row.isManualName)
            lines.append({QStringLiteral("You typed this name."), Style::secondaryCaption});
        return lines;
    }
    return {{QStringLiteral("No change"), Style::secondary}};
}
