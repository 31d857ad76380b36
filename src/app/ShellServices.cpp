/*
 * Starts the updater and queues the What's New check, whose closure shares ownership of the store
 * and so keeps it alive until then.
 */
#include "ShellServices.h"

#include "TestHost.h"
#include "app/updates/Updater.h"
#include "app/pages/WhatsNewLauncher.h"
#include "platform/PreferencesStore.h"

#include <QTimer>

void startShellServices(std::shared_ptr<PreferencesStore> store)
{
    if (isRunningTests() || !store)
        return;
    Updater::shared().start();
    QTimer::singleShot(0, &WhatsNewLauncher::shared(), [store] { WhatsNewLauncher::shared().showIfNeeded(*store); });
}
