/*
 * Keeps the values published by each window and works out which of them belong to the active one.
 * Publishing, withdrawing and a change of focus window all lead to refresh(), which compares the
 * new result with the stored one before it signals. Windows are held by QPointer, so one that has
 * been destroyed reads as null.
 */
#include "window/MenuBridge.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

MenuBridge &MenuBridge::shared()
{
    // The first call must come after the QApplication is made, since that becomes the parent.
    static MenuBridge *bridge = new MenuBridge(qApp);
    return *bridge;
}

MenuBridge::MenuBridge(QObject *parent) : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MenuBridge::focusWindowChanged);
    // The signal tells only of later changes, so the window focused now is taken up here.
    focusWindowChanged(QGuiApplication::focusWindow());
}

void MenuBridge::publish(QWidget *scene, const FileSelectionCommand &fileSelection,
                         const SidebarCommands &sidebarCommands)
{
    Q_ASSERT(scene && scene->isWindow());
    auto it = std::find_if(m_published.begin(), m_published.end(),
                           [scene](const Published &p) { return p.scene == scene; });
    if (it == m_published.end())
        m_published.append({scene, fileSelection, sidebarCommands});
    else {
        it->fileSelection = fileSelection;
        it->sidebarCommands = sidebarCommands;
    }
    // The active window may not have been known as a scene when it became active.
    if (!m_activeWindow)
        focusWindowChanged(QGuiApplication::focusWindow());
    else
        refresh();
}

void MenuBridge::withdraw(QWidget *scene)
{
    // Entries whose window is already gone are cleared out as well.
    m_published.removeIf([scene](const Published &p) { return !p.scene || p.scene == scene; });
    refresh();
}

void MenuBridge::focusWindowChanged(QWindow *window)
{
    m_activeWindow = nullptr;
    if (window) {
        // Focus is reported as a QWindow, but scenes are widgets, so the two are matched by window
        // handle.
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() == window) {
                m_activeWindow = topLevel;
                break;
            }
        }
    }
    refresh();
}

// The result points into m_published, so it must be used before that list changes.
const MenuBridge::Published *MenuBridge::sceneOwning(QWidget *window) const
{
    // A sheet or dialog belongs to the window it was opened on: follow the parents.
    for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        for (const Published &p : m_published) {
            if (p.scene == w)
                return &p;
        }
    }
    return nullptr;
}

void MenuBridge::refresh()
{
    const Published *focused = m_activeWindow ? sceneOwning(m_activeWindow) : nullptr;
    m_focused = focused ? focused->scene.data() : nullptr;

    std::optional<FileSelectionCommand> fileSelection;
    std::optional<SidebarCommands> sidebarCommands;
    if (focused) {
        fileSelection = focused->fileSelection;
        sidebarCommands = focused->sidebarCommands;
    }
    // The stored value is read only when both sides hold one: a difference in presence settles the
    // test first.
    const bool fileSelectionDiffers = fileSelection.has_value() != m_fileSelection.has_value() ||
                                      (fileSelection && !(*fileSelection == *m_fileSelection));
    const bool sidebarDiffers = sidebarCommands.has_value() != m_sidebarCommands.has_value();
    // Stored before the signals go out, so that a slot reading the bridge sees the new values.
    m_fileSelection = std::move(fileSelection);
    m_sidebarCommands = std::move(sidebarCommands);
    if (fileSelectionDiffers)
        emit fileSelectionChanged();
    if (sidebarDiffers)
        emit sidebarCommandsChanged();
}
