#include "window/BackgroundTasks.h"

#include "session/RenamePreviewViewModel.h"
#include "session/ThreadPoolTaskRunner.h"

#include <QCoreApplication>
#include <QPointer>

TaskRunner &backgroundTasks(const RenamePreviewViewModel &model)
{
    if (const std::shared_ptr<TaskRunner> &runner = model.environment().taskRunner)
        return *runner;
    // Owned by the application object: its end waits for the jobs still running, and a
    // completion that arrives after that is dropped with the runner.
    static QPointer<ThreadPoolTaskRunner> shared;
    if (!shared)
        shared = new ThreadPoolTaskRunner(QCoreApplication::instance());
    return *shared;
}
