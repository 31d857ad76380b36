/*
 * Puts together the services the session uses in the application and adapts the desktop's file
 * manager to FileRevealer. production() fills a fresh value field by field; taskRunner and
 * fileOperations are left null, which selects the defaults described in the header.
 */
#include "session/SessionEnvironment.h"

#include "engine/FolderAccessManager.h"
#include "platform/FileManager.h"
#include "platform/PreferencesStore.h"
#include "session/TimerScheduler.h"

namespace {

class DesktopFileRevealer final : public FileRevealer
{
public:
    void reveal(const QStringList &paths, Failure failed) override { FileManager::showItems(paths, std::move(failed)); }
    void revealFiles(const QList<QUrl> &files, Failure failed) override
    {
        // Hands the URLs over as they are; the base class would turn them into local paths first
        // and could lose a name's exact encoding.
        FileManager::showItems(files, {}, std::move(failed));
    }
};

} // namespace

SessionEnvironment SessionEnvironment::production()
{
    SessionEnvironment env;
    env.standardStore = PreferencesStore::standard();
    env.scheduler = std::make_shared<TimerScheduler>();
    // The shared guard lives for the whole process; the pointer must not delete it.
    env.terminationGuard = std::shared_ptr<TerminationGuard>(&TerminationGuard::shared(), [](TerminationGuard *) {});
    env.movedFiles = std::make_shared<NullMovedFilesSink>();
    env.fileRevealer = std::make_shared<DesktopFileRevealer>();
    env.ai = std::make_shared<AIServices>();
    env.folderAccess = std::make_shared<FolderAccessManager>();
    return env;
}
