/*
 * Supplies the default factories and hooks a main window is assembled from, together with the
 * confirmed deletion that one of them performs. standard() only fills a value and returns it: no
 * widget exists until the window calls a factory with its view, and a caller can still add or
 * replace entries first. Entries not assigned here, such as inspector, templateGallery and
 * aiAssist, stay empty.
 */
#include "window/RenamerViewParts.h"

#include "platform/PreferenceNotifier.h"
#include "session/RenamePreviewViewModel.h"
#include "window/panels/AddFilesPanel.h"
#include "window/DeletionConfirmer.h"
#include "window/files/FilesPane.h"
#include "window/files/NoticeList.h"
#include "window/preview/PreviewPane.h"
#include "window/preview/QuickLookController.h"
#include "window/panels/RenameFromListSheet.h"
#include "window/result/RenameResultView.h"
#include "window/panels/RenamerFilePanels.h"
#include "window/sidebar/RenamerSidebar.h"
#include "window/RenamerView.h"
#include "window/files/StatusBar.h"

#include <QPointer>

namespace {

// Asks before a renamer is deleted, unless the user chose not to be asked, and deletes it.
void confirmAndDeleteRenamer(RenamerView &view, const QString &renamerID)
{
    // An identifier without a name still gets its question, with nothing between the quotation
    // marks.
    const QString name = view.model().renamerName(renamerID).value_or(QString());
    // The alert runs its own event loop: the window may go meanwhile, its store may not.
    const std::shared_ptr<PreferencesStore> store = view.preferences().store();
    // Becomes null if the view is destroyed while the question is open, which the plain reference
    // could not show.
    QPointer<RenamerView> alive(&view);
    const bool confirmed = DeletionConfirmer::confirm(QStringLiteral("Delete \u201C") + name + QStringLiteral("\u201D?"),
                                                      QStringLiteral("The renamer and its actions will be removed."),
                                                      DeletionConfirmer::deleteRenamerKey, *store, &view);
    if (confirmed && alive)
        alive->model().deleteRenamer(renamerID);
}

} // namespace

RenamerViewParts RenamerViewParts::standard()
{
    RenamerViewParts parts;
    parts.sidebar = [](RenamerView &view) { return new RenamerSidebar(view); };
    parts.filesPane = [](RenamerView &view) { return new FilesPane(view); };
    parts.resultView = [](RenamerView &view) { return new RenameResultView(view); };
    parts.notices = [](RenamerView &view) { return new NoticeList(view); };
    parts.statusBar = [](RenamerView &view) { return new StatusBar(view); };
    parts.confirmDeleteRenamer = confirmAndDeleteRenamer;
    parts.previewPane = [](RenamerView &view) { return new PreviewPane(view); };
    parts.previewFiles = [](RenamerView &, const QList<QUrl> &files) { QuickLookController::shared().show(files); };
    parts.renameFromList = makeRenameFromListSheet;
    // The leading :: reaches the free function; inside this member function the bare name would
    // find the field itself.
    parts.presentAddFilesPanel = ::presentAddFilesPanel;
    parts.presentExportPanel = [](RenamerView &view, const std::optional<QStringList> &renamerIDs, bool includeFolders,
                                  const QString &suggestedName) {
        // Unset stays unset and means all renamers, while an empty list becomes an empty set,
        // which is a different request. Order and duplicates are lost: "a", "b", "a" becomes the
        // set of "a" and "b".
        std::optional<QSet<QString>> ids;
        if (renamerIDs)
            ids = QSet<QString>(renamerIDs->cbegin(), renamerIDs->cend());
        ::presentExportPanel(&view, view.model(), ids, includeFolders, suggestedName);
    };
    return parts;
}
