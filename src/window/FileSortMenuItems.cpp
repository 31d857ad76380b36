/*
 * Fills a menu with two exclusive groups, the sort field and its direction, and ties both to the
 * model. A choice calls setSort(), and sortChanged leads back to refresh, which sets the ticks
 * from the model. The groups and connections end with the menu; the model must live at least as
 * long.
 */
#include "window/FileSortMenuItems.h"

#include "engine/FileSortField.h"
#include "session/RenamePreviewViewModel.h"

#include <QActionGroup>
#include <QMenu>

namespace FileSortMenuItems {

void fill(QMenu *menu, RenamePreviewViewModel &model)
{
    auto *fields = new QActionGroup(menu);
    fields->setExclusive(true);
    // Manual, then each field; the data is the field's index in allCases, -1 for Manual.
    QList<QAction *> fieldActions;
    auto addField = [&](const QString &title, int index) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setData(index);
        fields->addAction(action);
        fieldActions.append(action);
    };
    addField(QStringLiteral("Manual"), -1);
    const QList<FileSortField> &all = FileSortFields::allCases();
    for (int i = 0; i < all.size(); ++i)
        addField(FileSortFields::title(all.at(i)), i);

    menu->addSeparator();
    auto *orders = new QActionGroup(menu);
    orders->setExclusive(true);
    QAction *ascending = menu->addAction(QStringLiteral("Ascending"));
    QAction *descending = menu->addAction(QStringLiteral("Descending"));
    for (QAction *action : {ascending, descending}) {
        action->setCheckable(true);
        orders->addAction(action);
    }

    RenamePreviewViewModel *controller = &model;
    // The group's triggered signal comes from activating an entry, not from setChecked(), so
    // refresh cannot set off another sort. Choosing a field keeps the direction: data 1 gives
    // allCases().at(1), and -1 gives no field.
    QObject::connect(fields, &QActionGroup::triggered, menu, [controller](QAction *action) {
        const int index = action->data().toInt();
        const std::optional<FileSortField> field =
            index < 0 ? std::nullopt : std::optional(FileSortFields::allCases().at(index));
        controller->setSort(field, controller->sortAscending());
    });
    QObject::connect(orders, &QActionGroup::triggered, menu, [controller, ascending](QAction *action) {
        controller->setSort(controller->sortField(), action == ascending);
    });

    auto refresh = [controller, fieldActions, ascending, descending, orders] {
        const std::optional<FileSortField> field = controller->sortField();
        // No field maps to -1, which matches the data of the Manual entry.
        const int index = field ? int(FileSortFields::allCases().indexOf(*field)) : -1;
        for (QAction *action : fieldActions)
            action->setChecked(action->data().toInt() == index);
        (controller->sortAscending() ? ascending : descending)->setChecked(true);
        // Without a field there is no direction to choose, so both entries are disabled, though
        // one keeps its tick.
        orders->setEnabled(field.has_value());
    };
    refresh();
    QObject::connect(&model, &RenamePreviewViewModel::sortChanged, menu, refresh);
}

} // namespace FileSortMenuItems
