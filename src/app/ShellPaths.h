#pragma once

#include <QString>

// Where the pages of the help and feedback windows are. The folder "share/quorvantile"
// holds "Manual/index.html" and "MoreApps/Feedback.html"; it is looked up, first found
// wins:
//   1. the folder named by the environment variable QUORVANTILE_DATA_DIR (tests);
//   2. ../share/quorvantile beside the executable (an installed program);
//   3. the copy in the build tree (a program run from its build folder).
// The application's data location of QStandardPaths is not used: with our organisation and
// application names it ends in "Quorvantile/Quorvantile", and it never points at the
// installation prefix of a program installed outside /usr.
namespace ShellPaths {

// The first of the folders above that exists; empty when none does.
QString dataFolder();

// The page's absolute path when the file exists, else empty. Looked up on every call, so a
// page that appears later is found then.
QString manualIndexPath();
QString feedbackPagePath();

} // namespace ShellPaths
