#pragma once

#include <QWidget>

class RenamerView;
class RenamersSaveNotice;
class SidebarBottomBar;
class SidebarTree;

// The content of the main window's first column: the section "Renamers" with the tree of
// renamers and folders, and the bottom bar pinned below it with no gap; between them,
// while the renamers could not be saved, the notice that says so.
class RenamerSidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit RenamerSidebar(RenamerView &view, QWidget *parent = nullptr);

    SidebarTree *tree() const { return m_tree; }
    SidebarBottomBar *bottomBar() const { return m_bottomBar; }
    RenamersSaveNotice *saveNotice() const { return m_saveNotice; }

private:
    RenamersSaveNotice *m_saveNotice = nullptr;
    SidebarTree *m_tree = nullptr;
    SidebarBottomBar *m_bottomBar = nullptr;
};
