#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Saves a picture of the widget as <name>.png into the folder named by QV_SHOTS_DIR, when
// that variable is set (for looking at what a user sees); does nothing otherwise.
inline void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_SHOTS_DIR");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The menu paths of the application's menu bar that pages and windows may name.
// STAND-IN for the menu bar itself, which is built elsewhere: once it is in the branch,
// read the paths from its QMenuBar instead of this list.
inline const QStringList &knownMenuPaths()
{
    static const QStringList paths = {
        QStringLiteral("File > New Renamer"),
        QStringLiteral("File > New Folder"),
        QStringLiteral("File > New Renamer from Template\u2026"),
        QStringLiteral("File > New Renamer with AI\u2026"),
        QStringLiteral("File > Add Files\u2026"),
        QStringLiteral("File > Rename from List\u2026"),
        QStringLiteral("File > Include Subfolders"),
        QStringLiteral("File > Remove Selected Files"),
        QStringLiteral("File > Clear All Files"),
        QStringLiteral("File > Rename"),
        QStringLiteral("File > Undo Last Rename"),
        QStringLiteral("File > Import Renamers\u2026"),
        QStringLiteral("File > Export Renamers\u2026"),
        QStringLiteral("File > Quit"),
        QStringLiteral("View > Show Preview Pane"),
        QStringLiteral("View > Hide Preview Pane"),
        QStringLiteral("View > Sort Files By"),
        QStringLiteral("Renamer > Add Action"),
        QStringLiteral("Renamer > Rename\u2026"),
        QStringLiteral("Renamer > Duplicate"),
        QStringLiteral("Renamer > Move to Folder"),
        QStringLiteral("Renamer > Export\u2026"),
        QStringLiteral("Renamer > Delete\u2026"),
        QStringLiteral("Help > Quorvantile Help"),
        QStringLiteral("Help > Feedback & More Apps"),
        QStringLiteral("Help > What's New in Quorvantile"),
        QStringLiteral("Help > Check for Updates\u2026"),
        QStringLiteral("Help > About Quorvantile"),
    };
    return paths;
}
