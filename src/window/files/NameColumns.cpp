#include "window/files/NameColumns.h"

#include "session/TaskRunner.h"
#include "window/files/FileRowDelegate.h"

#include <algorithm>

namespace NameColumns {

namespace {

// The width that nine in ten of `widths` are at most.
int ninthTenth(QList<int> &widths)
{
    const auto at = widths.begin() + (widths.size() * 9 + 9) / 10 - 1;
    std::nth_element(widths.begin(), at, widths.end());
    return *at;
}

int widest(const QList<int> &widths)
{
    return *std::max_element(widths.begin(), widths.end());
}

struct Widths
{
    QList<int> whole;
    QList<int> kept;

    void add(FileRowDelegate::CellWidths::Cell cell)
    {
        whole.append(cell.whole);
        kept.append(cell.kept);
    }
    Need need()
    {
        return {widest(whole), ninthTenth(whole), ninthTenth(kept)};
    }
};

} // namespace

std::optional<Needs> measure(const QList<RenameRow> &rows, const QFont &font, const CancelToken &token)
{
    if (rows.isEmpty())
        return std::nullopt;
    const FileRowDelegate::CellWidths cells(font);
    const qsizetype count = std::min(rows.size(), measuredRows);
    Widths names;
    Widths newNames;
    for (qsizetype i = 0; i < count; ++i) {
        if (i % 256 == 0 && token.isCancelled())
            return std::nullopt;
        const RenameRow &row = rows.at(count == rows.size() ? i : i * rows.size() / count);
        names.add(cells.name(row));
        if (const std::optional<FileRowDelegate::CellWidths::Cell> newName = cells.newName(row))
            newNames.add(*newName);
    }
    // Until names arrive the column shows that they are being computed.
    if (newNames.whole.isEmpty())
        newNames.add(cells.pendingNewName());
    return Needs{names.need(), newNames.need()};
}

int nameWidth(int room, const Needs &needs, int nameMinimum, int newNameMinimum)
{
    room = std::max(room, 0);
    const auto atLeast = [](const Need &need, int minimum) {
        return Need{std::max(need.longest, minimum), std::max(need.whole, minimum), std::max(need.kept, minimum)};
    };
    const Need name = atLeast(needs.name, nameMinimum);
    const Need newName = atLeast(needs.newName, newNameMinimum);
    // In proportion to these, of `share` (widths are far below a qint64's reach).
    const auto part = [](qint64 share, qint64 of, qint64 total) { return total > 0 ? int(share * of / total) : 0; };

    int width = 0;
    if (name.longest + newName.longest <= room) {
        width = name.longest + part(room - name.longest - newName.longest, name.longest, name.longest + newName.longest);
    } else if (name.whole + newName.whole <= room) {
        const int nameLacks = name.longest - name.whole;
        const int newNameLacks = newName.longest - newName.whole;
        width = name.whole + part(room - name.whole - newName.whole, nameLacks, nameLacks + newNameLacks);
    } else {
        width = part(room, name.whole, name.whole + newName.whole);
        // Each keeps its kept end, while the room holds both.
        if (name.kept + newName.kept <= room)
            width = std::clamp(width, name.kept, room - newName.kept);
        // Room that one column's names leave goes to the other.
        if (width > name.whole)
            width = std::max(name.whole, room - newName.whole);
        else if (room - width > newName.whole)
            width = std::min(name.whole, room - newName.whole);
    }
    // The titles hold while the room holds both.
    if (nameMinimum + newNameMinimum <= room)
        width = std::clamp(width, nameMinimum, room - newNameMinimum);
    return std::clamp(width, 0, room);
}

} // namespace NameColumns
