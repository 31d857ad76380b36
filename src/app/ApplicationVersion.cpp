/*
 * Supplies the version compiled into the program and the one the running application reports.
 */
#include "ApplicationVersion.h"

#include <QCoreApplication>

QString buildVersion()
{
    return QStringLiteral(QUORVANTILE_VERSION);
}

QString currentVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.0") : version;
}
