#pragma once

#include <QString>

class RenamePreviewViewModel;

// The texts of the status bar under the file list, apart from any widget.
namespace StatusBarTexts {

// "No files", "1 file", "12 files", or "4 of 10 files shown".
QString fileCount(qsizetype visible, qsizetype total);
// "12 will be renamed", "… so far" while names are still being worked out; empty with
// nothing to rename.
QString changeCount(int changed, bool incomplete);
// "Undo Rename" or "Undo Rename (3)", with its help, for the batches that can be undone.
QString undoTitle(qsizetype batches);
QString undoHelp(qsizetype batches);

} // namespace StatusBarTexts
