#include "ShellServices.h"

#include "Updater.h"
#include "WhatsNewLauncher.h"
#include "platform/PreferencesStore.h"

#include <QTimer>

bool isShellTestHost()
{
    return qEnvironmentVariableIsSet("QUORVANTILE_TEST_HOST");
}

void startShellServices(std::shared_ptr<PreferencesStore> store)
{
    if (isShellTestHost() || !store)
        return;
    Updater::shared().start();
    QTimer::singleShot(0, &WhatsNewLauncher::shared(), [store] { WhatsNewLauncher::shared().showIfNeeded(*store); });
}
