#pragma once

#include <QStringList>

// The desktop's file manager.
namespace FileManager {

// Opens the file manager with the given files selected, through the freedesktop
// FileManager1 D-Bus interface; without one, opens the folder of the first file with
// xdg-open. False when neither could be asked.
bool showItems(const QStringList &paths);

} // namespace FileManager
