#pragma once

#include "WindowFixture.h"
#include "window/files/FileList.h"
#include "window/files/FilesPane.h"
#include "window/files/NoticeList.h"
#include "window/result/RenameResultView.h"
#include "window/files/StatusBar.h"


using namespace std::chrono_literals;

// The main window with its real files pane: the file list with the standard notices and
// status bar, and the result screen in the list's place while a result is shown.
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
        open();
        auto *pane = window->findChild<FilesPane *>();
        fileList = pane->fileList();
        result = qobject_cast<RenameResultView *>(pane->resultView());
        notices = window->findChild<NoticeList *>();
        status = window->findChild<StatusBar *>();
    }

    FilesPane &pane() { return *window->findChild<FilesPane *>(); }

    // What the user finds at the middle of the result screen's place: the result screen's
    // own content when it is on top there.
    bool resultOnTop()
    {
        QApplication::processEvents();
        FilesPane &p = pane();
        const QPoint centre = p.rect().center();
        QWidget *top = p.childAt(centre);
        return result && top && (top == result || result->isAncestorOf(top));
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
