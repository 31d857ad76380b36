#pragma once

#include "window/FileSelectionCommand.h"
#include "window/SidebarCommands.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;
class QWindow;

// How the menu bar reaches the state of the main window. A window (a "scene") publishes
// its FileSelectionCommand and SidebarCommands here; they are the focused values while
// that window, or a dialog or sheet that belongs to it, is the active window, and absent
// otherwise (another window in front, no window active). The menu bar reads them when it
// builds or runs an item and disables what needs an absent value.
//
// fileSelectionChanged comes whenever the focused file selection changes: it appears,
// disappears, or holds other rows. sidebarCommandsChanged comes only when the sidebar
// value appears or disappears (all such values are equal).
//
// Lives on the main thread. The application uses shared(); tests make their own.
class MenuBridge final : public QObject
{
    Q_OBJECT

public:
    static MenuBridge &shared();

    explicit MenuBridge(QObject *parent = nullptr);

    // Sets the values of `scene`, a top-level window; replaces what it published before.
    void publish(QWidget *scene, const FileSelectionCommand &fileSelection, const SidebarCommands &sidebarCommands);
    // Takes the scene's values away (the scene is being destroyed).
    void withdraw(QWidget *scene);

    std::optional<FileSelectionCommand> fileSelection() const { return m_fileSelection; }
    std::optional<SidebarCommands> sidebarCommands() const { return m_sidebarCommands; }
    // The published scene that is active now, or null.
    QWidget *focusedScene() const { return m_focused; }

signals:
    void fileSelectionChanged();
    void sidebarCommandsChanged();

private:
    struct Published
    {
        QPointer<QWidget> scene;
        FileSelectionCommand fileSelection;
        SidebarCommands sidebarCommands;
    };

    void focusWindowChanged(QWindow *window);
    void refresh();
    const Published *sceneOwning(QWidget *window) const;

    QList<Published> m_published;
    QPointer<QWidget> m_activeWindow;
    QPointer<QWidget> m_focused;
    std::optional<FileSelectionCommand> m_fileSelection;
    std::optional<SidebarCommands> m_sidebarCommands;
};
