#pragma once

#include "MenuBarParts.h"
#include "window/RenamerViewParts.h"

class WindowScene;

// Where the application plugs the parts of the higher libraries into the window and the
// menu bar: the only place that knows all of them.

// The main window's parts: the window library's own, with the editor's template gallery.
RenamerViewParts applicationViewParts();

// The menu bar's parts for the scene's window: its panels and the About box.
MenuBarParts applicationMenuBarParts(WindowScene &scene);
