/*
 * Lets the user browse folders and pick entries, then hands the chosen URLs and scan options to
 * the model. Each way of moving about ends in read(), which lists the folder on a background task,
 * and showContents() puts the result into the list when it arrives. Until then the path field
 * already names the new folder while the list still holds the old one, so code that acts on rows
 * takes its path from the listing. Paths stay bytes throughout, since a file name need not be
 * valid text. Accepting takes a copy of the choice, so the work that follows doesn't need the
 * panel.
 */
#include "window/panels/AddFilesPanel.h"

#include "platform/NativePath.h"
#include "session/RenamePreviewViewModel.h"
#include "window/BackgroundTasks.h"
#include "window/style/Colors.h"
#include "window/panels/FolderContents.h"
#include "window/panels/FolderEntriesModel.h"
#include "window/RenamerView.h"
#include "window/style/PlainToolTip.h"
#include "window/style/SymbolIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// One value shared by all panels for as long as the program runs, so a new panel opens where the
// last one was. It isn't stored anywhere else.
QByteArray &lastShownFolder()
{
    static QByteArray folder;
    return folder;
}

// The root already ends in a slash: "/" and "a" give "/a", while "/a" and "b" give "/a/b".
QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// "/a/b" gives "/a". For "/a" the last slash is at 0, so the root is returned rather than an empty
// path; the root itself gives the root. A trailing slash would be all that is cut off, so paths
// are expected without one.
QByteArray parentPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The scan options the controller has now.
ScanOptions scanOptionsOf(const RenamePreviewViewModel &model)
{
    ScanOptions options;
    options.includeSubfolders = model.includeSubfolders();
    options.includeFolders = model.includeFolders();
    options.foldersOnly = model.foldersOnly();
    return options;
}

QToolButton *navigationButton(const QString &text, const QString &iconName, const QKeySequence &shortcut,
                              QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // The text is set in either case: it is what the button shows when the theme has no such icon.
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolTip(text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + u')');
    button->setShortcut(shortcut);
    const QIcon icon = SymbolIcons::tinted(QIcon::fromTheme(iconName));
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setAutoRaise(true);
    return button;
}

} // namespace

AddFilesPanel::Choice AddFilesPanel::Choice::of(const ScanOptions &options)
{
    return {options.includeSubfolders, options.includeFolders, options.foldersOnly};
}

// Merges the user's changes into options that may have moved on since the panel showed them. A box
// counts as changed only if it differs from what was shown. Say all boxes were shown off and the
// user ticked subfolders: if "only folders" has since been turned on elsewhere, the result has
// both on.
ScanOptions AddFilesPanel::Changes::over(const ScanOptions &current) const
{
    ScanOptions options = current;
    if (chosen.subfolders != shown.subfolders)
        options.includeSubfolders = chosen.subfolders;
    if (chosen.onlyFolders != shown.onlyFolders)
        options.foldersOnly = chosen.onlyFolders;
    // Folders are listed as the user says when they changed that box, and also when they
    // turned "only folders" on, whatever the greyed box shows.
    if (chosen.alsoFolders != shown.alsoFolders || (chosen.onlyFolders && !shown.onlyFolders))
        options.includeFolders = chosen.alsoFolders || chosen.onlyFolders;
    return options;
}

// The home folder stands in until some folder has been read with success.
QByteArray AddFilesPanel::startFolder()
{
    return lastShownFolder().isEmpty() ? QFile::encodeName(QDir::homePath()) : lastShownFolder();
}

AddFilesPanel::AddFilesPanel(TaskRunner &tasks, const Choice &initial, QWidget *parent)
    : QDialog(parent), m_tasks(tasks), m_shown(initial)
{
    SymbolIcons::ensureIconTheme();
    setWindowTitle(QStringLiteral("Add Files"));
    setWindowModality(Qt::WindowModal);
    resize(780, 520);

    // Above the list: Back, Up and the path of the folder shown.
    m_back = navigationButton(QStringLiteral("Back"), QStringLiteral("go-previous"), QKeySequence(Qt::ALT | Qt::Key_Left),
                              this);
    m_up = navigationButton(QStringLiteral("Up"), QStringLiteral("go-up"), QKeySequence(Qt::ALT | Qt::Key_Up), this);
    m_pathField = new QLineEdit(this);
    m_pathField->setAccessibleName(QStringLiteral("Folder"));
    m_pathField->setToolTip(QStringLiteral("Type a folder and press Return"));
    // The filter sees Return before the dialog does; see eventFilter().
    m_pathField->installEventFilter(this);
    auto *focusPath = new QAction(this);
    focusPath->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(focusPath, &QAction::triggered, this, [this] {
        m_pathField->setFocus();
        m_pathField->selectAll();
    });
    addAction(focusPath);
    auto *navigation = new QHBoxLayout;
    navigation->setSpacing(4);
    navigation->addWidget(m_back);
    navigation->addWidget(m_up);
    navigation->addWidget(m_pathField, 1);
    connect(m_back, &QToolButton::clicked, this, &AddFilesPanel::goBack);
    connect(m_up, &QToolButton::clicked, this, &AddFilesPanel::goUp);

    // The places and the folder's entries.
    m_places = new QListWidget(this);
    m_places->setAccessibleName(QStringLiteral("Places"));
    m_places->setIconSize(QSize(16, 16));
    m_places->setMinimumWidth(130);
    // One double click can bring both a click and an activation. showFolder() ignores the second
    // while the first is still being read.
    const auto openPlace = [this](QListWidgetItem *item) {
        if (item)
            showFolder(item->data(Qt::UserRole).toByteArray());
    };
    connect(m_places, &QListWidget::itemClicked, this, openPlace);
    connect(m_places, &QListWidget::itemActivated, this, openPlace);

    m_model = new FolderEntriesModel(this);
    m_view = new QTreeView(this);
    m_view->setAccessibleName(QStringLiteral("Files"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    // With rows of one height the view need not measure each of them, which matters in folders
    // with many entries.
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(FolderEntriesModel::nameColumn, Qt::AscendingOrder);
    QHeaderView *header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(FolderEntriesModel::nameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(FolderEntriesModel::sizeColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(FolderEntriesModel::modifiedColumn, QHeaderView::Interactive);
    header->resizeSection(FolderEntriesModel::sizeColumn, 90);
    header->resizeSection(FolderEntriesModel::modifiedColumn, 160);
    m_view->installEventFilter(this);
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openEntry(index.row());
    });

    // The action is added to the panel for its shortcut and to the list for its context menu, so
    // both share one checked state.
    m_showHidden = new QAction(QStringLiteral("Show Hidden Files"), this);
    m_showHidden->setCheckable(true);
    m_showHidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_showHidden->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_showHidden, &QAction::toggled, m_model, &FolderEntriesModel::setShowHidden);
    addAction(m_showHidden);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(m_showHidden);
    // Backspace goes back from the list (in the path field it edits the text).
    auto *backKey = new QAction(this);
    backKey->setShortcut(QKeySequence(Qt::Key_Backspace));
    // Works only while the list itself has the focus, so Backspace in the path field is left
    // alone.
    backKey->setShortcutContext(Qt::WidgetShortcut);
    connect(backKey, &QAction::triggered, this, &AddFilesPanel::goBack);
    m_view->addAction(backKey);

    m_message = new QLabel(QStringLiteral("This folder can\u2019t be read."), this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    Colors::useSecondaryText(m_message);
    // Holds the list and the message in one place; showContents() picks the one to show.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_message);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_places);
    split->addWidget(m_stack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 600});

    // The accessory: the scan options, centred under the list.
    m_subfolders = new QCheckBox(QStringLiteral("Include subfolders"), this);
    m_subfolders->setToolTip(QStringLiteral("Also add what\u2019s inside the folders within a folder you add."));
    m_alsoFolders = new QCheckBox(QStringLiteral("Also list folders (so they can be renamed)"), this);
    m_onlyFolders = new QCheckBox(QStringLiteral("List only folders (skip files)"), this);
    m_subfolders->setChecked(initial.subfolders);
    m_alsoFolders->setChecked(initial.alsoFolders);
    m_onlyFolders->setChecked(initial.onlyFolders);
    connect(m_onlyFolders, &QCheckBox::toggled, this, &AddFilesPanel::refreshEnabled);
    // The boxes got their first values before the connection was made, so the greying is brought
    // up to date by hand.
    refreshEnabled();
    auto *accessory = new QWidget(this);
    accessory->setObjectName(QStringLiteral("scanOptionsAccessory"));
    accessory->setMinimumWidth(400);
    auto *boxes = new QVBoxLayout;
    boxes->setSpacing(6);
    boxes->setContentsMargins(0, 10, 0, 10);
    for (QCheckBox *box : {m_subfolders, m_alsoFolders, m_onlyFolders})
        boxes->addWidget(box, 0, Qt::AlignLeft);
    auto *centred = new QHBoxLayout(accessory);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    centred->addLayout(boxes);
    centred->addStretch(1);

    auto *buttons = new QDialogButtonBox(this);
    // Plain text buttons: some styles give the standard Cancel an icon and Add none.
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    m_add->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(navigation);
    layout->addWidget(split, 1);
    layout->addWidget(accessory);
    layout->addWidget(buttons);

    // The places are looked up on a task, so their list is empty at first. The guarded pointer
    // lets the result be dropped if the panel has gone by then.
    refreshNavigation();
    m_view->setFocus();
    QPointer<AddFilesPanel> self(this);
    runTask<QList<FolderPlace>>(
        m_tasks, [](const CancelToken &) { return FolderPlaces::standard(); },
        [self](QList<FolderPlace> &&places, const CancelToken &) {
            if (self)
                self->showPlaces(places);
        });
}

// Tells a read still under way to stop. Its result would find the guarded pointer empty in any
// case.
AddFilesPanel::~AddFilesPanel()
{
    if (m_reading)
        m_reading->cancel();
}

void AddFilesPanel::showPlaces(const QList<FolderPlace> &places)
{
    m_places->clear();
    for (const FolderPlace &place : places) {
        auto *item = new QListWidgetItem(QIcon::fromTheme(place.iconName), place.title, m_places);
        // The item carries the path as bytes, because the displayed text may not lead back to the
        // same folder.
        item->setData(Qt::UserRole, place.path);
        item->setToolTip(plainToolTip(NativePath::displayText(place.path)));
    }
}

// Goes to a folder and remembers the one left, so Back can return to it. Asking for the folder
// already shown reads it again without adding to the history.
void AddFilesPanel::showFolder(const QByteArray &path)
{
    // Brought to one form first, so that the comparisons below and the history deal with equal
    // spellings.
    const QByteArray target = NativePath::standardizing(path);
    if (target == m_folder && isReading())
        return; // a place clicked twice
    // The folder is empty before the first call, and an empty path must not get into the history.
    if (!m_folder.isEmpty() && target != m_folder)
        m_backStack.append(m_folder);
    read(target);
}

// Starts listing a folder without touching the history; showFolder() and goBack() decide about
// that. The folder and the path field change at once, the rows only in showContents().
void AddFilesPanel::read(const QByteArray &path)
{
    if (m_reading)
        m_reading->cancel();
    // Cancelling may come too late for a read that has just finished. The number tells its result
    // apart: if read 3 arrives after read 4 has begun, it is dropped.
    const int generation = ++m_generation;
    m_folder = path;
    m_pathField->setText(NativePath::displayText(m_folder));
    refreshNavigation();
    QPointer<AddFilesPanel> self(this);
    using Rows = std::pair<FolderEntriesModel::Sorting, std::vector<int>>;
    using Listing = std::pair<FolderContents, Rows>;
    // The rows are sorted on the task as well, to keep the window responsive. The sorting used
    // goes along with them, since the user may choose another column while the folder is being
    // read.
    m_reading = runTask<Listing>(
        m_tasks,
        [path, sorting = m_model->sorting()](const CancelToken &token) {
            Listing listing{FolderContents::read(path, token), {sorting, {}}};
            if (!token.isCancelled())
                listing.second.second = FolderEntriesModel::rowsOf(listing.first, sorting);
            return listing;
        },
        [self, generation](Listing &&listing, const CancelToken &token) {
            // A folder the user has left since is not shown.
            if (!self || token.isCancelled() || generation != self->m_generation)
                return;
            self->showContents(std::move(listing.first), std::move(listing.second));
        });
}

// Takes over a finished listing on the window's side. The order matters: the old contents are
// taken out before the new ones go in, and a row can be looked up by name only once the model has
// them.
void AddFilesPanel::showContents(FolderContents &&contents, std::pair<FolderEntriesModel::Sorting, std::vector<int>> &&rows)
{
    m_reading.reset();
    // The listing shown so far may be large: it is freed off the window's thread.
    auto previous = std::make_shared<FolderContents>(m_model->takeContents());
    // The task empties the contents itself, so whoever drops the last shared pointer afterwards
    // has next to nothing left to free.
    if (!previous->entries.isEmpty())
        m_tasks.start([previous](const CancelToken &) { *previous = FolderContents(); }, [](const CancelToken &) {});
    // The listing may be for another path than the one asked for, as when a file was typed and its
    // folder is shown. Folder and field therefore follow the result.
    m_folder = contents.path;
    m_pathField->setText(NativePath::displayText(m_folder));
    // A file typed into the path field is selected; the folder just left by Up only
    // becomes the current row, so that Add still adds the folder shown.
    const std::optional<QByteArray> select = contents.selectName;
    std::optional<QByteArray> focus;
    // Checked against the folder that did arrive, as the user may have gone elsewhere after Up.
    // Coming from "/a/b" to "/a" gives the name "b".
    if (!m_comingFrom.isEmpty() && parentPath(m_comingFrom) == contents.path)
        focus = m_comingFrom.mid(m_comingFrom.lastIndexOf('/') + 1);
    // Cleared whether used or not, so that it can't place a row in some later listing.
    m_comingFrom.clear();
    // Copied before the contents are moved into the model, like the name to select above.
    const bool readable = contents.readable;
    m_placedCurrentRow = false;
    m_model->setContents(std::move(contents), std::move(rows));
    m_stack->setCurrentWidget(readable ? static_cast<QWidget *>(m_view) : m_message);
    // A folder that can't be read is still shown as the current one, but the next panel won't
    // start there.
    if (readable)
        lastShownFolder() = m_folder;
    if (const std::optional<QByteArray> &name = select ? select : focus) {
        const int row = m_model->rowOfName(*name);
        // A name that isn't among the rows leaves the current row as it is.
        if (row >= 0) {
            const QModelIndex index = m_model->index(row, FolderEntriesModel::nameColumn);
            m_view->selectionModel()->setCurrentIndex(
                index, select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                              : QItemSelectionModel::NoUpdate);
            // Keeps dropAutomaticCurrentRow() from clearing the row placed here.
            m_placedCurrentRow = true;
            m_view->scrollTo(index);
        }
    }
    refreshNavigation();
    emit folderShown();
}

// Calls read() rather than showFolder(), which would push the folder being left and make Back
// swing between two folders.
void AddFilesPanel::goBack()
{
    if (m_backStack.isEmpty())
        return;
    read(m_backStack.takeLast());
}

void AddFilesPanel::goUp()
{
    if (m_folder == "/")
        return;
    const QByteArray from = m_folder;
    showFolder(parentPath(m_folder));
    // showContents() uses this to make the folder just left the current row.
    m_comingFrom = from;
}

void AddFilesPanel::openEntry(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const FolderEntry &entry = m_model->entry(row);
    if (entry.isDirectory) {
        // Joined to the path of the listing, not to the current folder, which may already be the
        // next one while the old rows are still on screen.
        showFolder(childPath(m_model->contents().path, entry.name));
        return;
    }
    // A file: added at once, with whatever else is selected.
    accept();
}

// Brings changes made elsewhere into the boxes the user hasn't touched. A box that differs from
// its shown value is skipped together with that value, so the difference remains and still counts
// as the user's choice.
void AddFilesPanel::followCurrent(const Choice &current)
{
    const std::pair<QCheckBox *, bool Choice::*> boxes[] = {{m_subfolders, &Choice::subfolders},
                                                           {m_alsoFolders, &Choice::alsoFolders},
                                                           {m_onlyFolders, &Choice::onlyFolders}};
    for (const auto &[box, field] : boxes) {
        if (box->isChecked() != m_shown.*field)
            continue; // the user's own choice stands
        // Moves along with the box. Otherwise the box would look changed by the user from now on.
        m_shown.*field = current.*field;
        box->setChecked(current.*field);
    }
}

// The box is only greyed and keeps its tick, so the earlier choice is back once "only folders" is
// turned off.
void AddFilesPanel::refreshEnabled()
{
    m_alsoFolders->setEnabled(!m_onlyFolders->isChecked());
}

void AddFilesPanel::refreshNavigation()
{
    m_back->setEnabled(!m_backStack.isEmpty());
    m_up->setEnabled(m_folder != "/");
}

// Works only on its own copies of the folder and the names, so it can run on a task after the
// panel has closed. Without names the folder itself is what gets added.
QList<QUrl> AddFilesPanel::Chosen::urls() const
{
    if (names.isEmpty())
        return {NativePath::toUrl(folder)};
    const bool textFolder = NativePath::isValidUtf8(folder);
    const QString folderText = NativePath::displayText(folder);
    // Keeps the root from getting a second slash, as childPath() does for bytes.
    const QString separator = folderText.endsWith(u'/') ? QString() : QStringLiteral("/");
    QList<QUrl> urls;
    urls.reserve(names.size());
    for (const QByteArray &name : names) {
        // Names that are text take the quicker way to a URL; the others keep their bytes.
        if (textFolder && NativePath::isValidUtf8(name))
            urls.append(NativePath::fileUrl(folderText + separator + QString::fromUtf8(name)));
        else
            urls.append(NativePath::toUrl(childPath(folder, name)));
    }
    return urls;
}

// Takes a copy of what is selected now, in the order of the rows.
AddFilesPanel::Chosen AddFilesPanel::chosen() const
{
    const FolderContents &shown = m_model->contents();
    // The listing's path belongs to the selected rows. The current folder is used only while no
    // listing has arrived, when there are no rows to select.
    Chosen chosen{shown.path.isEmpty() ? m_folder : shown.path, {}};
    // Rows from the selection's ranges: a whole folder selected is one range, which
    // selectedRows() would turn into an index per row and cell.
    std::vector<bool> selected(size_t(m_model->rowCount()), false);
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection()) {
        for (int row = std::max(range.top(), 0); row <= range.bottom() && size_t(row) < selected.size(); ++row)
            selected[size_t(row)] = true;
    }
    // Going by the marks gives each row once, even if ranges overlap: 2 to 4 and 3 to 6 yield the
    // five rows from 2 to 6.
    for (size_t row = 0; row < selected.size(); ++row) {
        if (selected[row])
            chosen.names.append(m_model->entry(int(row)).name);
    }
    return chosen;
}

QList<QUrl> AddFilesPanel::chosenUrls() const
{
    return chosen().urls();
}

AddFilesPanel::Choice AddFilesPanel::choice() const
{
    return {m_subfolders->isChecked(), m_alsoFolders->isChecked(), m_onlyFolders->isChecked()};
}

void AddFilesPanel::dropAutomaticCurrentRow()
{
    // A Qt item view makes its first row current when it gets the focus without one. That row is
    // cleared again, unless showContents() placed it or something is selected.
    if (!m_placedCurrentRow && !m_view->selectionModel()->hasSelection())
        m_view->selectionModel()->clearCurrentIndex();
}

bool AddFilesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The list sets its row as it takes focus, after this filter: looked at once it has.
    if (watched == m_view && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(this, &AddFilesPanel::dropAutomaticCurrentRow, Qt::QueuedConnection);
    // Return in the path field opens the folder typed; it must not reach the default
    // button and add whatever was selected.
    if (watched == m_pathField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QString typed = m_pathField->text().trimmed();
            // Compared as displayed text, but read from the bytes kept in the member.
            if (typed == NativePath::displayText(m_folder))
                read(m_folder); // unchanged (it may hold bytes that the text cannot): read again
            else if (!typed.isEmpty()) {
                // "~" becomes the home folder and "~/x" the entry x in it. Something like "~x" is
                // left as it is and taken as a relative name.
                if (typed == u'~' || typed.startsWith(QStringLiteral("~/")))
                    typed = QDir::homePath() + typed.mid(1);
                QByteArray path = QFile::encodeName(typed);
                // A relative path starts from the current folder: "sub" typed in "/a" opens
                // "/a/sub".
                if (!path.startsWith('/'))
                    path = childPath(m_folder, path);
                showFolder(path);
            }
            m_view->setFocus();
            // Ends the key press here, so the dialog never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens at most one panel for each view; asking again brings the open one to the front.
void presentAddFilesPanel(RenamerView &view)
{
    // A closed panel may remain a child until its deferred deletion, so only a visible one counts.
    if (auto *open = view.findChild<AddFilesPanel *>(QString(), Qt::FindDirectChildrenOnly); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    RenamePreviewViewModel &model = view.model();
    auto *panel = new AddFilesPanel(backgroundTasks(model), AddFilesPanel::Choice::of(scanOptionsOf(model)), &view);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The callbacks below can run after the model has gone, so each checks this pointer first.
    QPointer<RenamePreviewViewModel> owner(&model);
    // The panel is the connection's context, so the connection ends with it and the plain pointer
    // inside stays valid.
    QObject::connect(&model, &RenamePreviewViewModel::scanOptionsChanged, panel, [panel, owner] {
        if (owner)
            panel->followCurrent(AddFilesPanel::Choice::of(scanOptionsOf(*owner)));
    });
    // The choice and the changes are copied out while the panel still exists. It deletes itself on
    // closing, which may be before the task is done.
    QObject::connect(panel, &QDialog::accepted, panel, [panel, owner] {
        if (!owner)
            return;
        // The urls of a whole large folder take a while to make: off the window's thread.
        // The options are settled when they are added: another window may change one
        // meanwhile, and only the boxes the user changed here override what it chose.
        runTask<QList<QUrl>>(
            backgroundTasks(*owner), [chosen = panel->chosen()](const CancelToken &) { return chosen.urls(); },
            [owner, changes = panel->changes()](QList<QUrl> &&urls, const CancelToken &) {
                if (owner)
                    owner->addFilesIfAllowed(urls, changes.over(scanOptionsOf(*owner)));
            });
    });
    // Starts the first read before the dialog opens. It comes after the connections, so no change
    // of options is missed.
    panel->showFolder(AddFilesPanel::startFolder());
    panel->open();
}
