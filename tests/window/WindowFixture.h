#pragma once

#include "platform/PreferencesStore.h"
#include "session/LoadedListFixture.h"
#include "window/FileIntake.h"
#include "window/MainWindow.h"
#include "window/MenuBridge.h"
#include "window/QuitGuard.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

// A main window on a real controller (manual clock and task runner, temporary store and
// folder), with its own file intake, menu bridge and a quit guard that only counts the
// quits it decides (or runs the quit function given).
struct WindowFixture
{
    LoadedList list;
    FileIntake intake;
    MenuBridge bridge;
    int quits = 0;
    QuitGuard quitGuard;
    std::unique_ptr<MainWindow> window;

    explicit WindowFixture(std::function<void()> quit = {})
        : quitGuard([this, quit] {
              ++quits;
              if (quit)
                  quit();
          })
    {
        quitGuard.setModel(list.model.get());
    }

    // The selected renamer "r" holds these actions.
    explicit WindowFixture(const QList<RenameAction> &actions)
        : list(actions), quitGuard([this] { ++quits; })
    {
        quitGuard.setModel(list.model.get());
    }

    RenamePreviewViewModel &model() { return *list.model; }

    // Puts a controller on `store` (a real preferences file) in place of the one in memory,
    // with the renamer "r" adding the prefix "x_". Before open().
    std::shared_ptr<PreferencesStore> useStoreAt(const QString &path)
    {
        auto store = std::make_shared<PreferencesStore>(path);
        list.model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"r", "r", {prefixAction("x_")}}},
                                                              store, list.t.env());
        quitGuard.setModel(list.model.get());
        return store;
    }

    // Puts a controller on a real preferences file as the application's own store: a first
    // start (no file yet) seeds the default renamers into it, a later one loads them. Before
    // open().
    std::shared_ptr<PreferencesStore> startWithStoreAt(const QString &path)
    {
        auto store = std::make_shared<PreferencesStore>(path);
        store->setIsStandardStore(true);
        SessionEnvironment env = list.t.env();
        env.standardStore = store;
        list.model = std::make_unique<RenamePreviewViewModel>(env);
        quitGuard.setModel(list.model.get());
        return store;
    }

    RenamerViewParts parts()
    {
        RenamerViewParts parts = RenamerViewParts::standard();
        parts.fileIntake = &intake;
        parts.menuBridge = &bridge;
        return parts;
    }

    // Builds and shows the window, and waits until it is active.
    MainWindow &open(RenamerViewParts windowParts)
    {
        window = std::make_unique<MainWindow>(model(), quitGuard, std::move(windowParts));
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return *window;
    }
    MainWindow &open() { return open(parts()); }

    RenamerView &view() { return *window->view(); }
};

// Clicks the middle of `target` as a user would: the click goes to whatever is on top at
// that point of the window. Returns false, without clicking, when that is not `target`
// nor inside it (hidden, covered, or outside the window).
inline bool clickWhereShown(QWidget *target, Qt::KeyboardModifiers modifiers = {})
{
    QApplication::processEvents();
    QWidget *window = target->window();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget *top = window->childAt(at);
    if (!top || (top != target && !target->isAncestorOf(top)))
        return false;
    QTest::mouseClick(top, Qt::LeftButton, modifiers, top->mapFrom(window, at));
    return true;
}

// Saves a picture of the window when QV_SCREENSHOT_DIR names a folder, with the dialogs
// open on it drawn where they stand (a grab shows one window only).
inline void saveScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !other->parentWidget() || other->parentWidget()->window() != window)
            continue;
        const QPoint at = other->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(at, other->grab());
        painter.setPen(QColor(0, 0, 0, 90));
        painter.drawRect(QRect(at, other->size()).adjusted(-1, -1, 0, 0));
    }
    painter.end();
    picture.save(folder + u'/' + name + QStringLiteral(".png"));
}
