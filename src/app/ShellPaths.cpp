/*
 * Turns a fixed page name into an absolute path by probing the candidate folders anew on each
 * call; when no folder exists, the empty result passes straight through.
 */
#include "ShellPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ShellPaths {

QString dataFolder()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("QUORVANTILE_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        candidates.append(fromEnvironment);
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Without an application object Qt returns an empty path here; appending to it would probe
    // "/../share/quorvantile" at the root of the file system.
    if (!programFolder.isEmpty())
        candidates.append(programFolder + QStringLiteral("/../share/quorvantile"));
    candidates.append(QStringLiteral(QV_BUILD_DATA_DIR));
    // The first existing folder wins even when the page is not in it: pagePath does not go on to
    // later candidates.
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

static QString pagePath(const QString &relative)
{
    const QString folder = dataFolder();
    if (folder.isEmpty())
        return {};
    const QFileInfo page(folder + QLatin1Char('/') + relative);
    return page.isFile() ? page.absoluteFilePath() : QString();
}

QString manualIndexPath()
{
    return pagePath(QStringLiteral("Manual/index.html"));
}

QString feedbackPagePath()
{
    return pagePath(QStringLiteral("MoreApps/Feedback.html"));
}

} // namespace ShellPaths
