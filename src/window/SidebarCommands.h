#pragma once

#include <QString>

#include <functional>

// What the main window offers the menu bar for its renamer sidebar. Each operation acts
// on the window's own presentation state (the item renamed in place, the sheets), which
// is why the menu bar cannot do it through the session controller alone.
//
// Any two values are equal: only whether the value is there matters to the menu bar.
struct SidebarCommands
{
    // Creates a renamer named "New Renamer", selects it and starts naming it in place.
    std::function<void()> newRenamer;
    // Creates a folder named "New Folder" (numbered when taken) and starts naming it.
    std::function<void()> newFolder;
    // Starts renaming the renamer with this identifier in place.
    std::function<void(const QString &renamerID)> renameRenamer;
    // Deletes the renamer with this identifier after the deletion confirmation.
    std::function<void(const QString &renamerID)> deleteRenamer;
    // Shows the sheet that builds a renamer with the language model.
    std::function<void()> createWithAI;
    // Shows the template gallery.
    std::function<void()> newFromTemplate;

    bool operator==(const SidebarCommands &) const { return true; }
};
