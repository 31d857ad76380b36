/*
 * Works the lock out from the model at each call and stores nothing.
 */
#include "window/ListLock.h"

#include "session/RenamePreviewViewModel.h"

bool isListLocked(const RenamePreviewViewModel &model)
{
    return model.lastResult().has_value() || model.isMovingFiles();
}

// Nothing is called at connection time, so the caller sets the first state itself. `changed` may
// get the same value twice in a row.
void onListLockChanged(const RenamePreviewViewModel &model, QObject *context, std::function<void(bool locked)> changed)
{
    const auto notify = [&model, changed] { changed(isListLocked(model)); };
    // isRenamingChanged covers undo batches too (isMovingFiles shares the signal).
    QObject::connect(&model, &RenamePreviewViewModel::isRenamingChanged, context, notify);
    QObject::connect(&model, &RenamePreviewViewModel::lastResultChanged, context, notify);
}
