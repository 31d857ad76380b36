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
        return {ninthTenth(whole), ninthTenth(kept)};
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
    const Need name{std::max(needs.name.whole, nameMinimum), std::max(needs.name.kept, nameMinimum)};
    const Need newName{std::max(needs.newName.whole, newNameMinimum), std::max(needs.newName.kept, newNameMinimum)};
    const qint64 wanted = qint64(name.whole) + newName.whole;
    int width = wanted > 0 ? int(room * name.whole / wanted) : room * nameSharePercent / 100;
    // Each keeps its kept end, while the room holds both.
    if (name.kept + newName.kept <= room)
        width = std::clamp(width, name.kept, room - newName.kept);
    // Room that one column's whole names leave goes to the other.
    if (width > name.whole && room - width < newName.whole)
        width = std::max(name.whole, room - newName.whole);
    else if (room - width > newName.whole && width < name.whole)
        width = std::min(name.whole, room - newName.whole);
    return std::clamp(width, 0, room);
}

} // namespace NameColumns
