#pragma once

#include <QStringList>

// The desktop's file manager.
namespace FileManager {

// Asks the file manager to show the given files selected, through the freedesktop
// FileManager1 D-Bus interface; when that has no answer, or no session bus is there,
// opens the folder of the first file with xdg-open. Returns at once: the call is not
// waited for (a file manager that starts slowly must not hold up the caller's thread,
// which needs a running event loop to see the answer). False when there was nothing to
// show or neither way could be tried.
bool showItems(const QStringList &paths);

} // namespace FileManager
