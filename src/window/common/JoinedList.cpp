/*
 * Settles the empty and single cases before the limit counts, so even a limit of 0 shows a lone
 * name.
 */
#include "window/common/JoinedList.h"

QString joinedList(const QStringList &items, const QString &conjunction, int limit)
{
    if (items.isEmpty())
        return QString();
    if (items.size() == 1)
        return items.first();
    if (items.size() > limit) {
        // A negative limit counts as 0, since mid() takes a negative length as everything.
        const qsizetype shown = std::max(limit, 0);
        return items.mid(0, shown).join(QStringLiteral(", ")) + QStringLiteral(" and ")
               + QString::number(items.size() - shown) + QStringLiteral(" more");
    }
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + u' ' + conjunction + u' ' + items.last();
}
