/*
 * Builds the status bar's wording from plain numbers, so the same counts give the same text
 * wherever it is called.
 */
#include "window/files/StatusBarTexts.h"

namespace StatusBarTexts {

QString fileCount(qsizetype visible, qsizetype total)
{
    if (total == 0)
        return QStringLiteral("No files");
    if (visible == total)
        return QString::number(total) + (total == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    // Reached with no row visible too, as in "0 of 10 files shown".
    return QString::number(visible) + QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" files shown");
}

QString changeCount(int changed, bool incomplete)
{
    // Tested before the count, so that unfinished work shows even at 0: "0 will be renamed so
    // far".
    if (incomplete)
        return QString::number(changed) + QStringLiteral(" will be renamed so far");
    if (changed >= 1)
        return QString::number(changed) + QStringLiteral(" will be renamed");
    return {};
}

QString undoTitle(qsizetype batches)
{
    // The number appears from two batches on; 0 and 1 both give the plain title.
    return batches < 2 ? QStringLiteral("Undo Rename") : QStringLiteral("Undo Rename (%1)").arg(batches);
}

QString undoHelp(qsizetype batches)
{
    return batches < 2 ? QStringLiteral("Undo the last rename.")
                       : QStringLiteral("Undo the last rename. %1 renames can be undone, newest first.").arg(batches);
}

} // namespace StatusBarTexts
