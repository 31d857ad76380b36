#pragma once

#include "app/RenamerCommands.h"
#include "app/updates/Updater.h"
#include "model/AINaming.h"
#include "platform/PreferenceNotifier.h"
#include "platform/PreferencesStore.h"
#include "session/LoadedListFixture.h"
#include "support/FakeAIServices.h"
#include "window/FileIntake.h"
#include "window/MainWindow.h"
#include "window/SidebarActions.h"
#include "window/MenuBridge.h"
#include "window/QuitGuard.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

// The main window on a real controller (manual clock and task runner, a folder of its
// own, a language model that answers) with the real menu bar, whose panels and windows
// only count how often they are asked for. Renamers: "r" adds the prefix "x_", "same"
// changes nothing, "ai" names files by content.
struct MenuBarFixture
{
    SessionTestEnvironment t;
    QTemporaryDir dir;
    std::shared_ptr<FakeAIServices> ai = std::make_shared<FakeAIServices>();
    std::unique_ptr<RenamePreviewViewModel> model;
    FileIntake intake;
    MenuBridge bridge;
    Updater updater{std::make_shared<PreferencesStore>()};
    int quits = 0;
    QuitGuard quitGuard{[this] { ++quits; }};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RenamerCommands> commands;
    QHash<QString, int> asked; // panel or window -> times asked for

    // With `store`, the controller keeps its settings there, as the application's does.
    explicit MenuBarFixture(std::shared_ptr<PreferencesStore> store = {})
    {
        SessionEnvironment env = t.env();
        env.ai = ai;
        const RenameAction aiName = customFormat({FormatToken::metadata(AINaming::tokenName())});
        const QList<RenameSequence> renamers{
            {"r", "r", {prefixAction("x_")}}, {"same", "same", {}}, {"ai", "ai", {aiName}}};
        model = store ? std::make_unique<RenamePreviewViewModel>(renamers, std::move(store), env)
                      : std::make_unique<RenamePreviewViewModel>(renamers, env);
        quitGuard.setModel(model.get());
    }

    MenuBarParts parts()
    {
        MenuBarParts parts;
        const auto counter = [this](const QString &name) { return [this, name] { ++asked[name]; }; };
        parts.presentAddFilesPanel = counter(QStringLiteral("add files"));
        parts.importRenamers = counter(QStringLiteral("import"));
        parts.exportRenamers = [this](const std::optional<QStringList> &ids, bool folders, const QString &name) {
            ++asked[QStringLiteral("export %1 %2 %3")
                        .arg(ids ? ids->join(u',') : QStringLiteral("all"), folders ? QStringLiteral("with folders")
                                                                                      : QStringLiteral("alone"),
                             name)];
        };
        parts.showHelp = counter(QStringLiteral("help"));
        parts.showFeedback = counter(QStringLiteral("feedback"));
        parts.showWhatsNew = counter(QStringLiteral("what's new"));
        parts.showAbout = counter(QStringLiteral("about"));
        return parts;
    }

    // Shows the window with the menu bar and waits until it is active.
    void open(MenuBarParts menuParts, RenamerViewParts viewParts = RenamerViewParts::standard())
    {
        viewParts.fileIntake = &intake;
        viewParts.menuBridge = &bridge;
        window = std::make_unique<MainWindow>(*model, quitGuard, std::move(viewParts));
        // As the application does: the sidebar's Ctrl+N and Ctrl+Shift+N are the menu's.
        if (SidebarActions *sidebar = window->view()->sidebarActions(); sidebar && !menuParts.newRenamerAction) {
            menuParts.newRenamerAction = sidebar->newRenamer();
            menuParts.newFolderAction = sidebar->newFolder();
        }
        // The view's own notifier: the menu bar and the window read one setting.
        std::shared_ptr<PreferenceNotifier> preferences(std::shared_ptr<void>(), &window->view()->preferences());
        commands = std::make_unique<RenamerCommands>(*model, quitGuard.quitAction(), preferences, std::move(menuParts),
                                                     RenamerCommands::Services{&bridge, &updater});
        window->setMenuBar(commands->menuBar());
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
    }
    void open() { open(parts()); }

    QAction *item(const QString &path) const
    {
        QAction *action = commands->action(path);
        if (!action)
            qWarning("no menu item %s", qPrintable(path));
        return action;
    }
    // Opens a submenu the way the menu bar does before showing it, so that it fills in.
    QMenu *prepared(const QString &path) const
    {
        QMenu *menu = item(path)->menu();
        emit menu->aboutToShow();
        return menu;
    }

    QString folder() const { return dir.path(); }
    void load(const QStringList &names)
    {
        makeFiles(folder(), names);
        model->addFiles({QUrl::fromLocalFile(folder())});
        t.runner->runAll();
    }
    // Loads `count` files ("f00000.txt" …) until the list shows with the names of its
    // first range; the other ranges are still to be computed.
    void showFirstRange(int count)
    {
        makeFiles(folder(), numberedNames(count));
        model->addFiles({QUrl::fromLocalFile(folder())});
        t.runner->deliver(t.runner->jobCount() - 1); // the scan
        t.runner->deliver(t.runner->jobCount() - 1); // the files join the list
        t.runner->deliver(t.runner->jobCount() - 1); // the first range
    }
};
