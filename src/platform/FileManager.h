#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// The desktop's file manager.
namespace FileManager {

// Told, on the caller's thread, that the files could not be shown at all.
using Failure = std::function<void()>;

// Opens a folder, given as a file URL, where the file manager could not be asked to show
// files selected; calls `failed` when the folder could not be opened either.
using FolderOpener = std::function<void(const QUrl &folder, const Failure &failed)>;

// Asks the file manager to show the given files selected, through the freedesktop
// FileManager1 D-Bus interface, as percent-encoded file URIs in the order given (a name
// in another encoding than UTF-8 keeps its bytes); when that fails or has no answer
// within 10 s, or no session bus is there, opens the folder of the first file
// (`openFolder`, by default xdg-open, which fails when it is missing or reports an error).
// When that fails too, `failed` is called, so that the user can be told.
//
// Returns at once: the call is not waited for, so a file manager that D-Bus is still
// starting does not hold up the caller's thread, which needs a running event loop for
// the fallback. False when there was nothing to show.
bool showItems(const QList<QUrl> &files, FolderOpener openFolder = {}, Failure failed = {});
// The same for files given as text paths.
bool showItems(const QStringList &paths, Failure failed = {});

} // namespace FileManager
