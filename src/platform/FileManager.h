#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// The desktop's file manager.
namespace FileManager {

// Opens a folder, given as a file URL, where the file manager could not be asked to show
// files selected.
using FolderOpener = std::function<void(const QUrl &folder)>;

// Asks the file manager to show the given files selected, through the freedesktop
// FileManager1 D-Bus interface, as percent-encoded file URIs in the order given (a name
// in another encoding than UTF-8 keeps its bytes); when that fails or has no answer
// within 10 s, or no session bus is there, opens the folder of the first file
// (`openFolder`, by default xdg-open).
//
// Returns at once: the call is not waited for, so a file manager that D-Bus is still
// starting does not hold up the caller's thread, which needs a running event loop for
// the fallback. False when there was nothing to show.
bool showItems(const QList<QUrl> &files, FolderOpener openFolder = {});
// The same for files given as text paths.
bool showItems(const QStringList &paths);

} // namespace FileManager
