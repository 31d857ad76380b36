#pragma once

#include "window/FileSelectionCommand.h"
#include "window/RenamerViewParts.h"
#include "window/SidebarCommands.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class ColumnPane;
class PreferenceNotifier;
class QSplitter;
class QToolBar;
class RenamePreviewViewModel;
class SheetSlot;
class SidebarActions;
class StatusAlert;

// The whole content of the main window: the renamer sidebar, the actions of the selected
// renamer and the files, side by side in a splitter, with the sheets and the status alert
// that belong to the window.
//
// The view holds presentation state only (what is selected, edited in place, shown or
// focused); everything else is the controller's, and every change of files or renamers
// goes through the controller's operations. The columns and sheets are plugged in through
// RenamerViewParts; they read and write the fields below and follow their change signals.
// All state starts at its default whenever a view is made; only showPreviewPane is stored.
class RenamerView final : public QWidget
{
    Q_OBJECT

public:
    // The sidebar item being renamed in place.
    struct InlineEdit
    {
        enum class Kind { renamer, folder };
        Kind kind = Kind::renamer;
        QString id; // a renamer's uuid or a sidebar folder's id

        static InlineEdit renamer(const QString &id) { return {Kind::renamer, id}; }
        static InlineEdit folder(const QString &id) { return {Kind::folder, id}; }
        bool operator==(const InlineEdit &) const = default;
    };

    // Width of the file list's badge column.
    static constexpr int badgeColumnWidth = 66;

    explicit RenamerView(RenamePreviewViewModel &model, RenamerViewParts parts = RenamerViewParts::standard(),
                         QWidget *parent = nullptr);
    ~RenamerView() override;

    RenamePreviewViewModel &model() const { return m_model; }
    const RenamerViewParts &parts() const { return m_parts; }
    // The notifier of the controller's preferences store (showPreviewPane lives there).
    PreferenceNotifier &preferences() const { return *m_preferences; }

    // --- presentation state ---------------------------------------------------------------
    // Rows selected in the file list (row ids are the files' ids).
    const QSet<QUuid> &selectedRows() const { return m_selectedRows; }
    void setSelectedRows(const QSet<QUuid> &rows);
    // The anchor of a Shift-click range in the file list.
    const std::optional<QUuid> &fileSelectionAnchor() const { return m_fileSelectionAnchor; }
    void setFileSelectionAnchor(const std::optional<QUuid> &anchor) { m_fileSelectionAnchor = anchor; }
    // Files are being dragged over the files pane.
    bool isDropTargeted() const { return m_isDropTargeted; }
    void setDropTargeted(bool targeted);
    // The preview pane is shown (stored under "ShowPreviewPane", shared with the menu bar).
    bool showPreviewPane() const;
    void setShowPreviewPane(bool shown);
    // The row the preview pane shows.
    const std::optional<QUuid> &previewedID() const { return m_previewedID; }
    void setPreviewedID(const std::optional<QUuid> &id);
    // The sidebar item renamed in place; at most one. Only the matching item shows the field.
    const std::optional<InlineEdit> &inlineEdit() const { return m_inlineEdit; }
    void setInlineEdit(const std::optional<InlineEdit> &edit);
    // The sheets of the sidebar.
    bool showAIAssist() const { return m_showAIAssist; }
    void setShowAIAssist(bool shown);
    bool showTemplates() const { return m_showTemplates; }
    void setShowTemplates(bool shown);
    // Keyboard focus belongs in the file list's filter field (Ctrl+F sets it; the field
    // clears it when it loses focus).
    bool filterFocused() const { return m_filterFocused; }
    void setFilterFocused(bool focused);
    // Collapsed sidebar folders, by folder id; every folder starts expanded.
    const QSet<QString> &collapsedFolders() const { return m_collapsedFolders; }
    void setCollapsedFolders(const QSet<QString> &folders);
    // The sidebar folder header under a drag.
    const std::optional<QString> &dropTargetFolderID() const { return m_dropTargetFolderID; }
    void setDropTargetFolderID(const std::optional<QString> &folderID);
    // The row whose new name is typed in place.
    const std::optional<QUuid> &editingNewNameID() const { return m_editingNewNameID; }
    void setEditingNewNameID(const std::optional<QUuid> &id);

    // --- operations shared by the columns and the menu bar ----------------------------------
    // Runs a controller operation, then empties the file selection.
    void performAndClearSelection(const std::function<void()> &operation);
    // Removes the selected files from the list, then empties the selection.
    void removeSelectedFiles();
    // Files handed in from outside (FileIntake): added if the controller allows, then the
    // selection is emptied. The controller reports a refusal in its status message.
    void receiveIncomingFiles(const QList<QUrl> &urls);
    // A new renamer ("New Renamer"), selected, named in place.
    void newRenamer();
    // A new sidebar folder ("New Folder", numbered when taken), named in place.
    void newFolder();
    void confirmDeleteRenamer(const QString &renamerID);
    void presentAddFilesPanel();
    // The values the menu bar reads while this window is active.
    FileSelectionCommand fileSelectionCommand();
    SidebarCommands sidebarCommands();
    // New Renamer (Ctrl+N), New Folder (Ctrl+Shift+N) and the two sheets of the sidebar
    // as actions, made once: the sidebar and the menu bar share these objects.
    SidebarActions *sidebarActions() const { return m_sidebarActions; }

    // --- the frame ------------------------------------------------------------------------
    // The column hosts. Their content comes from RenamerViewParts and can be swapped with
    // ColumnPane::setContent; the files pane sets the files column's subtitle (counts)
    // with detailColumn()->setSubtitle().
    ColumnPane *sidebarColumn() const { return m_sidebarColumn; }
    ColumnPane *contentColumn() const { return m_contentColumn; }
    ColumnPane *detailColumn() const { return m_detailColumn; }
    QSplitter *splitter() const { return m_splitter; }
    // The window's toolbar: the columns add their controls to it; the main window shows
    // it above the columns while it holds any.
    QToolBar *toolBar() const { return m_toolBar; }
    // Column widths for a wish list, kept within the columns' bounds (see ColumnWidths).
    void setColumnWidths(const QList<int> &wishes);
    // The open sheets, or null.
    QDialog *renameFromListSheet() const;
    QDialog *templateGallerySheet() const;
    QDialog *aiAssistSheet() const;
    StatusAlert *statusAlert() const { return m_statusAlert; }
    // The alert about a preferences file that could not be read.
    StatusAlert *preferencesAlert() const { return m_preferencesAlert; }

signals:
    void selectedRowsChanged();
    void dropTargetedChanged();
    void showPreviewPaneChanged();
    void previewedIDChanged();
    void inlineEditChanged();
    void showAIAssistChanged();
    void showTemplatesChanged();
    void filterFocusedChanged();
    void collapsedFoldersChanged();
    void dropTargetFolderIDChanged();
    void editingNewNameIDChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildColumn(const RenamerViewParts::ColumnFactory &factory);
    void updateContentTitle();
    void publishMenuValues();
    FileIntake &fileIntake() const;
    MenuBridge &menuBridge() const;

    RenamePreviewViewModel &m_model;
    RenamerViewParts m_parts;
    std::shared_ptr<PreferenceNotifier> m_preferences;

    QSet<QUuid> m_selectedRows;
    std::optional<QUuid> m_fileSelectionAnchor;
    bool m_isDropTargeted = false;
    std::optional<QUuid> m_previewedID;
    std::optional<InlineEdit> m_inlineEdit;
    bool m_showAIAssist = false;
    bool m_showTemplates = false;
    bool m_filterFocused = false;
    QSet<QString> m_collapsedFolders;
    std::optional<QString> m_dropTargetFolderID;
    std::optional<QUuid> m_editingNewNameID;

    QSplitter *m_splitter = nullptr;
    ColumnPane *m_sidebarColumn = nullptr;
    ColumnPane *m_contentColumn = nullptr;
    ColumnPane *m_detailColumn = nullptr;
    QToolBar *m_toolBar = nullptr;
    StatusAlert *m_statusAlert = nullptr;
    StatusAlert *m_preferencesAlert = nullptr;
    SidebarActions *m_sidebarActions = nullptr;
    SheetSlot *m_renameFromList = nullptr;
    SheetSlot *m_templateGallery = nullptr;
    SheetSlot *m_aiAssist = nullptr;
    bool m_initialWidthsSet = false;
    QWidget *m_publishedScene = nullptr;
};
