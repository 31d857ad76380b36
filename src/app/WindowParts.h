#pragma once

#include "window/RenamerViewParts.h"

// The main window's parts as the application builds them: what the window library makes
// itself, plus the parts of the libraries above it (the editor's inspector and template gallery, the
// AI assist sheet).
RenamerViewParts applicationWindowParts();
