#pragma once

#include <QString>

// The program's version as the build set it (the project's version in CMake).
QString buildVersion();

// The version the running application reports: QCoreApplication::applicationVersion, or
// "0.0" while nothing has set it. What's New and the updater read this one.
QString currentVersion();
