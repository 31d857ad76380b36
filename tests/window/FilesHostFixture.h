#pragma once

#include "WindowFixture.h"
#include "window/FileList.h"
#include "window/NoticeList.h"
#include "window/RenameResultView.h"
#include "window/StatusBar.h"

#include <QGridLayout>

using namespace std::chrono_literals;

// The main window whose files column holds the real file list with the standard notices
// and status bar in its slots, and the result screen laid over it, as the files pane
// places them.
struct FilesHost : WindowFixture
{
    FileList *fileList = nullptr;
    RenameResultView *result = nullptr;
    NoticeList *notices = nullptr;
    StatusBar *status = nullptr;

    explicit FilesHost(const QStringList &names = {}, const QList<RenameAction> &actions = {})
    {
        if (!actions.isEmpty())
            setActions(actions);
        if (!names.isEmpty()) {
            makeFiles(folder(), names);
            list.load(folder());
        }
        model().setSort(FileSortField::name, true);
        settle();
        RenamerViewParts host = parts();
        host.filesPane = [this](RenamerView &view) {
            auto *pane = new QWidget;
            auto *grid = new QGridLayout(pane);
            grid->setContentsMargins(0, 0, 0, 0);
            fileList = new FileList(view);
            notices = static_cast<NoticeList *>(view.parts().notices(view));
            status = static_cast<StatusBar *>(view.parts().statusBar(view));
            fileList->setNotices(notices);
            fileList->setStatusBar(status);
            result = static_cast<RenameResultView *>(view.parts().resultView(view));
            grid->addWidget(fileList, 0, 0);
            grid->addWidget(result, 0, 0);
            return pane;
        };
        open(host);
    }

    QString folder() const { return list.path(QStringLiteral("dir")); }
    QString file(const QString &name) const { return folder() + u'/' + name; }

    // The selected renamer's actions, replaced, and the preview recomputed.
    void setActions(const QList<RenameAction> &actions)
    {
        RenameSequence renamer = model().renamers().first();
        const QString id = renamer.uuid;
        while (!model().renamers().first().actions.isEmpty())
            model().removeAction(model().renamers().first().actions.first().id);
        for (const RenameAction &action : actions) {
            model().addAction(action.type);
            model().setAction(id, model().renamers().first().actions.last().id,
                              [&] {
                                  RenameAction written = action;
                                  written.id = model().renamers().first().actions.last().id;
                                  return written;
                              }());
        }
        settle();
    }

    void rename()
    {
        model().rename();
        settle();
    }

    // Runs every queued job and every due timer.
    void settle()
    {
        list.t.runner->runAll();
        list.t.clock->advance(2s);
        list.t.runner->runAll();
        QApplication::processEvents();
    }
};
