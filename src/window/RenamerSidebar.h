#pragma once

#include <QWidget>

class RenamerView;
class SidebarBottomBar;
class SidebarTree;

// The content of the main window's first column: the section "Renamers" with the tree of
// renamers and folders, and the bottom bar pinned below it with no gap.
class RenamerSidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit RenamerSidebar(RenamerView &view, QWidget *parent = nullptr);

    SidebarTree *tree() const { return m_tree; }
    SidebarBottomBar *bottomBar() const { return m_bottomBar; }

private:
    SidebarTree *m_tree = nullptr;
    SidebarBottomBar *m_bottomBar = nullptr;
};
