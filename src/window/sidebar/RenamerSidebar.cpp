/*
 * Stacks the sidebar's four parts in one column without gaps. The parts get the view or its model
 * and keep themselves up to date, so nothing is refreshed from here.
 */
#include "window/sidebar/RenamerSidebar.h"

#include "window/style/Colors.h"
#include "window/RenamerView.h"
#include "window/sidebar/RenamersSaveNotice.h"
#include "window/sidebar/SidebarBottomBar.h"
#include "window/sidebar/SidebarTree.h"
#include "window/style/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

RenamerSidebar::RenamerSidebar(RenamerView &view, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The list's one section header, styled as the section titles of a sidebar.
    auto *section = new QLabel(QStringLiteral("Renamers"), this);
    section->setTextFormat(Qt::PlainText);
    TextStyles::apply(section, TextStyle::caption);
    // Read after the caption style is applied, so that the heavier weight is added to the caption
    // font.
    QFont bold = section->font();
    bold.setWeight(QFont::DemiBold);
    section->setFont(bold);
    Colors::useSecondaryText(section);
    section->setContentsMargins(10, 8, 8, 4);
    section->setAutoFillBackground(true);
    section->setBackgroundRole(QPalette::Base);

    m_tree = new SidebarTree(view, this);
    m_saveNotice = new RenamersSaveNotice(view.model(), this);
    m_bottomBar = new SidebarBottomBar(view, this);
    layout->addWidget(section);
    // The tree alone stretches: when the save notice appears, its height is taken from the tree
    // and the bottom bar stays at the bottom.
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_saveNotice);
    layout->addWidget(m_bottomBar);
}
