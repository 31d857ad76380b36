#include "window/files/FileSortMenuItems.h"

#include "engine/FileSortField.h"
#include "session/RenamePreviewViewModel.h"

#include <QActionGroup>
#include <QMenu>

namespace FileSortMenuItems {

void fill(QMenu *menu, RenamePreviewViewModel &model)
{
    // Manual, then each field; the data is the field's index in allCases, -1 for Manual.
    // The groups and the connections below belong to the first item, so that a menu
    // emptied with clear() and filled again (as the menu bar does on each opening) keeps
    // no group or connection to items that are gone.
    QAction *manual = menu->addAction(QStringLiteral("Manual"));
    auto *fields = new QActionGroup(manual);
    fields->setExclusive(true);
    QList<QAction *> fieldActions;
    auto addField = [&](QAction *action, int index) {
        action->setCheckable(true);
        action->setData(index);
        fields->addAction(action);
        fieldActions.append(action);
    };
    addField(manual, -1);
    const QList<FileSortField> &all = FileSortFields::allCases();
    for (int i = 0; i < all.size(); ++i)
        addField(menu->addAction(FileSortFields::title(all.at(i))), i);

    menu->addSeparator();
    auto *orders = new QActionGroup(manual);
    orders->setExclusive(true);
    QAction *ascending = menu->addAction(QStringLiteral("Ascending"));
    QAction *descending = menu->addAction(QStringLiteral("Descending"));
    for (QAction *action : {ascending, descending}) {
        action->setCheckable(true);
        orders->addAction(action);
    }

    RenamePreviewViewModel *controller = &model;
    QObject::connect(fields, &QActionGroup::triggered, fields, [controller](QAction *action) {
        const int index = action->data().toInt();
        const std::optional<FileSortField> field =
            index < 0 ? std::nullopt : std::optional(FileSortFields::allCases().at(index));
        controller->setSort(field, controller->sortAscending());
    });
    QObject::connect(orders, &QActionGroup::triggered, orders, [controller, ascending](QAction *action) {
        controller->setSort(controller->sortField(), action == ascending);
    });

    auto refresh = [controller, fieldActions, ascending, descending, orders] {
        const std::optional<FileSortField> field = controller->sortField();
        const int index = field ? int(FileSortFields::allCases().indexOf(*field)) : -1;
        for (QAction *action : fieldActions)
            action->setChecked(action->data().toInt() == index);
        (controller->sortAscending() ? ascending : descending)->setChecked(true);
        orders->setEnabled(field.has_value());
    };
    refresh();
    QObject::connect(&model, &RenamePreviewViewModel::sortChanged, fields, refresh);
}

} // namespace FileSortMenuItems
