#pragma once

#include "engine/BatchResult.h"
#include "session/RenameResultSummary.h"

// The files an undo could not give their old names back, one failure each, as the result
// screen lists them: the name the file has now, its folder, the name it should get back and
// why it did not. Worked out from the moves the undo could not take back (in batch order:
// each file's moves form a chain from its old name to where it is) and the engine's failures
// (each at the path where its item is). Files left under a temporary name come first.
QList<RenameResultSummary::Failure> filesLeftByUndo(const FileMoves &failed,
                                                    const QList<RenameEngine::Failure> &failures,
                                                    const std::optional<QString> &firstError);
