/*
 * Builds the sidebar's popup menus and wires their items to the view and its model. The builders
 * read the model for what the menu shows, such as checked or enabled items, while the handlers
 * capture only identifiers and look names and contents up again when triggered. Handlers made here
 * go through onTriggered, which drops the call once the view is gone. The add menu instead borrows
 * ready-made actions from SidebarActions.
 */
#include "window/sidebar/SidebarMenus.h"

#include "session/RenamePreviewViewModel.h"
#include "window/RenamerView.h"
#include "window/SidebarActions.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace SidebarMenus {

namespace {

// Actions of a menu hold the view weakly: a menu may outlive a window being closed.
template <typename F>
void onTriggered(QAction *action, RenamerView &view, F f)
{
    QPointer<RenamerView> weak(&view);
    // The action is also the connection's context, so the connection ends with it. f is copied
    // into the handler and must therefore capture by value: the builder's locals are gone when the
    // user clicks.
    QObject::connect(action, &QAction::triggered, action, [weak, f] {
        if (weak)
            f(*weak);
    });
}

void exportRenamers(RenamerView &view, const QStringList &ids, bool includeFolders, const QString &suggestedName)
{
    // The panel is an optional callback; while none is set, exporting does nothing.
    if (view.parts().presentExportPanel)
        view.parts().presentExportPanel(view, ids, includeFolders, suggestedName);
}

} // namespace

QString menuText(const QString &name)
{
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}

QMenu *addMenu(RenamerView &view, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The view must already have its SidebarActions here. A QMenu does not own actions added as
    // objects, so deleting this menu leaves them usable elsewhere.
    const SidebarActions &actions = *view.sidebarActions();
    menu->addAction(actions.newRenamer());
    menu->addAction(actions.newFolder());
    menu->addSeparator();
    menu->addAction(actions.newFromTemplate());
    return menu;
}

QMenu *renamerMenu(RenamerView &view, const QString &renamerID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    onTriggered(menu->addAction(QStringLiteral("Rename")), view,
                [renamerID](RenamerView &v) { v.setInlineEdit(RenamerView::InlineEdit::renamer(renamerID)); });
    onTriggered(menu->addAction(QStringLiteral("Duplicate")), view,
                [renamerID](RenamerView &v) { v.model().duplicateRenamer(renamerID); });
    onTriggered(menu->addAction(QStringLiteral("Export…")), view, [renamerID](RenamerView &v) {
        exportRenamers(v, {renamerID}, false, v.model().renamerName(renamerID).value_or(QString()));
    });
    fillMoveToFolderMenu(menu->addMenu(QStringLiteral("Move to Folder")), view, renamerID);
    menu->addSeparator();
    onTriggered(menu->addAction(QStringLiteral("Delete")), view,
                [renamerID](RenamerView &v) { v.confirmDeleteRenamer(renamerID); });
    return menu;
}

QMenu *folderMenu(RenamerView &view, const QString &folderID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    onTriggered(menu->addAction(QStringLiteral("Rename Folder")), view,
                [folderID](RenamerView &v) { v.setInlineEdit(RenamerView::InlineEdit::folder(folderID)); });
    QAction *exportFolder = menu->addAction(QStringLiteral("Export Folder…"));
    // Enabled is decided once, as the menu is built; the list to export is read again on the
    // click.
    exportFolder->setEnabled(!view.model().folderRenamerIDs(folderID).isEmpty());
    onTriggered(exportFolder, view, [folderID](RenamerView &v) {
        exportRenamers(v, v.model().folderRenamerIDs(folderID), true, v.model().folderName(folderID));
    });
    menu->addSeparator();
    onTriggered(menu->addAction(QStringLiteral("Delete Folder")), view,
                [folderID](RenamerView &v) { v.model().deleteFolder(folderID); });
    return menu;
}

void fillMoveToFolderMenu(QMenu *menu, RenamerView &view, const QString &renamerID)
{
    RenamePreviewViewModel &model = view.model();
    const std::optional<QString> current = model.folderOfRenamer(renamerID);
    auto *location = new QActionGroup(menu);
    location->setExclusive(true);
    const auto addChoice = [&](const QString &text, const std::optional<QString> &folderID) {
        QAction *choice = menu->addAction(text);
        choice->setCheckable(true);
        // No folder means the top level, and two empty optionals compare equal, so "Top Level" is
        // checked for a renamer outside the folders.
        choice->setChecked(current == folderID);
        location->addAction(choice);
        onTriggered(choice, view, [renamerID, folderID](RenamerView &v) {
            // Choosing the already checked item still emits triggered. Without this test it would
            // move the renamer to the end of the folder it is already in.
            if (v.model().folderOfRenamer(renamerID) != folderID)
                v.model().moveRenamer(renamerID, folderID);
        });
    };
    addChoice(QStringLiteral("Top Level"), std::nullopt);
    for (const RenamePreviewViewModel::FolderRef &folder : model.sidebarFolders())
        addChoice(menuText(folder.name), folder.id);
    menu->addSeparator();
    onTriggered(menu->addAction(QStringLiteral("New Folder…")), view, [renamerID](RenamerView &v) {
        // The order matters: the folder must exist before the renamer can move into it and before
        // its name field can open, and both steps need the new identifier.
        const QString folderID = v.model().newFolder(QString());
        v.model().moveRenamer(renamerID, folderID);
        v.setInlineEdit(RenamerView::InlineEdit::folder(folderID));
    });
}

} // namespace SidebarMenus
