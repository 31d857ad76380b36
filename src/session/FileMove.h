#pragma once

#include "engine/Move.h"

// One move made on disk, as absolute paths: the file that was at `from` is now at `to`.
// The engine's own record, so that batches, undo entries and results pass through without
// being copied into another type.
using FileMove = RenameEngine::Move;
using FileMoves = RenameEngine::MoveList;
