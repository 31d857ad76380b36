#pragma once

#include "MenuBarParts.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <memory>

class MenuBridge;
class PreferenceNotifier;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class RenamePreviewViewModel;
class Updater;

// The application's menu bar: File, Edit, View, Renamer and Help. Every item acts on the
// session controller, on the values the focused main window publishes through the menu
// bridge (the file selection, the sidebar commands) or opens a panel or window of
// another part (MenuBarParts).
//
// Titles, visibility and enabling are recomputed whenever the controller announces a
// change, the focused window's values change, the preview pane setting or the updater
// turns; not only when a menu opens, because a disabled action also blocks its shortcut
// and an enabled one must work without the menu ever having been opened.
//
// Keys follow the Linux desktops: Ctrl with a letter, F1 for Help. The Edit menu works on
// the focused text field or list: its keys are shown, but pressed keys go to that widget
// as they always do.
class RenamerCommands final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        MenuBridge *menuBridge = nullptr; // null: the shared bridge
        Updater *updater = nullptr;       // null: the shared updater
    };

    RenamerCommands(RenamePreviewViewModel &model, QAction *quitAction, std::shared_ptr<PreferenceNotifier> preferences,
                    MenuBarParts parts, Services services, QObject *parent = nullptr);
    RenamerCommands(RenamePreviewViewModel &model, QAction *quitAction, std::shared_ptr<PreferenceNotifier> preferences,
                    MenuBarParts parts)
        : RenamerCommands(model, quitAction, std::move(preferences), std::move(parts), Services())
    {
    }
    ~RenamerCommands() override;

    // The menu bar, made on the first call; the window that shows it takes it over
    // (QMainWindow::setMenuBar).
    QMenuBar *menuBar();

    // The item at a path of titles as shown, without mnemonics: "File > Rename",
    // "Renamer > Move to Folder" (a submenu's own action). Null when there is none.
    QAction *action(const QString &path) const;
    // Every item's path, in menu order, separators left out ("Help > About Quorvantile").
    QStringList paths() const;

    // Recomputes every title, visibility and enabling now (also done on every change).
    void refresh();

private:
    QAction *addItem(QMenu *menu, const QString &title, const QKeySequence &key, std::function<void()> run);
    void buildFileMenu(QMenuBar *bar);
    void buildEditMenu(QMenuBar *bar);
    void buildViewMenu(QMenuBar *bar);
    void buildRenamerMenu(QMenuBar *bar);
    void buildHelpMenu(QMenuBar *bar);
    void fillMoveToFolder(QMenu *menu);
    void fillStandInAddAction(QMenu *menu);
    void fillStandInSort(QMenu *menu);
    void prepareEditMenu();
    void sendEditKey(int key, Qt::KeyboardModifiers modifiers);
    void editStandardKey(QKeySequence::StandardKey key);

    RenamePreviewViewModel &m_model;
    QPointer<QAction> m_quitAction;
    std::shared_ptr<PreferenceNotifier> m_preferences;
    MenuBarParts m_parts;
    MenuBridge &m_bridge;
    Updater &m_updater;
    QPointer<QMenuBar> m_menuBar;
    // The widget the Edit menu acts on: the focus widget when the menu opened.
    QPointer<QWidget> m_editTarget;

    QHash<QString, QAction *> m_items;
};
