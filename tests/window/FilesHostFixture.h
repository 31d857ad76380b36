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

    // Files of those names in a real folder, under a renamer of those actions (else the
    // prefix "x_"), with the language model given (else none), and the environment
    // adjusted as the test needs.
    explicit FilesHost(const QStringList &names = {}, const QList<RenameAction> &actions = {},
                       std::shared_ptr<AIServices> ai = {},
                       const std::function<void(SessionEnvironment &)> &adjust = {})
    {
        {
            SessionEnvironment env = list.t.env();
            if (ai)
                env.ai = ai;
            if (adjust)
                adjust(env);
            list.model = std::make_unique<RenamePreviewViewModel>(
                QList<RenameSequence>{{"r", "r", actions.isEmpty() ? QList<RenameAction>{prefixAction("x_")} : actions}},
                list.t.store, env);
            quitGuard.setModel(list.model.get());
        }
        if (ai) {
            // Naming by content waits in its jobs: the test runs them.
            makeFiles(folder(), names);
            list.add(folder());
            for (qsizetype job = 0; job < list.t.runner->jobCount() && !model().isAINamingActive(); ++job)
                list.t.runner->deliver(job);
        } else if (!names.isEmpty()) {
            makeFiles(folder(), names);
            list.load(folder());
        }
        model().setSort(FileSortField::name, true);
        if (!ai)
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
