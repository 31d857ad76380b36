/*
 * Creates the window's four sidebar commands and routes each one to the view, which either acts
 * directly or raises a sheet's flag. The actions are children of this object and it is a child of
 * the view, so they all go together.
 */
#include "window/SidebarActions.h"

#include "session/RenamePreviewViewModel.h"
#include "window/RenamerView.h"

#include <QAction>

SidebarActions::SidebarActions(RenamerView &view) : QObject(&view)
{
    m_newRenamer = new QAction(QStringLiteral("New Renamer"), this);
    m_newRenamer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newRenamer, &QAction::triggered, &view, &RenamerView::newRenamer);

    m_newFolder = new QAction(QStringLiteral("New Folder"), this);
    m_newFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(m_newFolder, &QAction::triggered, &view, &RenamerView::newFolder);

    m_newFromTemplate = new QAction(QStringLiteral("New Renamer from Template…"), this);
    connect(m_newFromTemplate, &QAction::triggered, &view, [&view] { view.setShowTemplates(true); });

    m_createWithAI = new QAction(QStringLiteral("New Renamer with AI…"), this);
    connect(m_createWithAI, &QAction::triggered, &view, [&view] { view.setShowAIAssist(true); });
    RenamePreviewViewModel &model = view.model();
    // Run once below for the starting state, then again on each change signal.
    const auto followModel = [this, &model] { m_createWithAI->setVisible(model.isAIAvailable()); };
    connect(&model, &RenamePreviewViewModel::isAIAvailableChanged, this, followModel);
    followModel();

    // Adding them to the view is what lets the shortcuts fire without a menu showing the actions.
    for (QAction *action : {m_newRenamer, m_newFolder, m_newFromTemplate, m_createWithAI}) {
        action->setShortcutContext(Qt::WindowShortcut);
        view.addAction(action);
    }
}
