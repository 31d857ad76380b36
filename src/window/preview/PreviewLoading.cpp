#include "window/preview/PreviewLoading.h"

#include <QCoreApplication>
#include <QMutex>

#include <vector>

namespace {

struct Loading
{
    QMutex mutex;
    std::vector<CancelToken> tokens;
    QThreadPool *pool = nullptr;
};

Loading &loading()
{
    // Never destroyed: work may finish on its threads while statics are torn down.
    static auto *shared = new Loading;
    return *shared;
}

} // namespace

QThreadPool &PreviewLoading::pool()
{
    Loading &state = loading();
    QMutexLocker lock(&state.mutex);
    if (!state.pool) {
        state.pool = new QThreadPool;
        state.pool->setMaxThreadCount(2);
        // At the very start of the application object's destructor: widgets, styles and
        // fonts still exist, and nothing of Qt has been torn down yet.
        qAddPostRoutine(&PreviewLoading::finishAll);
    }
    return *state.pool;
}

void PreviewLoading::remember(const CancelToken &token)
{
    Loading &state = loading();
    QMutexLocker lock(&state.mutex);
    state.tokens.push_back(token);
}

void PreviewLoading::forget(const CancelToken &token)
{
    Loading &state = loading();
    QMutexLocker lock(&state.mutex);
    // The same token may be remembered more than once (a picture read again); one goes.
    for (auto it = state.tokens.begin(); it != state.tokens.end(); ++it) {
        if (*it == token) {
            state.tokens.erase(it);
            return;
        }
    }
}

void PreviewLoading::finishAll()
{
    Loading &state = loading();
    QThreadPool *pool = nullptr;
    {
        QMutexLocker lock(&state.mutex);
        for (const CancelToken &token : state.tokens)
            token.cancel();
        pool = state.pool;
        state.pool = nullptr;
    }
    if (!pool)
        return;
    pool->waitForDone();
    delete pool;
}
