#pragma once

#include "engine/RenameRow.h"

#include <QList>
#include <QString>

#include <functional>

class NameCollator;

// The keys by which the file list can be sorted, in the order of the sort menu.
enum class FileSortField { name, newName, dateAdded, dateModified, dateTaken };

inline size_t qHash(FileSortField field, size_t seed = 0) { return ::qHash(int(field), seed); }

namespace FileSortFields {

// The five fields in menu order.
const QList<FileSortField> &allCases();

// "Name", "New Name", "Date Added", "Date Modified", "Date Taken".
QString title(FileSortField field);

bool isNewName(FileSortField field);
bool isDateTaken(FileSortField field);

// One key of an ordering: negative, zero or positive as a comes before, with or after b.
// Names compare in the user's collation (case ignored, digit runs by value), dates
// chronologically; a descending comparator reverses its key.
using RowComparator = std::function<int(const RenameRow &, const RenameRow &)>;

// The keys of a field in order of precedence, all in one direction: the old name, the new
// name, the date added or the date modified alone; the date taken, then the old name.
QList<RowComparator> comparators(FileSortField field, bool ascending, const NameCollator &collator);
QList<RowComparator> comparators(FileSortField field, bool ascending);

// Sorts the rows in place, stably.
void sortRows(QList<RenameRow> &rows, FileSortField field, bool ascending);
void sortRows(QList<RenameRow> &rows, FileSortField field, bool ascending, const NameCollator &collator);

// The stable order of the rows under the field's comparators, as indices into `rows`.
// Each row's name key is computed once: collating on every comparison is several times
// slower on a long list.
QList<qsizetype> sortedOrder(const QList<RenameRow> &rows, FileSortField field, bool ascending,
                             const NameCollator &collator);

} // namespace FileSortFields
