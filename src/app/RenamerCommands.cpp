/*
 * Builds the menu bar once, on the first menuBar() call, and keeps its items in step with the
 * session afterwards. Each build function makes one menu through addItem(), which files the action
 * in m_items under its plain title; refresh() and prepareEditMenu() later find it there to set its
 * state. Signals connected in the constructor lead to refresh(), which reads the current values
 * anew and keeps none. Edit items are the exception: their state is worked out when that menu
 * opens, from the focused widget. Three submenus are emptied and filled again at each opening, and
 * a chosen item reads the values it needs when it runs.
 */
#include "RenamerCommands.h"

#include "app/pages/FeedbackLauncher.h"
#include "app/pages/HelpLauncher.h"
#include "app/updates/Updater.h"
#include "app/pages/WhatsNewHighlight.h"
#include "app/pages/WhatsNewLauncher.h"
#include "engine/FileSortField.h"
#include "model/ActionVocabulary.h"
#include "platform/AppIdentity.h"
#include "platform/PreferenceNotifier.h"
#include "session/RenamePreviewViewModel.h"
#include "window/ListLock.h"
#include "window/MenuBridge.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Menu titles treat "&" as the mark of the access key: a literal one is doubled.
QString menuText(const QString &title)
{
    // Works on a copy, since replace() changes the string in place. "Feedback & More Apps" becomes
    // "Feedback && More Apps"; without the doubling Qt would swallow the "&" and underline the
    // character after it.
    QString text = title;
    return text.replace(u'&', QStringLiteral("&&"));
}

// The title as shown: access-key marks removed, doubled "&" made single.
QString shownText(const QString &text)
{
    // The inverse of menuText(), used to compare and list titles. "&File" gives "File", and
    // "Feedback && More Apps" gives "Feedback & More Apps".
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and lets the character after it through, even when that is a second "&".
        // A lone "&" at the very end marks nothing and is kept, which also keeps the index inside
        // the text.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// Walks a menu depth first, so a submenu's own path comes just before those of its items: "Renamer
// > Move to Folder", then "Renamer > Move to Folder > Top Level". The prefix already ends with the
// separator.
void collectPaths(const QString &prefix, const QList<QAction *> &actions, QStringList &paths)
{
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        const QString path = prefix + shownText(action->text());
        paths.append(path);
        if (QMenu *submenu = action->menu())
            collectPaths(path + QStringLiteral(" > "), submenu->actions(), paths);
    }
}

// The title names what a click will do, not the present state: a shown pane gives "Hide Preview
// Pane".
QString previewPaneTitle(bool shown)
{
    return shown ? QStringLiteral("Hide Preview Pane") : QStringLiteral("Show Preview Pane");
}

} // namespace

// Makes no menu yet: it settles which bridge and updater to use, fills in launchers and connects
// the signals. The model, bridge and updater are held by reference, so they must outlive this
// object; the preferences are shared and may be null.
RenamerCommands::RenamerCommands(RenamePreviewViewModel &model, QAction *quitAction,
                                 std::shared_ptr<PreferenceNotifier> preferences, MenuBarParts parts, Services services,
                                 QObject *parent)
    : QObject(parent),
      m_model(model),
      m_quitAction(quitAction),
      m_preferences(std::move(preferences)),
      m_parts(std::move(parts)),
      m_bridge(services.menuBridge ? *services.menuBridge : MenuBridge::shared()),
      m_updater(services.updater ? *services.updater : Updater::shared())
{
    // The Help items call these three functions without testing them, and calling an empty
    // std::function throws, so each gets a fallback here. showAbout gets none: its item tests it
    // and is disabled without it.
    if (!m_parts.showHelp)
        m_parts.showHelp = [] { HelpLauncher::shared().show(); };
    if (!m_parts.showFeedback)
        m_parts.showFeedback = [] { FeedbackLauncher::shared().show(); };
    if (!m_parts.showWhatsNew)
        m_parts.showWhatsNew = [] { WhatsNewLauncher::shared().show(); };

    // These may fire before the bar exists; refresh() then returns at once, and menuBar() catches
    // up with a refresh of its own.
    connect(&m_model, &RenamePreviewViewModel::stateChanged, this, &RenamerCommands::refresh);
    connect(&m_model, &RenamePreviewViewModel::isAIAvailableChanged, this, &RenamerCommands::refresh);
    connect(&m_bridge, &MenuBridge::fileSelectionChanged, this, &RenamerCommands::refresh);
    connect(&m_bridge, &MenuBridge::sidebarCommandsChanged, this, &RenamerCommands::refresh);
    connect(&m_updater, &Updater::canCheckForUpdatesChanged, this, &RenamerCommands::refresh);
    if (m_preferences)
        connect(m_preferences.get(), &PreferenceNotifier::showPreviewPaneChanged, this, &RenamerCommands::refresh);
}

RenamerCommands::~RenamerCommands()
{
    // The pointer is null if the window that took the bar has already destroyed it, and deleting
    // null does nothing. Otherwise the bar goes here, while the members its items use still exist;
    // actions made by addItem() are children of this object and follow in the base destructor.
    delete m_menuBar;
}

QMenuBar *RenamerCommands::menuBar()
{
    // Later calls return the same bar while it lives.
    if (m_menuBar)
        return m_menuBar;
    auto *bar = new QMenuBar;
    bar->setAccessibleName(QStringLiteral("Menu Bar"));
    // Must be set before the refresh() below, which does nothing while there is no bar; the items
    // would otherwise show unset states until the next signal.
    m_menuBar = bar;
    buildFileMenu(bar);
    buildEditMenu(bar);
    buildViewMenu(bar);
    buildRenamerMenu(bar);
    buildHelpMenu(bar);
    refresh();
    return bar;
}

QAction *RenamerCommands::addItem(QMenu *menu, const QString &title, const QKeySequence &key, std::function<void()> run)
{
    auto *action = new QAction(menuText(title), this);
    if (!key.isEmpty())
        action->setShortcut(key);
    // An empty function leaves the action unconnected, for callers that need the signal's own
    // argument, such as "Include Subfolders".
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(action);
    m_items.insert(title, action);
    return action;
}

// --- File -----------------------------------------------------------------------------------

void RenamerCommands::buildFileMenu(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(QStringLiteral("&File"));

    // Sidebar commands, read when the item runs: the main window may have lost focus.
    const auto sidebar = [this](auto call) {
        // Wraps a call so that it gets the commands published at the moment of the click, and does
        // nothing when there are none.
        return [this, call] {
            if (const std::optional<SidebarCommands> commands = m_bridge.sidebarCommands())
                call(*commands);
        };
    };
    // Puts a given action into the menu as it is; the title then serves only as its key in
    // m_items, while the shortcut and function are unused, because connecting the function too
    // would run the command twice. Only without a given action is one made from all four
    // arguments.
    const auto adopt = [this, menu](QAction *given, const QString &title, const QKeySequence &key,
                                    std::function<void()> run) {
        if (!given)
            return addItem(menu, title, key, std::move(run));
        menu->addAction(given);
        m_items.insert(title, given);
        return given;
    };
    adopt(m_parts.newRenamerAction, QStringLiteral("New Renamer"), QKeySequence(Qt::CTRL | Qt::Key_N),
          sidebar([](const SidebarCommands &c) { c.newRenamer(); }));
    adopt(m_parts.newFolderAction, QStringLiteral("New Folder"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
          sidebar([](const SidebarCommands &c) { c.newFolder(); }));
    addItem(menu, QStringLiteral("New Renamer from Template\u2026"), {},
            sidebar([](const SidebarCommands &c) { c.newFromTemplate(); }));
    addItem(menu, QStringLiteral("New Renamer with AI\u2026"), {},
            sidebar([](const SidebarCommands &c) { c.createWithAI(); }));
    menu->addSeparator();

    addItem(menu, QStringLiteral("Add Files\u2026"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        // Tested again at the click although refresh() disables the item for the same reasons: the
        // enabled state is only as fresh as the last signal.
        if (m_parts.presentAddFilesPanel && !isListLocked(m_model))
            m_parts.presentAddFilesPanel();
    });
    addItem(menu, QStringLiteral("Rename from List\u2026"), {}, [this] {
        if (!m_model.rows().isEmpty() && !isListLocked(m_model))
            m_model.setRenameFromListPresented(true);
    });
    QAction *subfolders = addItem(menu, QStringLiteral("Include Subfolders"), {}, {});
    subfolders->setCheckable(true);
    // Listens to triggered, which only a user's choice or an explicit trigger emits. The
    // setChecked() in refresh() emits toggled instead, so showing the model's value does not write
    // it back to the model.
    connect(subfolders, &QAction::triggered, this, [this](bool checked) { m_model.toggleIncludeSubfolders(checked); });
    addItem(menu, QStringLiteral("Remove Selected Files"), {}, [this] {
        // Read at the click, so the files removed are those selected now, not those selected when
        // the item was last enabled.
        const std::optional<FileSelectionCommand> selection = m_bridge.fileSelection();
        if (selection && !selection->ids.isEmpty() && !isListLocked(m_model))
            selection->removeSelected();
    });
    addItem(menu, QStringLiteral("Clear All Files"), {}, [this] {
        if (!isListLocked(m_model))
            m_model.clearFiles(false);
    });
    // The conditions for this item stand in refresh(), not in the function here.
    addItem(menu, QStringLiteral("Rename"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_model.rename(); });
    addItem(menu, QStringLiteral("Undo Last Rename"), {}, [this] {
        if (m_model.canUndo())
            m_model.undoLastRename();
    });
    menu->addSeparator();
    addItem(menu, QStringLiteral("Import Renamers\u2026"), {}, [this] {
        if (m_parts.importRenamers)
            m_parts.importRenamers();
    });
    addItem(menu, QStringLiteral("Export Renamers\u2026"), {}, [this] {
        if (m_parts.exportRenamers && !m_model.renamers().isEmpty())
            m_parts.exportRenamers(std::nullopt, true, QStringLiteral("Quorvantile Renamers"));
    });
    // The quit action belongs to someone else and is watched by a QPointer: if it is null or
    // already gone, the separator is left out with it. refresh() does not touch its state.
    if (m_quitAction) {
        menu->addSeparator();
        menu->addAction(m_quitAction);
        m_items.insert(QStringLiteral("Quit"), m_quitAction);
    }
}

// --- Edit -----------------------------------------------------------------------------------

void RenamerCommands::buildEditMenu(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(QStringLiteral("&Edit"));
    // Focus changes send no signal to refresh(), so these items are brought up to date just before
    // the menu is seen.
    connect(menu, &QMenu::aboutToShow, this, &RenamerCommands::prepareEditMenu);
    // The keys are shown but not taken from the focused widget, which handles them itself
    // (a second owner of Ctrl+C in the window would make the key do nothing).
    const auto item = [this, menu](const QString &title, QKeySequence::StandardKey key) {
        // The title picks the entry in m_items, the standard key both the shortcut shown and the
        // key press sent when the item is chosen.
        QAction *action = addItem(menu, title, QKeySequence(key), [this, key] { editStandardKey(key); });
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    item(QStringLiteral("Undo"), QKeySequence::Undo);
    item(QStringLiteral("Redo"), QKeySequence::Redo);
    menu->addSeparator();
    item(QStringLiteral("Cut"), QKeySequence::Cut);
    item(QStringLiteral("Copy"), QKeySequence::Copy);
    item(QStringLiteral("Paste"), QKeySequence::Paste);
    item(QStringLiteral("Delete"), QKeySequence::Delete);
    menu->addSeparator();
    item(QStringLiteral("Select All"), QKeySequence::SelectAll);
}

void RenamerCommands::prepareEditMenu()
{
    // Remembered now because the open menu can take the focus; the chosen item must still act on
    // the widget whose state is examined here.
    m_editTarget = QApplication::focusWidget();
    QWidget *target = m_editTarget;
    // Everything starts as not possible, so with no focused widget, or one of a kind not handled
    // below, the whole menu is disabled.
    bool undo = false, redo = false, cut = false, copy = false, paste = false, remove = false, selectAll = false;
    const bool clipboardHasText = !QApplication::clipboard()->text().isEmpty();
    if (auto *line = qobject_cast<QLineEdit *>(target)) {
        const bool editable = !line->isReadOnly();
        // Text in a field with another echo mode, such as a password, must not reach the
        // clipboard, so it does not count as selected for Cut and Copy. Delete reveals nothing and
        // asks for the selection directly: a password field with selected text offers Delete but
        // neither Cut nor Copy.
        const bool selected = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        undo = editable && line->isUndoAvailable();
        redo = editable && line->isRedoAvailable();
        cut = editable && selected;
        copy = selected;
        paste = editable && clipboardHasText;
        remove = editable && line->hasSelectedText();
        selectAll = !line->text().isEmpty();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(target)) {
        // A spin box keeps its inner line edit protected, so its selection and undo history cannot
        // be asked for here. Items are offered without that knowledge, and the key press does
        // nothing when there is nothing to act on.
        paste = !spin->isReadOnly() && clipboardHasText;
        copy = cut = remove = selectAll = true;
        undo = redo = !spin->isReadOnly();
    } else if (qobject_cast<QTextEdit *>(target) || qobject_cast<QPlainTextEdit *>(target)) {
        // The two editors have no common base class that offers a document and a text cursor, so
        // both casts are made and exactly one of them is non-null in this branch.
        auto *text = qobject_cast<QTextEdit *>(target);
        auto *plain = qobject_cast<QPlainTextEdit *>(target);
        QTextDocument *document = text ? text->document() : plain->document();
        const bool editable = text ? !text->isReadOnly() : !plain->isReadOnly();
        const bool selected = text ? text->textCursor().hasSelection() : plain->textCursor().hasSelection();
        undo = editable && document->isUndoAvailable();
        redo = editable && document->isRedoAvailable();
        cut = remove = editable && selected;
        copy = selected;
        paste = editable && clipboardHasText;
        selectAll = !document->isEmpty();
    } else if (auto *view = qobject_cast<QAbstractItemView *>(target)) {
        // In a list or table only Copy and Select All can be enabled: Copy needs a current item,
        // Select All a selection mode that takes several items.
        copy = view->currentIndex().isValid();
        selectAll = view->selectionMode() == QAbstractItemView::ExtendedSelection ||
                    view->selectionMode() == QAbstractItemView::MultiSelection;
    }
    // No null check is needed: buildEditMenu() files all seven entries before its menu can open. A
    // renamed Edit title must be changed here as well.
    m_items.value(QStringLiteral("Undo"))->setEnabled(undo);
    m_items.value(QStringLiteral("Redo"))->setEnabled(redo);
    m_items.value(QStringLiteral("Cut"))->setEnabled(cut);
    m_items.value(QStringLiteral("Copy"))->setEnabled(copy);
    m_items.value(QStringLiteral("Paste"))->setEnabled(paste);
    m_items.value(QStringLiteral("Delete"))->setEnabled(remove);
    m_items.value(QStringLiteral("Select All"))->setEnabled(selectAll);
}

void RenamerCommands::editStandardKey(QKeySequence::StandardKey key)
{
    // Sent as the bare Delete key, without asking for the platform's bindings.
    if (key == QKeySequence::Delete) {
        sendEditKey(Qt::Key_Delete, Qt::NoModifier);
        return;
    }
    // The bindings depend on the platform, and a standard key may have none there; the item then
    // does nothing.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (bindings.isEmpty() || bindings.first().isEmpty())
        return;
    // Takes the first key combination of the preferred binding and splits it for the event: Ctrl+C
    // becomes Key_C with ControlModifier.
    const QKeyCombination combination = bindings.first()[0];
    sendEditKey(int(combination.key()), combination.keyboardModifiers());
}

void RenamerCommands::sendEditKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Falls back to the present focus widget when the remembered one has been destroyed, or when
    // the menu has not been opened yet.
    QWidget *target = m_editTarget ? m_editTarget.data() : QApplication::focusWidget();
    if (!target)
        return;
    // Sent to the widget itself: its own key handling does the work, as if typed.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // Delivered straight to the widget and handled before the call returns, so an event on the
    // stack will do. It does not pass through shortcut matching, so it cannot set off a menu
    // action with the same key.
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

// --- View -----------------------------------------------------------------------------------

void RenamerCommands::buildViewMenu(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(QStringLiteral("&View"));
    QAction *pane = addItem(menu, QStringLiteral("Show Preview Pane"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                            [this] {
                                // Only the preference is changed here; the title follows when the
                                // notifier's signal reaches refresh(). The pane cannot be switched
                                // without files or while a result is shown.
                                if (m_preferences && !m_model.rows().isEmpty() && !m_model.lastResult())
                                    m_preferences->setShowPreviewPane(!m_preferences->showPreviewPane());
                            });
    // A second entry for the same action, under a name that is never displayed: the title switches
    // between Show and Hide, and refresh() needs a key that stays.
    m_items.insert(QStringLiteral("preview pane"), pane);

    auto *sort = new QMenu(QStringLiteral("Sort Files By"), menu);
    // Filled at opening so that the check marks show the sort in force then. Until the first
    // opening the submenu has no items, and action() and paths() find none in it.
    connect(sort, &QMenu::aboutToShow, this, [this, sort] {
        sort->clear();
        if (m_parts.fillSortMenu)
            m_parts.fillSortMenu(sort);
        else
            fillStandInSort(sort);
    });
    menu->addMenu(sort);
    // A submenu is enabled and disabled through the action that opens it, so that is what
    // refresh() must find.
    m_items.insert(QStringLiteral("Sort Files By"), sort->menuAction());
}

// Two exclusive groups, one for the field and one for the direction. Each item changes its own
// half of the sort and passes the other half on as it is at the click: with a descending sort,
// choosing another field calls setSort(field, false).
void RenamerCommands::fillStandInSort(QMenu *menu)
{
    auto *fields = new QActionGroup(menu);
    const auto field = [this, menu, fields](const QString &title, std::optional<FileSortField> value) {
        QAction *action = menu->addAction(menuText(title));
        action->setCheckable(true);
        // No value stands for "Manual", so that item is the checked one when the model has no sort
        // field.
        action->setChecked(m_model.sortField() == value);
        fields->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { m_model.setSort(value, m_model.sortAscending()); });
    };
    field(QStringLiteral("Manual"), std::nullopt);
    for (const FileSortField value : FileSortFields::allCases())
        field(FileSortFields::title(value), value);
    menu->addSeparator();
    auto *orders = new QActionGroup(menu);
    for (const bool ascending : {true, false}) {
        QAction *action = menu->addAction(ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
        action->setCheckable(true);
        action->setChecked(m_model.sortAscending() == ascending);
        // Without a sort field there is nothing for a direction to apply to.
        action->setEnabled(m_model.sortField().has_value());
        orders->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, ascending] { m_model.setSort(m_model.sortField(), ascending); });
    }
}

// --- Renamer --------------------------------------------------------------------------------

void RenamerCommands::buildRenamerMenu(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(QStringLiteral("&Renamer"));

    auto *addAction = new QMenu(QStringLiteral("Add Action"), menu);
    connect(addAction, &QMenu::aboutToShow, this, [this, addAction] {
        addAction->clear();
        if (m_parts.fillAddActionMenu)
            m_parts.fillAddActionMenu(addAction);
        else
            fillStandInAddAction(addAction);
    });
    menu->addMenu(addAction);
    m_items.insert(QStringLiteral("Add Action"), addAction->menuAction());
    menu->addSeparator();

    // Items on the selected renamer read it when they run.
    const auto selected = [this](auto call) {
        // Passes the identifier selected at the click and does nothing when no renamer is
        // selected, so the items below need no test of their own for that.
        return [this, call] {
            if (const std::optional<QString> id = m_model.selectedRenamerID())
                call(*id);
        };
    };
    addItem(menu, QStringLiteral("Rename\u2026"), {}, selected([this](const QString &id) {
                if (const std::optional<SidebarCommands> commands = m_bridge.sidebarCommands())
                    commands->renameRenamer(id);
            }));
    addItem(menu, QStringLiteral("Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D),
            selected([this](const QString &id) { m_model.duplicateRenamer(id); }));

    auto *moveTo = new QMenu(QStringLiteral("Move to Folder"), menu);
    // Both the folders and the selected renamer can change between two openings, so the choices
    // are made afresh each time.
    connect(moveTo, &QMenu::aboutToShow, this, [this, moveTo] { fillMoveToFolder(moveTo); });
    menu->addMenu(moveTo);
    m_items.insert(QStringLiteral("Move to Folder"), moveTo->menuAction());

    addItem(menu, QStringLiteral("Export\u2026"), {}, [this] {
        // Needs the renamer itself, not just its identifier, because its name becomes the
        // suggested file name.
        const std::optional<RenameSequence> renamer = m_model.selectedRenamer();
        if (renamer && m_parts.exportRenamers)
            m_parts.exportRenamers(QStringList{renamer->uuid}, false, renamer->name);
    });
    menu->addSeparator();
    addItem(menu, QStringLiteral("Delete\u2026"), {}, selected([this](const QString &id) {
                if (const std::optional<SidebarCommands> commands = m_bridge.sidebarCommands())
                    commands->deleteRenamer(id);
            }));
}

void RenamerCommands::fillStandInAddAction(QMenu *menu)
{
    for (const RenameActionType type : RenameActionTypes::addActionOrder()) {
        QAction *action = menu->addAction(menuText(RenameActionTypes::title(type)));
        connect(action, &QAction::triggered, this, [this, type] { m_model.addAction(type); });
    }
}

// Offers the top level and then each sidebar folder, as one exclusive choice for the selected
// renamer. Without a selected renamer the menu stays empty.
void RenamerCommands::fillMoveToFolder(QMenu *menu)
{
    menu->clear();
    const std::optional<QString> renamerID = m_model.selectedRenamerID();
    if (!renamerID)
        return;
    // One choice of location: checked where the renamer is now.
    auto *location = new QActionGroup(menu);
    const std::optional<QString> current = m_model.folderOfRenamer(*renamerID);
    const auto choice = [&](const QString &title, const std::optional<QString> &folderID) {
        QAction *action = menu->addAction(menuText(title));
        action->setCheckable(true);
        // Both sides may be without a value, which means the top level: a renamer outside any
        // folder checks "Top Level", since two empty optionals are equal.
        action->setChecked(current == folderID);
        location->addAction(action);
        // Copied for the click, so the move applies to the renamer the menu was filled for even if
        // the selection has changed since.
        const QString id = *renamerID;
        connect(action, &QAction::triggered, this, [this, id, folderID] {
            // Choosing the item already checked still triggers it; the comparison keeps that from
            // becoming a move to the same place.
            if (m_model.folderOfRenamer(id) != folderID)
                m_model.moveRenamer(id, folderID);
        });
    };
    choice(QStringLiteral("Top Level"), std::nullopt);
    for (const RenamePreviewViewModel::FolderRef &folder : m_model.sidebarFolders())
        choice(folder.name, folder.id);
}

// --- Help -----------------------------------------------------------------------------------

void RenamerCommands::buildHelpMenu(QMenuBar *bar)
{
    QMenu *menu = bar->addMenu(QStringLiteral("&Help"));
    addItem(menu, AppIdentity::displayName() + QStringLiteral(" Help"), QKeySequence(Qt::Key_F1),
            [this] { m_parts.showHelp(); });
    addItem(menu, QStringLiteral("Feedback & More Apps"), {}, [this] { m_parts.showFeedback(); });
    menu->addSeparator();
    QAction *whatsNew = addItem(menu, QStringLiteral("What's New in ") + AppIdentity::displayName(), {},
                                [this] { m_parts.showWhatsNew(); });
    // Decided once, when the menu is built; refresh() does not look at it again.
    whatsNew->setVisible(!whatsNewHighlights().isEmpty());
    addItem(menu, QStringLiteral("Check for Updates\u2026"), {}, [this] {
        if (m_updater.canCheckForUpdates())
            m_updater.checkForUpdates();
    });
    menu->addSeparator();
    QAction *about = addItem(menu, QStringLiteral("About ") + AppIdentity::displayName(), {}, [this] {
        if (m_parts.showAbout)
            m_parts.showAbout();
    });
    // Where Qt uses the system's own menu bar, as on macOS, the role places the item in the
    // application menu; elsewhere it has no effect.
    about->setMenuRole(QAction::AboutRole);
}

// --- State ----------------------------------------------------------------------------------

void RenamerCommands::refresh()
{
    if (!m_menuBar)
        return;
    // Looks the item up by its key in m_items and passes over a key that is not there. The key
    // must match the title given at building to the letter, ellipsis included, or the item
    // silently keeps its old state.
    const auto set = [this](const QString &title, bool enabled) {
        if (QAction *action = m_items.value(title))
            action->setEnabled(enabled);
    };
    const bool hasFiles = !m_model.rows().isEmpty();
    const bool resultShown = m_model.lastResult().has_value();
    // A locked list blocks every item that would change its files, as well as Rename; Undo Last
    // Rename goes by canUndo() alone.
    const bool locked = isListLocked(m_model);
    const bool sidebar = m_bridge.sidebarCommands().has_value();
    const std::optional<FileSelectionCommand> selection = m_bridge.fileSelection();
    const bool hasRenamer = m_model.selectedRenamerID().has_value();

    set(QStringLiteral("New Renamer"), sidebar);
    set(QStringLiteral("New Folder"), sidebar);
    set(QStringLiteral("New Renamer from Template\u2026"), sidebar);
    set(QStringLiteral("New Renamer with AI\u2026"), sidebar);
    // Two separate states: without AI the item is hidden altogether, while without sidebar
    // commands it is only disabled.
    if (QAction *ai = m_items.value(QStringLiteral("New Renamer with AI\u2026")))
        ai->setVisible(m_model.isAIAvailable());

    set(QStringLiteral("Add Files\u2026"), bool(m_parts.presentAddFilesPanel) && !locked);
    set(QStringLiteral("Rename from List\u2026"), hasFiles && !locked);
    if (QAction *subfolders = m_items.value(QStringLiteral("Include Subfolders")))
        subfolders->setChecked(m_model.includeSubfolders());
    set(QStringLiteral("Remove Selected Files"), selection && !selection->ids.isEmpty() && !locked);
    set(QStringLiteral("Clear All Files"), hasFiles && !locked);
    // Rename waits for names still being computed, as the toolbar's button does.
    const bool namesToCome = m_model.isPreviewIncomplete() && m_model.selectedRenamer().has_value();
    set(QStringLiteral("Rename"), hasFiles && (m_model.changedCount() >= 1 || namesToCome) &&
                                      !m_model.isAINamingActive() && !m_model.isBusyBeyondNaming() && !locked);
    set(QStringLiteral("Undo Last Rename"), m_model.canUndo());
    set(QStringLiteral("Import Renamers\u2026"), bool(m_parts.importRenamers));
    set(QStringLiteral("Export Renamers\u2026"), bool(m_parts.exportRenamers) && !m_model.renamers().isEmpty());

    // Without preferences the pane counts as hidden: the title reads "Show Preview Pane" and the
    // item is disabled.
    const bool paneShown = m_preferences && m_preferences->showPreviewPane();
    if (QAction *pane = m_items.value(QStringLiteral("preview pane")))
        pane->setText(previewPaneTitle(paneShown));
    set(QStringLiteral("preview pane"), bool(m_preferences) && hasFiles && !resultShown);
    set(QStringLiteral("Sort Files By"), hasFiles);

    set(QStringLiteral("Add Action"), hasRenamer);
    set(QStringLiteral("Rename\u2026"), hasRenamer && sidebar);
    set(QStringLiteral("Duplicate"), hasRenamer);
    set(QStringLiteral("Move to Folder"), hasRenamer && !m_model.sidebarFolders().isEmpty());
    set(QStringLiteral("Export\u2026"), hasRenamer && bool(m_parts.exportRenamers));
    set(QStringLiteral("Delete\u2026"), hasRenamer && sidebar);

    set(QStringLiteral("Check for Updates\u2026"), m_updater.canCheckForUpdates());
    set(QStringLiteral("About ") + AppIdentity::displayName(), bool(m_parts.showAbout));
}

// --- Lookup ---------------------------------------------------------------------------------

QAction *RenamerCommands::action(const QString &path) const
{
    if (!m_menuBar)
        return nullptr;
    const QStringList titles = path.split(QStringLiteral(" > "));
    QList<QAction *> level = m_menuBar->actions();
    QAction *found = nullptr;
    for (const QString &title : titles) {
        // Cleared at each level, so that a match from the level above is not returned when this
        // one has none.
        found = nullptr;
        for (QAction *candidate : level) {
            if (!candidate->isSeparator() && shownText(candidate->text()) == title) {
                found = candidate;
                break;
            }
        }
        if (!found)
            return nullptr;
        // An item without a submenu leaves an empty level, so a path that goes on past it ends in
        // null.
        level = found->menu() ? found->menu()->actions() : QList<QAction *>{};
    }
    return found;
}

QStringList RenamerCommands::paths() const
{
    QStringList paths;
    if (m_menuBar) {
        // The menus of the bar give only the start of each path and are not listed themselves.
        // Submenus filled at opening contribute what their last filling left in them.
        for (QAction *top : m_menuBar->actions()) {
            if (QMenu *menu = top->menu())
                collectPaths(shownText(top->text()) + QStringLiteral(" > "), menu->actions(), paths);
        }
    }
    return paths;
}
