#pragma once

#include "platform/CancelToken.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <functional>

// The threads that read files for the previews: two of their own, so that a large image or
// PDF does not hold up the next file for long, and previews never take the threads of the
// rest of the application.
//
// Every piece of work gets a cancel token, which its owner cancels when the result is no
// longer wanted; work that has not begun when it is cancelled does not run. When the
// application object is torn down (at the start of its destructor, before anything of the
// application goes), every token is cancelled and the threads are waited for: a read
// still running then (a reading helper is killed at once) ends before the libraries it
// uses are torn down.
namespace PreviewLoading {

// Runs `work` on the loading threads, handing it `token`.
template <class Result>
QFuture<Result> run(const CancelToken &token, std::function<Result(const CancelToken &)> work);

// Where the work runs; registers the wait at the application's end on first use (on the
// window's thread, with the application object made).
QThreadPool &pool();
// Keeps `token` until `forget`: it is cancelled at the application's end.
void remember(const CancelToken &token);
void forget(const CancelToken &token);
// Cancels every remembered token and waits for the threads. The application's teardown
// calls it; tests may too.
void finishAll();

template <class Result>
QFuture<Result> run(const CancelToken &token, std::function<Result(const CancelToken &)> work)
{
    remember(token);
    return QtConcurrent::run(&pool(), [token, work = std::move(work)]() -> Result {
        struct Forget
        {
            const CancelToken &token;
            ~Forget() { forget(token); }
        } forgetting{token};
        if (token.isCancelled())
            return Result();
        return work(token);
    });
}

} // namespace PreviewLoading
