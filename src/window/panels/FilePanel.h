#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class PreferencesStore;
class QFileDialog;
class QWidget;

// What the window asks of a file dialog: one file to open, or a name to save under.
struct FilePanelRequest
{
    enum class Mode { open, save };
    Mode mode = Mode::open;
    QString acceptLabel;     // the confirming button: "Export", "Import", "Open"
    QString message;         // a sentence shown in the dialog
    QStringList nameFilters; // "Renamers (*.plist)"; the first is chosen
    QString defaultSuffix;   // saving: added to a typed name without one
    QString suggestedName;   // saving: the proposed file name, suffix included
    // Where the folder of the last file chosen is kept from one launch to the next (the
    // controller's preferences); none keeps it for this process only.
    std::shared_ptr<PreferencesStore> folderMemory;
};

// Asks for a file on behalf of `window`; `done` gets the chosen path, or none when the
// user cancels. It answers after the dialog closes, on the window's thread. Tests hand
// in their own, which answers with a path at once.
using FileChooser = std::function<void(QWidget *window, const FilePanelRequest &request,
                                       std::function<void(const std::optional<QString> &path)> done)>;

namespace FilePanel {

// The dialog for a request: Qt's own file dialog (the desktop's cannot show a message),
// the message in a label of its layout. Not yet shown.
QFileDialog *makeDialog(QWidget *window, const FilePanelRequest &request);
// The preferences key of the folder of the file last chosen.
inline constexpr char lastFolderKey[] = "FilePanelLastFolder";

// The standard chooser: makeDialog's dialog, opened window-modally. The next dialog starts
// in the folder of the file last chosen (picked, or typed as a path), also after a restart
// when the request says where to keep it.
void choose(QWidget *window, const FilePanelRequest &request, std::function<void(const std::optional<QString> &)> done);
// `chooser` when it is set, else choose().
FileChooser orStandard(const FileChooser &chooser);

} // namespace FilePanel
