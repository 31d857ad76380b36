/*
 * Sorts its own copy of the rows, maps each row's id to its position, and stably sorts the items
 * by that rank.
 */
#include "session/NewNameOrder.h"

#include "engine/FileSortField.h"

#include <QHash>

#include <algorithm>

QList<FileItem> itemsInNewNameOrder(const QList<FileItem> &items, QList<RenameRow> rows, bool ascending)
{
    FileSortFields::sortRows(rows, FileSortField::newName, ascending);
    QHash<QUuid, qsizetype> rank;
    rank.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        rank.insert(rows[i].id, i); // ids are unique in the list
    QList<FileItem> ordered = items;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const FileItem &a, const FileItem &b) {
        // An id without a row ranks one past the last: with 3 rows it gets 3, after 0 to 2.
        return rank.value(a.id, rows.size()) < rank.value(b.id, rows.size());
    });
    return ordered;
}
