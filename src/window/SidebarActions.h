#pragma once

#include <QObject>

class QAction;
class RenamerView;

// The sidebar's commands that also live in the menu bar, made once per window as actions
// so that both places share them: a second enabled action with the same shortcut in the
// same window would make the shortcut ambiguous, and then neither fires. The menu bar
// adds these very objects to its File menu; the sidebar's add menu shows them too.
//
// The actions are added to the view, so their shortcuts work anywhere in the window, with
// or without a menu bar (Qt::WindowShortcut).
class SidebarActions final : public QObject
{
    Q_OBJECT

public:
    explicit SidebarActions(RenamerView &view);

    // "New Renamer", Ctrl+N: a new renamer, selected and named in place.
    QAction *newRenamer() const { return m_newRenamer; }
    // "New Folder", Ctrl+Shift+N: a new sidebar folder, named in place.
    QAction *newFolder() const { return m_newFolder; }
    // "New Renamer from Template…": the template gallery.
    QAction *newFromTemplate() const { return m_newFromTemplate; }
    // "New Renamer with AI…": the AI assist sheet; visible only while the controller has a
    // language model.
    QAction *createWithAI() const { return m_createWithAI; }

private:
    QAction *m_newRenamer = nullptr;
    QAction *m_newFolder = nullptr;
    QAction *m_newFromTemplate = nullptr;
    QAction *m_createWithAI = nullptr;
};
