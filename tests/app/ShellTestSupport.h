#pragma once

#include "app/RenamerCommands.h"
#include "app/updates/Updater.h"
#include "platform/PreferenceNotifier.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "support/SessionTestEnvironment.h"
#include "window/MenuBridge.h"
#include "window/QuitGuard.h"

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

// The menu paths of the application's menu bar that pages and windows may name, read from
// the menu bar itself: every item, whether or not it is shown at the moment, and the
// preview pane item under both of its titles.
inline const QStringList &knownMenuPaths()
{
    static const QStringList paths = [] {
        SessionTestEnvironment environment;
        RenamePreviewViewModel model(QList<RenameSequence>{}, environment.env());
        const std::shared_ptr<PreferenceNotifier> preferences =
            PreferenceNotifier::of(std::make_shared<PreferencesStore>());
        MenuBridge bridge;
        Updater updater(std::make_shared<PreferencesStore>());
        QuitGuard quitGuard([] {});
        RenamerCommands commands(model, quitGuard.quitAction(), preferences, MenuBarParts{},
                                 RenamerCommands::Services{&bridge, &updater});
        commands.menuBar();
        QStringList found = commands.paths();
        preferences->setShowPreviewPane(!preferences->showPreviewPane());
        found += commands.paths();
        found.removeDuplicates();
        return found;
    }();
    return paths;
}
