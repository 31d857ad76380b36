#pragma once

#include <QSet>
#include <QUuid>

#include <functional>

// What the main window tells the menu bar about its file list: the selected rows and the
// operation that removes them from the list (then empties the selection).
//
// Two values are equal when they hold the same rows; the operation takes no part.
struct FileSelectionCommand
{
    QSet<QUuid> ids;
    std::function<void()> removeSelected;

    bool operator==(const FileSelectionCommand &other) const { return ids == other.ids; }
};
