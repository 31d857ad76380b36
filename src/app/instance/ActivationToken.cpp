/*
 * Stores a launch's token in the environment variable that suits the current platform; on
 * platforms other than Wayland and xcb nothing is set.
 */
#include "ActivationToken.h"

#include <QGuiApplication>

void useActivationToken(const QString &token)
{
    if (token.isEmpty())
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    else if (platform == QLatin1String("xcb"))
        qputenv("DESKTOP_STARTUP_ID", token.toUtf8());
}
