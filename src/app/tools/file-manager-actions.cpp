// Adds "Rename with Quorvantile" to the file managers of the user who runs it: a Nautilus
// script and a Thunar custom action. Run by the build's install-file-manager-actions target.
#include "app/FileManagerActions.h"

#include <cstdio>

int main()
{
    int status = 0;
    const auto report = [&status](const char *what, const QString &error) {
        if (error.isEmpty()) {
            std::printf("%s: done\n", what);
            return;
        }
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(error));
        status = 1;
    };
    report("Nautilus script", FileManagerActions::installNautilusScript(FileManagerActions::userDataFolder()));
    report("Thunar action", FileManagerActions::installThunarAction(FileManagerActions::userConfigFolder()));
    return status;
}
