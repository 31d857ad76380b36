#pragma once

#include "window/panels/FilePanel.h"

#include <QSet>
#include <QString>

#include <optional>

class QWidget;
class RenamePreviewViewModel;

// Exporting renamers to a renamers file and importing them from one, each a dialog on the
// window followed, where there is something to say, by an alert. Both return at once: the
// dialog is window-modal, the file is written or read off the window's thread, and the
// alert comes when that is done. `chooser` stands in for the file dialog (tests); none
// means the standard one.

// "Quorvantile Renamers": the file name proposed for all renamers.
QString defaultExportName();
// The file name proposed for a suggested name: "/" (which no file name can hold) written
// as ":", and the name cut short on a character boundary so that it fits in 255 bytes
// together with ".plist".
QString exportFileName(const QString &suggestedName);

// Exports the renamers with these ids (all when none), in sidebar order, with the names of
// their sidebar folders when `includeFolders`. Nothing to export: nothing happens. A file
// that cannot be written is left as it was, and the alert "Couldn't export the renamers"
// says why.
void presentExportPanel(QWidget *window, RenamePreviewViewModel &model, const std::optional<QSet<QString>> &renamerIDs,
                        bool includeFolders, const QString &suggestedName, const FileChooser &chooser = {});
// Imports the renamers of a file the user picks and says how many were new. Only a
// regular file of at most 16 MiB is read; anything else is "No renamers found".
void presentImportPanel(QWidget *window, RenamePreviewViewModel &model, const FileChooser &chooser = {});
