#pragma once

#include "MenuBarParts.h"

class WindowScene;

// The menu bar's parts for the scene's window: the sidebar's new-renamer actions, the
// editor's Add Action menu, the files pane's sort choices, the window's panels and the About box. (The window's own
// parts come from applicationWindowParts() in WindowParts.h.)
MenuBarParts applicationMenuBarParts(WindowScene &scene);
