/*
 * Orders the rows of the rename list by a chosen field, in either direction. The rules exist in
 * two forms: comparators returns functions that compare two rows directly, while sortedOrder
 * computes keys for each row up front and sorts positions by them. Both compare names through a
 * NameCollator and dates as milliseconds, and both settle equal taken dates by the old name, so a
 * change to one form has to be repeated in the other. sortRows applies the positions from
 * sortedOrder to the list itself.
 */
#include "engine/FileSortField.h"

#include "platform/NameCollator.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace FileSortFields {
namespace {

template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The milliseconds are 64-bit, so they are compared rather than subtracted: a difference of a
// month already overflows an int.
int compareDates(const QDateTime &a, const QDateTime &b)
{
    return threeWay(a.toMSecsSinceEpoch(), b.toMSecsSinceEpoch());
}

} // namespace

const QList<FileSortField> &allCases()
{
    static const QList<FileSortField> fields = {FileSortField::name, FileSortField::newName, FileSortField::dateAdded,
                                                FileSortField::dateModified, FileSortField::dateTaken};
    return fields;
}

QString title(FileSortField field)
{
    switch (field) {
    case FileSortField::name: return QStringLiteral("Name");
    case FileSortField::newName: return QStringLiteral("New Name");
    case FileSortField::dateAdded: return QStringLiteral("Date Added");
    case FileSortField::dateModified: return QStringLiteral("Date Modified");
    case FileSortField::dateTaken: break;
    }
    return QStringLiteral("Date Taken");
}

bool isNewName(FileSortField field)
{
    return field == FileSortField::newName;
}

bool isDateTaken(FileSortField field)
{
    return field == FileSortField::dateTaken;
}

QList<RowComparator> comparators(FileSortField field, bool ascending, const NameCollator &collator)
{
    const int sign = ascending ? 1 : -1;
    // The returned functions keep this pointer, so the collator must outlive them.
    const NameCollator *c = &collator;
    auto byOldName = [sign, c](const RenameRow &a, const RenameRow &b) {
        return sign * c->compare(a.oldName, b.oldName);
    };
    switch (field) {
    case FileSortField::name:
        return {byOldName};
    case FileSortField::newName:
        return {[sign, c](const RenameRow &a, const RenameRow &b) { return sign * c->compare(a.newName, b.newName); }};
    case FileSortField::dateAdded:
        return {[sign](const RenameRow &a, const RenameRow &b) { return sign * compareDates(a.dateAdded, b.dateAdded); }};
    case FileSortField::dateModified:
        return {[sign](const RenameRow &a, const RenameRow &b) {
            return sign * compareDates(a.dateModified, b.dateModified);
        }};
    case FileSortField::dateTaken:
        break;
    }
    // Primary comparison first, then the tie-break. Both carry the sign, so descending order
    // reverses the names within one date as well.
    return {[sign](const RenameRow &a, const RenameRow &b) { return sign * compareDates(a.dateTaken, b.dateTaken); },
            byOldName};
}

QList<RowComparator> comparators(FileSortField field, bool ascending)
{
    return comparators(field, ascending, NameCollator::current());
}

// Element k of the result is the position in rows of the row that belongs at place k: old names
// "b", "c", "a" ascending give 2, 0, 1.
QList<qsizetype> sortedOrder(const QList<RenameRow> &rows, FileSortField field, bool ascending,
                             const NameCollator &collator)
{
    // The keys of each row, computed once: a collation key for the name (plain byte order
    // is the collation order) and milliseconds for the date.
    const bool byDate = field != FileSortField::name && field != FileSortField::newName;
    // True for the taken date too, which therefore fills both key vectors. For the other fields
    // one vector stays empty and must not be indexed.
    const bool byName = field != FileSortField::dateAdded && field != FileSortField::dateModified;
    std::vector<qint64> dates;
    std::vector<QByteArray> names;
    if (byDate)
        dates.reserve(rows.size());
    if (byName)
        names.reserve(rows.size());
    for (const RenameRow &row : rows) {
        switch (field) {
        case FileSortField::name: names.push_back(collator.sortKey(row.oldName)); break;
        case FileSortField::newName: names.push_back(collator.sortKey(row.newName)); break;
        case FileSortField::dateAdded: dates.push_back(row.dateAdded.toMSecsSinceEpoch()); break;
        case FileSortField::dateModified: dates.push_back(row.dateModified.toMSecsSinceEpoch()); break;
        case FileSortField::dateTaken:
            dates.push_back(row.dateTaken.toMSecsSinceEpoch());
            names.push_back(collator.sortKey(row.oldName));
            break;
        }
    }
    const int sign = ascending ? 1 : -1;
    auto before = [&](qsizetype a, qsizetype b) {
        int order = 0;
        if (byDate)
            order = threeWay(dates[a], dates[b]);
        if (order == 0 && byName)
            order = names[a].compare(names[b]);
        // Flipping the sign, not reversing the result, leaves full ties at 0 in both directions.
        // With the stable sort they keep their list order: modified dates 5, 5, 3 descending give
        // 0, 1, 2.
        return sign * order < 0;
    };
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), before);
    return order;
}

void sortRows(QList<RenameRow> &rows, FileSortField field, bool ascending, const NameCollator &collator)
{
    // The order must be complete before any row is moved out, since its keys are read from the
    // rows. It holds each position once, so no row is moved twice.
    const QList<qsizetype> order = sortedOrder(rows, field, ascending, collator);
    QList<RenameRow> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

void sortRows(QList<RenameRow> &rows, FileSortField field, bool ascending)
{
    sortRows(rows, field, ascending, NameCollator::current());
}

} // namespace FileSortFields
