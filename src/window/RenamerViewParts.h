#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class FileIntake;
class MenuBridge;
class QDialog;
class QWidget;
class RenamerView;

// What the main window is built from besides its own frame: the widget of each column,
// the sheets and panels it opens, and the services it registers with. Each is a factory
// or hook that gets the view (its controller is view.model(), its presentation state the
// view's fields). The window library fills what it builds itself (standard()); the
// application adds the parts of higher libraries, such as the editor's inspector:
//
//     RenamerViewParts parts = RenamerViewParts::standard();
//     parts.inspector = [](RenamerView &view) { return new RenamerInspectorView(view.model()); };
//
// An empty column factory gives an empty column; an empty sheet factory shows nothing
// (the sheet's flag goes back to false on the next loop turn); an empty hook does nothing.
struct RenamerViewParts
{
    using ColumnFactory = std::function<QWidget *(RenamerView &view)>;
    using SheetFactory = std::function<QDialog *(RenamerView &view)>;

    // The columns, left to right. The window gives each a header (the middle one titled
    // with the selected renamer's name or "Actions", the files column "Preview") and
    // keeps each within its width bounds; the factory gives only the content.
    ColumnFactory sidebar;   // the renamer sidebar with its bottom bar
    ColumnFactory inspector; // the actions of the selected renamer
    ColumnFactory filesPane; // the file list, its notices, overlays and toolbar controls

    // Sheets. Each is opened window-modally while its flag is true and sets the flag back
    // to false when the user closes it: Rename from List follows the controller's
    // isRenameFromListPresented, the others the view's showTemplates and showAIAssist.
    SheetFactory renameFromList;
    SheetFactory templateGallery;
    SheetFactory aiAssist;

    // Opens the Add Files panel (toolbar, empty state and menu bar call it).
    std::function<void(RenamerView &view)> presentAddFilesPanel;
    // Asks before deleting the renamer and deletes it (RenamePreviewViewModel::deleteRenamer)
    // when the user agrees or chose not to be asked. Used by the sidebar, its Delete key
    // and the menu bar.
    std::function<void(RenamerView &view, const QString &renamerID)> confirmDeleteRenamer;
    // Opens the export panel for the renamers with these ids (none: all renamers), each
    // with its sidebar folder's name when includeFolders, proposing suggestedName as the
    // file name. Used by the sidebar's Export… and Export Folder….
    std::function<void(RenamerView &view, const std::optional<QStringList> &renamerIDs, bool includeFolders,
                       const QString &suggestedName)>
        presentExportPanel;
    // Builds the preview pane that the files pane shows beside or below the list.
    std::function<QWidget *(RenamerView &view)> previewPane;
    // Builds the result screen that the files pane shows in the list's place while a
    // rename's result is shown; the pane owns it and alone decides when it shows.
    ColumnFactory resultView;
    // Build the notices shown under the list and the status bar under them; the files
    // pane places them through FileList::setNotices and FileList::setStatusBar.
    ColumnFactory notices;
    ColumnFactory statusBar;
    // Shows files in the file preview ("Preview" in the file list's row menu, which is
    // disabled while this is empty).
    std::function<void(RenamerView &view, const QList<QUrl> &files)> previewFiles;

    // Where the view registers as the receiver of files from outside and publishes its
    // values for the menu bar; null means the shared instances.
    FileIntake *fileIntake = nullptr;
    MenuBridge *menuBridge = nullptr;

    // The parts the window library builds itself: the renamer sidebar and the confirmed
    // deletion of a renamer.
    static RenamerViewParts standard();
};
