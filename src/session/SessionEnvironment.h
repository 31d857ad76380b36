#pragma once

#include "session/Scheduler.h"
#include "session/SessionServices.h"
#include "session/TaskRunner.h"
#include "session/TerminationGuard.h"

#include <memory>

class FileOperations;
class FolderAccessManager;
class PreferencesStore;

// Everything outside the session controller that it talks to, injected as one value so
// that tests need no desktop, no real preferences and no real time.
struct SessionEnvironment
{
    // The store that start-up seeds and loads renamers from ("the standard store"). The
    // application passes PreferencesStore::standard(); tests pass a temporary one.
    std::shared_ptr<PreferencesStore> standardStore;
    std::shared_ptr<Scheduler> scheduler;
    // Null: the controller runs its background work on a thread pool of its own.
    std::shared_ptr<TaskRunner> taskRunner;
    std::shared_ptr<TerminationGuard> terminationGuard;
    std::shared_ptr<MovedFilesSink> movedFiles;
    std::shared_ptr<FileRevealer> fileRevealer;
    std::shared_ptr<AIServices> ai;
    // Checks, before a rename, that the files' folders can be written.
    std::shared_ptr<FolderAccessManager> folderAccess;
    // What renames and undos move files with. Null: the system's own. Tests wrap the real
    // operations to act in the middle of a batch, as another program would.
    std::shared_ptr<FileOperations> fileOperations;

    // The application's environment: the standard store, timers, a thread pool, the
    // process's termination guard, the desktop's file manager.
    static SessionEnvironment production();
};
