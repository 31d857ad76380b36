/*
 * Builds the three-column content of the main window and carries its presentation state between
 * the columns, the sheets and the menu bar. The constructor makes the frame, alerts, sheet slots
 * and actions first and fills the columns from the injected factories last; the destructor takes
 * the columns down first. What needs a visible window waits for showEvent(): the first column
 * widths, the file intake, the menu values, the alerts and a sheet already asked for. Changes of
 * files and renamers are handed to the controller, whose signals bring titles and sheets up to
 * date.
 */
#include "window/RenamerView.h"

#include "platform/PreferenceNotifier.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/ColumnPane.h"
#include "window/ColumnWidths.h"
#include "window/FileIntake.h"
#include "window/MenuBridge.h"
#include "window/SheetSlot.h"
#include "window/SidebarActions.h"
#include "window/StatusAlert.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <climits>

namespace {

std::shared_ptr<PreferencesStore> preferencesStoreOf(const RenamePreviewViewModel &model)
{
    // A controller without a store (renamers in memory only) keeps the window's own
    // settings in memory too.
    return model.store() ? model.store() : std::make_shared<PreferencesStore>();
}

ColumnPane *makeColumn(const QString &name, const ColumnWidths::Bounds &bounds, QWidget *parent)
{
    auto *column = new ColumnPane(name, parent);
    column->setMinimumWidth(bounds.minimum);
    // INT_MAX stands for no upper bound. Qt's own limit is QWIDGETSIZE_MAX, and it warns about
    // larger values.
    column->setMaximumWidth(bounds.maximum == INT_MAX ? QWIDGETSIZE_MAX : bounds.maximum);
    return column;
}

} // namespace

RenamerView::RenamerView(RenamePreviewViewModel &model, RenamerViewParts parts, QWidget *parent)
    : QWidget(parent), m_model(model), m_parts(std::move(parts)), m_preferences(PreferenceNotifier::of(preferencesStoreOf(model)))
{
    setMinimumSize(ColumnWidths::minimumWindowWidth, ColumnWidths::minimumWindowHeight);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Otherwise dragging a handle past a column's minimum would fold the column away to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_sidebarColumn = makeColumn(QStringLiteral("Renamers"), ColumnWidths::sidebar(), m_splitter);
    m_sidebarColumn->setHeaderVisible(false);
    m_contentColumn = makeColumn(QStringLiteral("Actions"), ColumnWidths::content(), m_splitter);
    m_detailColumn = makeColumn(QStringLiteral("Preview"), ColumnWidths::detail(), m_splitter);
    m_detailColumn->setTitle(QStringLiteral("Preview"));
    // This order gives the indices 0, 1 and 2 used by the stretch factors below, and the order of
    // the sizes in setColumnWidths().
    for (ColumnPane *column : {m_sidebarColumn, m_contentColumn, m_detailColumn})
        m_splitter->addWidget(column);
    // Only the files column grows and shrinks with the window.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_toolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // No column has added a control yet; the main window decides when the bar is shown.
    m_toolBar->hide();
    // The button that shows the controls that do not fit has no text of its own.
    if (auto *more = m_toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Controls"));

    m_statusAlert = new StatusAlert(model, this);
    m_preferencesAlert = new StatusAlert(model, this, StatusAlert::Kind::preferences);

    m_renameFromList = new SheetSlot(this);
    m_renameFromList->setFactory([this]() -> QDialog * {
        return m_parts.renameFromList ? m_parts.renameFromList(*this) : nullptr;
    });
    // A closed sheet has to clear the controller's flag too, or the next showEvent() would read it
    // as true and present the sheet again.
    connect(m_renameFromList, &SheetSlot::dismissed, this, [this] { m_model.setRenameFromListPresented(false); });
    // A request made while the view is hidden is left to showEvent(), which reads the same flag.
    connect(&model, &RenamePreviewViewModel::isRenameFromListPresentedChanged, this, [this] {
        if (isVisible())
            m_renameFromList->setPresented(m_model.isRenameFromListPresented());
    });

    m_templateGallery = new SheetSlot(this);
    m_templateGallery->setFactory([this]() -> QDialog * {
        return m_parts.templateGallery ? m_parts.templateGallery(*this) : nullptr;
    });
    // Resets the view's own flag; left true, it would make the next setShowTemplates(true) return
    // before presenting anything. The AI sheet below works the same way.
    connect(m_templateGallery, &SheetSlot::dismissed, this, [this] { setShowTemplates(false); });

    m_aiAssist = new SheetSlot(this);
    m_aiAssist->setFactory([this]() -> QDialog * { return m_parts.aiAssist ? m_parts.aiAssist(*this) : nullptr; });
    connect(m_aiAssist, &SheetSlot::dismissed, this, [this] { setShowAIAssist(false); });

    connect(&model, &RenamePreviewViewModel::selectedRenamerChanged, this, &RenamerView::updateContentTitle);
    // Renaming the selected renamer changes the title without changing the selection, so both
    // signals are needed.
    connect(&model, &RenamePreviewViewModel::renamersChanged, this, &RenamerView::updateContentTitle);
    connect(m_preferences.get(), &PreferenceNotifier::showPreviewPaneChanged, this, &RenamerView::showPreviewPaneChanged);
    connect(this, &RenamerView::selectedRowsChanged, this, &RenamerView::publishMenuValues);
    updateContentTitle();

    // Made before the columns, since the sidebar uses these same action objects.
    m_sidebarActions = new SidebarActions(*this);

    // The columns last: they may read anything above.
    m_sidebarColumn->setContent(buildColumn(m_parts.sidebar));
    m_contentColumn->setContent(buildColumn(m_parts.inspector));
    m_detailColumn->setContent(buildColumn(m_parts.filesPane));
}

RenamerView::~RenamerView()
{
    // The columns go first, while the view's state is whole: an editor that is open in
    // them ends, and reports to the view, as it goes.
    delete m_splitter;
    // The columns were children of the splitter and went with it; null keeps the accessors from
    // handing out dead pointers.
    m_splitter = nullptr;
    m_sidebarColumn = m_contentColumn = m_detailColumn = nullptr;
    // Comes last, so that anything published while the columns were ending is withdrawn too.
    if (m_publishedScene)
        menuBridge().withdraw(m_publishedScene);
}

// Always returns a widget: without a factory, or when the factory returns null, the column gets an
// empty one.
QWidget *RenamerView::buildColumn(const RenamerViewParts::ColumnFactory &factory)
{
    QWidget *content = factory ? factory(*this) : nullptr;
    return content ? content : new QWidget;
}

// An intake given in the parts takes precedence over the shared one; menuBridge() chooses in the
// same way.
FileIntake &RenamerView::fileIntake() const
{
    return m_parts.fileIntake ? *m_parts.fileIntake : FileIntake::shared();
}

MenuBridge &RenamerView::menuBridge() const
{
    return m_parts.menuBridge ? *m_parts.menuBridge : MenuBridge::shared();
}

void RenamerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done once, so a window that is hidden and shown again keeps the widths the user dragged. The
    // constructor would be too early, as the fit depends on the splitter's laid-out width.
    if (!m_initialWidthsSet) {
        m_initialWidthsSet = true;
        setColumnWidths({});
    }
    // Registered again at every appearance; the newest view receives.
    QPointer<RenamerView> self(this);
    fileIntake().setReceiverWindow(window());
    fileIntake().setReceiver(
        [self](const QList<QUrl> &urls) {
            if (self)
                self->receiveIncomingFiles(urls);
        },
        this);
    // The view already counts as visible inside its show event, so this call passes the check that
    // stops publishing from a hidden view.
    publishMenuValues();
    // The alerts open on the next turn, once the window is on screen: one opened while the
    // window is still being shown is put on screen first, and the window then over it where
    // no window manager keeps a dialog above its window.
    QTimer::singleShot(0, this, [this] {
        m_statusAlert->sync();
        m_preferencesAlert->sync();
    });
    // Catches up with a request made while the view was hidden, which the handler connected in the
    // constructor passed over.
    m_renameFromList->setPresented(m_model.isRenameFromListPresented());
}

void RenamerView::setColumnWidths(const QList<int> &wishes)
{
    // Three columns have two handles between them. With a splitter 1000 wide and handles of 5,
    // fit() gets 990 to share out; a splitter narrower than its handles gives 0 instead of a
    // negative width.
    const int handles = 2 * m_splitter->handleWidth();
    m_splitter->setSizes(ColumnWidths::fit(wishes, std::max(0, m_splitter->width() - handles)));
}

void RenamerView::updateContentTitle()
{
    const std::optional<RenameSequence> renamer = m_model.selectedRenamer();
    m_contentColumn->setTitle(renamer ? renamer->name : QStringLiteral("Actions"));
}

void RenamerView::publishMenuValues()
{
    // Selection changes also arrive while the view is hidden; showEvent() publishes the current
    // values at the next appearance.
    if (!isVisible())
        return;
    QWidget *scene = window();
    // Values are published per window, so when the view has moved into another window, those of
    // the old one are withdrawn first.
    if (m_publishedScene && m_publishedScene != scene)
        menuBridge().withdraw(m_publishedScene);
    m_publishedScene = scene;
    menuBridge().publish(scene, fileSelectionCommand(), sidebarCommands());
}

// --- presentation state -------------------------------------------------------------------

void RenamerView::setSelectedRows(const QSet<QUuid> &rows)
{
    // An equal set ends here without a signal, which keeps columns that both set and follow this
    // state from calling each other endlessly. The new value is stored before the signal, so
    // handlers already read it. The setters below that keep a field of their own work the same
    // way.
    if (m_selectedRows == rows)
        return;
    m_selectedRows = rows;
    emit selectedRowsChanged();
}

void RenamerView::setDropTargeted(bool targeted)
{
    if (m_isDropTargeted == targeted)
        return;
    m_isDropTargeted = targeted;
    emit dropTargetedChanged();
}

bool RenamerView::showPreviewPane() const
{
    return m_preferences->showPreviewPane();
}

void RenamerView::setShowPreviewPane(bool shown)
{
    // Nothing is compared or emitted here: showPreviewPaneChanged() is forwarded from the
    // preferences notifier, so a change made through the menu bar reaches the columns by the same
    // path.
    m_preferences->setShowPreviewPane(shown);
}

void RenamerView::setPreviewedID(const std::optional<QUuid> &id)
{
    if (m_previewedID == id)
        return;
    m_previewedID = id;
    emit previewedIDChanged();
}

void RenamerView::setInlineEdit(const std::optional<InlineEdit> &edit)
{
    // Kind and id are both compared, so a renamer and a folder with the same id count as different
    // edits. Setting a new edit replaces the old one directly, without a reset in between.
    if (m_inlineEdit == edit)
        return;
    m_inlineEdit = edit;
    emit inlineEditChanged();
}

void RenamerView::setShowAIAssist(bool shown)
{
    if (m_showAIAssist == shown)
        return;
    m_showAIAssist = shown;
    emit showAIAssistChanged();
    // Comes after the flag is stored, so a dismissal during this call finds it true and can reset
    // it through setShowAIAssist(false).
    m_aiAssist->setPresented(shown);
}

void RenamerView::setShowTemplates(bool shown)
{
    if (m_showTemplates == shown)
        return;
    m_showTemplates = shown;
    emit showTemplatesChanged();
    m_templateGallery->setPresented(shown);
}

void RenamerView::setFilterFocused(bool focused)
{
    if (m_filterFocused == focused)
        return;
    m_filterFocused = focused;
    emit filterFocusedChanged();
}

void RenamerView::setCollapsedFolders(const QSet<QString> &folders)
{
    if (m_collapsedFolders == folders)
        return;
    m_collapsedFolders = folders;
    emit collapsedFoldersChanged();
}

void RenamerView::setDropTargetFolderID(const std::optional<QString> &folderID)
{
    if (m_dropTargetFolderID == folderID)
        return;
    m_dropTargetFolderID = folderID;
    emit dropTargetFolderIDChanged();
}

void RenamerView::setEditingNewNameID(const std::optional<QUuid> &id)
{
    if (m_editingNewNameID == id)
        return;
    m_editingNewNameID = id;
    emit editingNewNameIDChanged();
}

QDialog *RenamerView::renameFromListSheet() const
{
    return m_renameFromList->dialog();
}

QDialog *RenamerView::templateGallerySheet() const
{
    return m_templateGallery->dialog();
}

QDialog *RenamerView::aiAssistSheet() const
{
    return m_aiAssist->dialog();
}

// --- operations ---------------------------------------------------------------------------

void RenamerView::performAndClearSelection(const std::function<void()> &operation)
{
    operation();
    // Runs whatever came of the operation: when the controller refuses incoming files, the
    // selection is emptied all the same.
    setSelectedRows({});
}

void RenamerView::removeSelectedFiles()
{
    // A copy, because signals sent while the controller removes the files may change
    // m_selectedRows.
    const QSet<QUuid> rows = m_selectedRows;
    performAndClearSelection([this, rows] { m_model.removeFiles(rows); });
}

void RenamerView::receiveIncomingFiles(const QList<QUrl> &urls)
{
    // The list can be captured by reference, since the operation runs before this call returns.
    performAndClearSelection([this, &urls] { m_model.addFilesIfAllowed(urls); });
}

void RenamerView::newRenamer()
{
    // The controller supplies the id, so the renamer has to exist before its name field can be
    // asked for.
    const QString id = m_model.newRenamer(QString());
    setInlineEdit(InlineEdit::renamer(id));
}

void RenamerView::newFolder()
{
    const QString id = m_model.newFolder(QString());
    setInlineEdit(InlineEdit::folder(id));
}

void RenamerView::confirmDeleteRenamer(const QString &renamerID)
{
    // The view itself deletes nothing; without this part the request has no effect.
    if (m_parts.confirmDeleteRenamer)
        m_parts.confirmDeleteRenamer(*this, renamerID);
}

void RenamerView::presentAddFilesPanel()
{
    if (m_parts.presentAddFilesPanel)
        m_parts.presentAddFilesPanel(*this);
}

FileSelectionCommand RenamerView::fileSelectionCommand()
{
    // The callback may be called after the view has gone; self is then null and nothing happens.
    // It removes the rows selected at the time of the call, not those listed in the command.
    QPointer<RenamerView> self(this);
    return {m_selectedRows, [self] {
                if (self)
                    self->removeSelectedFiles();
            }};
}

SidebarCommands RenamerView::sidebarCommands()
{
    QPointer<RenamerView> self(this);
    SidebarCommands commands;
    commands.newRenamer = [self] {
        if (self)
            self->newRenamer();
    };
    commands.newFolder = [self] {
        if (self)
            self->newFolder();
    };
    // Only opens the name field; the controller is told of the new name when the field commits it.
    commands.renameRenamer = [self](const QString &id) {
        if (self)
            self->setInlineEdit(InlineEdit::renamer(id));
    };
    commands.deleteRenamer = [self](const QString &id) {
        if (self)
            self->confirmDeleteRenamer(id);
    };
    // Setting the flag presents the sheet through its slot; while the flag is already true, the
    // setter returns early and no second sheet is asked for.
    commands.createWithAI = [self] {
        if (self)
            self->setShowAIAssist(true);
    };
    commands.newFromTemplate = [self] {
        if (self)
            self->setShowTemplates(true);
    };
    return commands;
}
