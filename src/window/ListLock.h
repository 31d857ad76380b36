#pragma once

#include <functional>

class QObject;
class RenamePreviewViewModel;

// The list is locked while a result screen is shown or files are moving (a rename batch
// or an undo): the controller then refuses every edit of the list, so every control and
// menu item that edits the list, adds files or renames is disabled by this one rule.
bool isListLocked(const RenamePreviewViewModel &model);

// Calls `changed` with the lock's state whenever one of the things it depends on may
// have changed (the result, a batch or an undo starting or ending), for as long as
// `context` lives.
void onListLockChanged(const RenamePreviewViewModel &model, QObject *context, std::function<void(bool locked)> changed);
