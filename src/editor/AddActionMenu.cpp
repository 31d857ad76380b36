/*
 * Fills menus with one item per kind of action and ties their enabled state to the model's
 * selection. Both forms of populate share one loop; the model form only supplies a callback that
 * adds the action. The toolbar item combines that menu with followSelection.
 */
#include "editor/AddActionMenu.h"
#include "editor/MenuText.h"

#include "model/ActionVocabulary.h"
#include "session/RenamePreviewViewModel.h"
#include "window/common/MenuButton.h"
#include "window/style/SymbolIcons.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace AddActionMenu {

void populate(QMenu *menu, std::function<void(RenameActionType)> choose)
{
    for (RenameActionType type : RenameActionTypes::addActionOrder())
        menu->addAction(menuText(RenameActionTypes::title(type)), menu, [choose, type] { choose(type); });
}

void populate(QMenu *menu, RenamePreviewViewModel &model)
{
    // The menu can outlive the model; the guarded pointer is then null and choosing an item does
    // nothing.
    QPointer<RenamePreviewViewModel> target(&model);
    populate(menu, [target](RenameActionType type) {
        if (target)
            target->addAction(type);
    });
}

void followSelection(QAction *action, RenamePreviewViewModel &model)
{
    const auto update = [action, &model] { action->setEnabled(model.selectedRenamerID().has_value()); };
    // The signal reports later changes only, so the starting state is set by hand. With `action`
    // as the context, the connection ends when the action is destroyed.
    update();
    QObject::connect(&model, &RenamePreviewViewModel::selectedRenamerChanged, action, update);
}

QAction *makeToolbarAction(RenamePreviewViewModel &model, QWidget *owner)
{
    auto *action = new MenuButtonAction(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("Add Action"), owner);
    action->setObjectName(QStringLiteral("addActionToolbarItem"));
    action->setToolTip(QStringLiteral("Add an action to this renamer"));
    auto *menu = new QMenu(owner);
    populate(menu, model);
    action->setMenu(menu);
    followSelection(action, model);
    return action;
}

} // namespace AddActionMenu
