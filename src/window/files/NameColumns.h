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

// What one column wants, as the width of its cells: to show its names whole, and to keep
// at least the end that a cut keeps (the ellipsis, the extension and the digits before
// it). Each is the width that nine names in ten of the list fit: a few very long names do
// not take the room of all the others.
struct Need
{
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
// longer one (the widths that nine rows in ten fit hardly move from a sample this large).
constexpr qsizetype measuredRows = 10000;

// The needs of these rows in the table's font (FileRowDelegate::CellWidths); rows whose
// new names are still pending count for the current names only. None for no rows, or when
// the token is cancelled meanwhile. Runs on any thread.
std::optional<Needs> measure(const QList<RenameRow> &rows, const QFont &font, const CancelToken &token);

// The width of the current names' column when both columns together have `room`: the
// room shared in proportion to the widths of the whole names; then each column gets at
// least its kept end (and its title, `minimums`), as far as the room holds both; and no
// column gets more than its whole names while the other's are cut. The new names' column
// has the rest of `room`.
int nameWidth(int room, const Needs &needs, int nameMinimum, int newNameMinimum);

} // namespace NameColumns
