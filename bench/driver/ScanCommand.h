#pragma once

#include <QStringList>

// `quorvantile-bench scan DIR`: scans DIR with the default scan options (subfolders
// searched, files only) and prints "records N in T s". Returns the exit status.
int runScanCommand(const QStringList &arguments);
