#pragma once

#include "window/WindowFixture.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "support/FakeAIServices.h"
#include "support/SessionTestEnvironment.h"
#include "window/FileIntake.h"
#include "window/MainWindow.h"
#include "window/MenuBridge.h"
#include "window/QuitGuard.h"
#include "window/sidebar/RenamerSidebar.h"
#include "window/RenamerView.h"
#include "window/sidebar/SidebarBottomBar.h"
#include "window/sidebar/SidebarModel.h"
#include "window/sidebar/SidebarTree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The main window on a real controller whose renamers and sidebar are saved to a
// preferences file in a temporary folder, with a language model the test answers for.
//
// The library starts as the given renamers at the top level (names double as uuids);
// `folders` then puts some of them into folders, in order: {"F", {"c", "d"}} makes a
// folder named F (its id is returned by folderID("F")) holding c and d.
struct SidebarFixture
{
    QTemporaryDir dir;
    SessionTestEnvironment t;
    std::shared_ptr<FakeAIServices> ai = std::make_shared<FakeAIServices>();
    std::unique_ptr<RenamePreviewViewModel> model;
    FileIntake intake;
    MenuBridge bridge;
    QuitGuard quitGuard{[] {}};
    std::unique_ptr<MainWindow> window;

    explicit SidebarFixture(const QStringList &renamers = {"a", "b", "c"},
                            const QList<QPair<QString, QStringList>> &folders = {})
    {
        t.store = std::make_shared<PreferencesStore>(preferencesPath());
        t.store->setIsStandardStore(true);
        QList<RenameSequence> library;
        for (const QString &name : renamers)
            library.append({name, name, {}});
        model = std::make_unique<RenamePreviewViewModel>(library, t.store, environment());
        for (const auto &[folder, members] : folders) {
            const QString id = model->newFolder(folder);
            for (const QString &member : members)
                model->moveRenamer(member, id);
        }
        if (!renamers.isEmpty())
            model->selectRenamer(renamers.first());
    }

    QString preferencesPath() const { return dir.path() + QStringLiteral("/preferences.plist"); }

    SessionEnvironment environment() const
    {
        SessionEnvironment env = t.env();
        env.ai = ai;
        return env;
    }

    RenamerViewParts parts()
    {
        RenamerViewParts parts = RenamerViewParts::standard();
        parts.fileIntake = &intake;
        parts.menuBridge = &bridge;
        return parts;
    }

    MainWindow &open(RenamerViewParts windowParts)
    {
        quitGuard.setModel(model.get());
        window = std::make_unique<MainWindow>(*model, quitGuard, std::move(windowParts));
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return *window;
    }
    MainWindow &open() { return open(parts()); }

    RenamerView &view() { return *window->view(); }
    SidebarTree *tree() { return window->findChild<SidebarTree *>(); }
    SidebarModel *rows() { return tree()->sidebarModel(); }
    SidebarBottomBar *bar() { return window->findChild<SidebarBottomBar *>(); }
    RenamerSidebar *sidebar() { return window->findChild<RenamerSidebar *>(); }

    QString folderID(const QString &name) const
    {
        for (const RenamePreviewViewModel::FolderRef &folder : model->sidebarFolders()) {
            if (folder.name == name)
                return folder.id;
        }
        return {};
    }

    // The sidebar as a list of names: "a", a folder "F:" followed by "F/c" for each of
    // its renamers.
    static QStringList describe(const RenamePreviewViewModel &controller)
    {
        QStringList out;
        for (const RenamePreviewViewModel::SidebarItem &item : controller.sidebarItems()) {
            if (item.kind == RenamePreviewViewModel::SidebarItem::Kind::renamer) {
                out.append(item.renamer.name);
                continue;
            }
            out.append(item.folderName + u':');
            for (const RenameSequence &renamer : item.renamers)
                out.append(item.folderName + u'/' + renamer.name);
        }
        return out;
    }
    QStringList describe() const { return describe(*model); }

    // The sidebar of a controller started afresh from the preferences file.
    QStringList describeReloaded() const
    {
        // The store writes on a thread of its own: what it holds reaches the file first.
        t.store->flush();
        SessionTestEnvironment fresh;
        fresh.store = std::make_shared<PreferencesStore>(preferencesPath());
        fresh.store->setIsStandardStore(true);
        RenamePreviewViewModel reloaded(std::nullopt, fresh.store, fresh.env());
        return describe(reloaded);
    }

    // What the tree shows, in the same form: folder rows as "F:", children as "F/c",
    // the empty folder's line as "F/(No renamers)".
    QStringList describeTree()
    {
        QStringList out;
        SidebarModel *m = rows();
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, 0);
            if (SidebarModel::kindOf(index) != SidebarModel::Kind::folder) {
                out.append(index.data().toString());
                continue;
            }
            const QString name = index.data().toString();
            out.append(name + u':');
            for (int child = 0; child < m->rowCount(index); ++child) {
                const QModelIndex c = m->index(child, 0, index);
                out.append(name + u'/'
                           + (SidebarModel::kindOf(c) == SidebarModel::Kind::placeholder
                                  ? u'(' + c.data().toString() + u')'
                                  : c.data().toString()));
            }
        }
        return out;
    }
};

// Answers the next application-modal alert from inside its event loop: `answer` gets the
// box once it is up. The returned flag tells whether a box came at all.
class AlertAnswerer final : public QObject
{
public:
    explicit AlertAnswerer(std::function<void(QMessageBox *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_timer.stop();
            ++shown;
            text = box->text();
            informativeText = box->informativeText();
            m_answer(box);
        });
        m_timer.start();
    }

    int shown = 0;
    QString text;
    QString informativeText;

private:
    std::function<void(QMessageBox *)> m_answer;
    QTimer m_timer;
};

inline QAbstractButton *alertButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}
