#pragma once

#include "engine/RenameRow.h"

#include <QList>

#include <optional>

class CancelToken;
class QFont;

// How the file table shares its width between the current names and the new names: by
// the names' own widths, so that short names beside long ones show whole, and names that
// must be cut keep what tells them apart (elideName) in both columns.
namespace NameColumns {

// What one column wants, as the width of its cells: to show its longest name whole; to
// show its names whole but for the longest tenth (so that a few very long names do not
// take the room of all the others); and, for a cut, to keep at least the end that a cut
// keeps (the ellipsis, the extension and the digits before it) of nine names in ten.
struct Need
{
    int longest = 0;
    int whole = 0;
    int kept = 0;
    bool operator==(const Need &) const = default;
};

struct Needs
{
    Need name;
    Need newName;
    bool operator==(const Needs &) const = default;
};

// Share of the names' room that the current names get before the names are measured:
// the new names, which the user reads before renaming, get the larger share.
constexpr int nameSharePercent = 40;

// Rows of a list that are measured: every row of a shorter list, evenly spread rows of a
// longer one (the widths that nine rows in ten fit hardly move from a sample this large;
// its longest name stands for the list's).
constexpr qsizetype measuredRows = 10000;

// The needs of these rows in the table's font (FileRowDelegate::CellWidths); rows whose
// new names are still pending count for the current names only. None for no rows, or when
// the token is cancelled meanwhile. Runs on any thread.
std::optional<Needs> measure(const QList<RenameRow> &rows, const QFont &font, const CancelToken &token);

// The width of the current names' column when both columns together have `room`, each
// column wanting at least its title (`nameMinimum`, `newNameMinimum`):
// - when every name fits, each column its longest name and the rest in that proportion;
// - else, when nine names in ten fit in both, each that width and the rest shared by
//   what the longest names still lack;
// - else the room shared in proportion to the widths that nine names in ten want, each
//   column keeping the ends that a cut keeps while the room holds both, and neither
//   taking more than its names want while the other's are cut.
// The new names' column has the rest of `room`.
int nameWidth(int room, const Needs &needs, int nameMinimum, int newNameMinimum);

} // namespace NameColumns
