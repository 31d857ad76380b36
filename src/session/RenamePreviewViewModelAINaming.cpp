// Naming files by their content: one run at a time names every file of the list that has
// no generated name yet, with at most three requests to the model in flight, the cache of
// generated names consulted first, a progress notice that appears only for runs longer
// than 0.3 s, and the rows refreshed at most every 0.25 s while names arrive.
#include "session/RenamePreviewViewModel.h"
#include "session/NewNameOrder.h"

#include "engine/RenamePreview.h"
#include "model/MetadataNeed.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "session/CleanedGeneratedName.h"
#include "session/ThreadPoolTaskRunner.h"

#include <QMutex>
#include <QPointer>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds noticeRevealDelay = 300ms;
constexpr std::chrono::milliseconds rowsRefreshDelay = 250ms;

bool usesAINames(const std::optional<RenameSequence> &renamer)
{
    return renamer && neededMetadata(*renamer).contains(MetadataNeed::aiName);
}

// What one request needs of its item.
struct NamingRequest
{
    QUuid id;
    QUrl url;
    // The name a file keeps when the model gives none.
    QString fallback;
    // As the content extractor gives it: what a cached name is cleaned with.
    QString ext;
};

// A file's name, and why it is the fallback when the model gave none; nothing when the
// request was cancelled. `unasked`: the run stopped asking before this file's answer,
// because the server was found gone; `named` then holds the fallback.
struct NamingAnswer
{
    std::optional<QPair<QUuid, QString>> named;
    AIFailure failure = AIFailure::none;
    bool unasked = false;
};

// The reason told when several requests failed: the one that says most about the server.
AIFailure graver(AIFailure a, AIFailure b)
{
    if (a == AIFailure::none)
        return b;
    if (b == AIFailure::none)
        return a;
    return std::min(a, b);
}

struct RowsRefreshInput
{
    QList<FileItem> items;
    std::optional<RenameSequence> renamer;
    std::optional<FileSortField> sortField;
    bool ascending = true;
    bool skipMissingInfo = false;
    RowFilter filter;
};

struct RowsRefreshResult
{
    QList<FileItem> items;
    QList<RenameRow> rows;
};

RenamePreview::Proposals name(const QList<FileItem> &items, const RowsRefreshInput &in)
{
    return RenamePreview::proposals(
        items, in.renamer, 0, RenamePreview::filterPositions(items, in.filter), std::nullopt,
        [](qsizetype, qsizetype) {}, [] { return false; });
}

// The rows with the names known so far, in the order the sort asks for. Runs to the end:
// a newer refresh or preview outdates the result instead.
RowsRefreshResult refreshRows(RowsRefreshInput in)
{
    QList<FileItem> items = std::move(in.items);
    if (in.sortField == FileSortField::newName) {
        const RenamePreview::Proposals named = name(items, in);
        items = itemsInNewNameOrder(
            named.items, RenamePreview::rows(named.items, named.names, in.skipMissingInfo, in.filter), in.ascending);
    } else if (in.sortField) {
        items = RenamePreview::sortItems(items, *in.sortField, in.ascending);
    }
    const RenamePreview::Proposals named = name(items, in);
    QList<RenameRow> rows = RenamePreview::rows(named.items, named.names, in.skipMissingInfo, in.filter);
    return {named.items, std::move(rows)};
}

} // namespace

// The cache of generated names, read from its file by the first naming job that needs it
// rather than on the main thread (100,000 names take a third of a second to read), then kept
// for the controller's life.
class RenamePreviewViewModel::AINameCacheSlot
{
public:
    explicit AINameCacheSlot(std::shared_ptr<AIServices> ai) : m_ai(std::move(ai)) {}

    // Any thread; the first call reads the file, the others wait for it.
    std::shared_ptr<AINameCache> load()
    {
        QMutexLocker lock(&m_mutex);
        if (!m_cache)
            m_cache = m_ai->makeNameCache();
        return m_cache;
    }
    // None until a job has read it: then there is nothing to save either.
    std::shared_ptr<AINameCache> loaded() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cache;
    }

private:
    const std::shared_ptr<AIServices> m_ai;
    mutable QMutex m_mutex;
    std::shared_ptr<AINameCache> m_cache;
};

struct RenamePreviewViewModel::AINamingRun
{
    // Cancels the run and, through it, every request still in flight: the content
    // extraction and the model call see it too.
    CancelToken token;
    // Stops the requests in flight, which still answer: cancelled with the run, and when
    // the server is found gone.
    CancelToken asking;
    // Why the server is gone, once it is found so: the files not named by then keep their
    // names for that reason, and no further file is asked for.
    std::optional<AIFailure> serverLost;
    std::shared_ptr<AINameCacheSlot> cache;
    std::shared_ptr<AIServices> ai;
    QList<NamingRequest> work;
    qsizetype next = 0;
    qsizetype done = 0;
    qsizetype inFlight = 0;
};

void RenamePreviewViewModel::cancelAINamingRun()
{
    // The run still saves the cache once its requests have ended.
    if (m_aiNamingTask) {
        m_aiNamingTask->token.cancel();
        m_aiNamingTask->asking.cancel();
        m_aiNamingTask.reset();
    }
}

bool RenamePreviewViewModel::mayStartAINamingNow() const
{
    // Unless a preview is being computed (its end starts naming) or files are moving.
    return !m_isAINamingActive && !m_previewWorker && !m_lastResult && !isMovingFiles();
}

void RenamePreviewViewModel::askForModelBeforeNaming()
{
    // While it is asked, the files that wait are not told as refused.
    if (m_aiRecheckPending)
        return;
    m_aiRecheckPending = true;
    markChanged(AINamingChange);
    QPointer<RenamePreviewViewModel> self(this);
    m_env.ai->recheckAvailability([self](bool available) {
        if (!self)
            return;
        Step step(self.data());
        self->m_aiRecheckPending = false;
        self->markChanged(AINamingChange | AIAvailableChange);
        if (available && self->mayStartAINamingNow())
            self->startAINaming();
    });
}

void RenamePreviewViewModel::startAINaming()
{
    Step step(this);
    cancelAINamingRun();
    const std::optional<RenameSequence> renamer = selectedRenamer();
    if (!m_aiNamingSuppressed && usesAINames(renamer) && !m_env.ai->isAvailable() && !m_env.ai->isKnownUnavailable()
        && std::any_of(m_session.items.cbegin(), m_session.items.cend(),
                       [](const FileItem &item) { return !item.aiName; })) {
        // "No model answers" was found a while ago: a server that came since is asked
        // for before naming is refused.
        endAINamingUI();
        askForModelBeforeNaming();
        return;
    }
    const QList<FileItem> unnamed =
        (!m_aiNamingSuppressed && m_env.ai->isAvailable() && usesAINames(renamer)) ? m_session.itemsWithoutAIName()
                                                                                    : QList<FileItem>();
    if (unnamed.isEmpty()) {
        endAINamingUI();
        return;
    }

    const int total = int(unnamed.size());
    m_isAINamingActive = true;
    m_aiProgressLatest = qMakePair(0, total);
    markChanged(AINamingChange | BusyChange);

    QPointer<RenamePreviewViewModel> self(this);
    m_aiPanelRevealTask.schedule(*m_env.scheduler, noticeRevealDelay, [self] {
        if (!self)
            return;
        Step step(self.data());
        if (self->m_aiProgressLatest) {
            self->m_aiNamingProgress = self->m_aiProgressLatest;
            self->markChanged(AINamingChange);
        }
    });

    if (!m_aiNameCache)
        m_aiNameCache = std::make_shared<AINameCacheSlot>(m_env.ai);

    auto run = std::make_shared<AINamingRun>();
    run->cache = m_aiNameCache;
    run->ai = m_env.ai;
    for (const FileItem &item : unnamed) {
        // Mend: a folder's name has no extension to strip ("Trip.2024" stays whole).
        const QString fallback = item.isFolder() ? item.currentName : PathText::deletingPathExtension(item.currentName);
        const QUrl url = item.url();
        run->work.append({item.id, url, fallback, Text::lower(PathText::pathExtension(url.fileName()))});
    }
    m_aiNamingTask = run;
    const qsizetype first = std::min<qsizetype>(m_aiNamingConcurrency, total);
    for (qsizetype i = 0; i < first; ++i)
        startNamingRequest(run);
}

void RenamePreviewViewModel::startNamingRequest(const std::shared_ptr<AINamingRun> &run)
{
    const NamingRequest request = run->work[run->next++];
    ++run->inFlight;
    const CancelToken runToken = run->token;
    const CancelToken asking = run->asking;
    const std::shared_ptr<AINameCacheSlot> cacheSlot = run->cache;
    const std::shared_ptr<AIServices> ai = run->ai;

    QPointer<RenamePreviewViewModel> self(this);
    runTask<NamingAnswer>(
        namingTasks(),
        [=](const CancelToken &token) -> NamingAnswer {
            const auto cancelled = [&] { return token.isCancelled() || runToken.isCancelled(); };
            if (cancelled())
                return {};
            const std::shared_ptr<AINameCache> cache = cacheSlot->load();
            const QString key = AINameCache::cacheKey(request.url);
            // The file can be edited by hand: a cached name is cleaned like a new one, and
            // one that is blank then counts as missing.
            if (const std::optional<QString> cached = cache->lookup(key)) {
                if (const std::optional<QString> name = cleanedGeneratedName(*cached, request.ext))
                    return {qMakePair(request.id, *name)};
            }
            const NamingAnswer unasked{qMakePair(request.id, request.fallback), AIFailure::none, true};
            const ContentSignals content = ai->extract(request.url, asking);
            if (cancelled())
                return {};
            if (asking.isCancelled())
                return unasked;
            const GeneratedName generated = ai->generateName(content, asking);
            if (generated.name) {
                cache->store(key, *generated.name);
                return {qMakePair(request.id, *generated.name)};
            }
            if (cancelled())
                return {};
            if (generated.failure == AIFailure::none)
                return asking.isCancelled() ? unasked : NamingAnswer{};
            // Not cached: the model may do better another time.
            return {qMakePair(request.id, request.fallback), generated.failure};
        },
        [self, run](NamingAnswer &&answer, const CancelToken &) {
            if (self) {
                self->takeAINamingAnswer(run, answer.named, answer.failure, answer.unasked);
                return;
            }
            // The controller is gone; the names generated so far are still kept.
            if (--run->inFlight == 0) {
                if (const std::shared_ptr<AINameCache> cache = run->cache->loaded())
                    cache->save();
            }
        });
}

void RenamePreviewViewModel::takeAINamingAnswer(const std::shared_ptr<AINamingRun> &run,
                                                const std::optional<QPair<QUuid, QString>> &answer, AIFailure failure,
                                                bool unasked)
{
    Step step(this);
    --run->inFlight;
    if (!run->token.isCancelled()) {
        if (unasked)
            failure = run->serverLost.value_or(AIFailure::notAnswering);
        if (answer) {
            m_session.setAIName(answer->second, answer->first);
            if (failure == AIFailure::none)
                m_aiFailures.remove(answer->first);
            else
                m_aiFailures.insert(answer->first, failure);
        }
        ++run->done;
        // When the services no longer find a model either, no other file would get a name now.
        if (!run->serverLost && tellsOfTheServer(failure) && !m_env.ai->isAvailable())
            loseServer(*run, failure);
        m_aiProgressLatest = qMakePair(int(run->done), int(run->work.size()));
        if (m_aiNamingProgress)
            m_aiNamingProgress = m_aiProgressLatest;
        markChanged(AINamingChange);
        scheduleAIRowsRefresh();
        if (run->next < run->work.size())
            startNamingRequest(run);
    }
    if (run->inFlight == 0)
        finishAINamingRun(run);
}

void RenamePreviewViewModel::loseServer(AINamingRun &run, AIFailure reason)
{
    // Asking file after file would only wait on the server again, one limit after another,
    // before the user is told: the files not asked for yet keep their names now, as those
    // asked for did, and the requests in flight end at once.
    run.serverLost = reason;
    run.asking.cancel();
    QHash<QUuid, QString> fallbacks;
    fallbacks.reserve(run.work.size() - run.next);
    for (qsizetype i = run.next; i < run.work.size(); ++i) {
        fallbacks.insert(run.work[i].id, run.work[i].fallback);
        m_aiFailures.insert(run.work[i].id, reason);
    }
    m_session.setAINames(fallbacks);
    run.done += run.work.size() - run.next;
    run.next = run.work.size();
}

void RenamePreviewViewModel::finishAINamingRun(const std::shared_ptr<AINamingRun> &run)
{
    const std::shared_ptr<AINameCacheSlot> cacheSlot = run->cache;
    QPointer<RenamePreviewViewModel> self(this);
    // Saved once per run, also after a cancel, off the main thread.
    m_tasks->start(
        [cacheSlot](const CancelToken &) {
            if (const std::shared_ptr<AINameCache> cache = cacheSlot->loaded())
                cache->save();
        },
        [self, run](const CancelToken &) {
            // A cancelled run leaves the display to whoever cancelled it.
            if (!self || run->token.isCancelled())
                return;
            Step step(self.data());
            self->m_aiRowsRefreshTask.cancel();
            self->m_aiRowsRefreshScheduled = false;
            self->refreshAIRows([self, run] {
                if (!self || run->token.isCancelled())
                    return;
                Step step(self.data());
                if (self->m_aiNamingTask == run)
                    self->m_aiNamingTask.reset();
                self->endAINamingUI();
            });
        });
}

TaskRunner &RenamePreviewViewModel::namingTasks()
{
    // Requests wait on the model; on a pool of their own they never hold the threads that
    // compute previews and refresh rows. Tests run everything on their own runner.
    if (m_env.taskRunner)
        return *m_env.taskRunner;
    if (!m_ownNamingTasks) {
        auto runner = std::make_unique<ThreadPoolTaskRunner>();
        runner->setMaxThreadCount(m_aiNamingConcurrency);
        m_ownNamingTasks = std::move(runner);
    }
    return *m_ownNamingTasks;
}

void RenamePreviewViewModel::scheduleAIRowsRefresh()
{
    if (m_aiRowsRefreshScheduled)
        return;
    m_aiRowsRefreshScheduled = true;
    QPointer<RenamePreviewViewModel> self(this);
    m_aiRowsRefreshTask.schedule(*m_env.scheduler, rowsRefreshDelay, [self] {
        if (!self)
            return;
        Step step(self.data());
        self->m_aiRowsRefreshScheduled = false;
        self->refreshAIRows();
    });
}

void RenamePreviewViewModel::refreshAIRows(std::function<void()> done)
{
    const int token = ++m_aiRowsRefreshToken;
    const int generation = m_previewGeneration;
    RowsRefreshInput in{m_session.items, selectedRenamer(), m_sortField, m_sortAscending, m_skipMissingInfo,
                        currentRowFilter()};
    QPointer<RenamePreviewViewModel> self(this);
    runTask<RowsRefreshResult>(
        *m_tasks, [in = std::move(in)](const CancelToken &) { return refreshRows(in); },
        [self, token, generation, done = std::move(done)](RowsRefreshResult &&result, const CancelToken &) {
            if (!self)
                return;
            Step step(self.data());
            // Only while nothing newer began. The list is reordered and merged, never
            // replaced: names that arrived meanwhile stay.
            if (token == self->m_aiRowsRefreshToken && generation == self->m_previewGeneration) {
                QList<QUuid> order;
                order.reserve(result.items.size());
                for (const FileItem &item : std::as_const(result.items))
                    order.append(item.id);
                self->m_session.reorder(order);
                self->m_session.mergeLoadedMetadata(result.items);
                self->setRows(result.rows);
            }
            if (done)
                done();
        });
}

void RenamePreviewViewModel::endAINamingUI()
{
    Step step(this);
    m_aiPanelRevealTask.cancel();
    m_aiRowsRefreshTask.cancel();
    m_aiRowsRefreshScheduled = false;
    if (m_isAINamingActive || m_aiNamingProgress || m_aiProgressLatest)
        markChanged(AINamingChange | BusyChange);
    m_aiProgressLatest.reset();
    m_aiNamingProgress.reset();
    m_isAINamingActive = false;
}

void RenamePreviewViewModel::stopAINaming()
{
    Step step(this);
    m_aiNamingSuppressed = true;
    markChanged(AINamingChange);
    cancelAINamingRun();
    endAINamingUI();
}

void RenamePreviewViewModel::resumeAINaming()
{
    Step step(this);
    m_aiNamingSuppressed = false;
    markChanged(AINamingChange);
    recomputePreview(false);
}

std::optional<RenamePreviewViewModel::AINamingFailure> RenamePreviewViewModel::aiNamingFailure() const
{
    if (m_aiNamingSuppressed || m_isAINamingActive || !usesAINames(selectedRenamer()))
        return std::nullopt;
    AINamingFailure failure;
    // Nothing asks the model for the files still without a name: they keep their names too,
    // unless the services are being asked again whether one answers.
    const bool answering = m_env.ai->isAvailable() || m_aiRecheckPending;
    if (m_aiFailures.isEmpty() && answering)
        return std::nullopt;
    int waiting = 0;
    for (const FileItem &item : m_session.items) {
        if (!item.aiName) {
            ++waiting;
            continue;
        }
        const auto it = m_aiFailures.constFind(item.id);
        if (it != m_aiFailures.constEnd()) {
            ++failure.count;
            failure.reason = graver(failure.reason, *it);
        }
    }
    const QString refused = m_env.ai->refusedEndpoint();
    if (!answering && waiting > 0) {
        failure.count += waiting;
        failure.reason = refused.isEmpty() ? AIFailure::notAnswering : AIFailure::notLocal;
    }
    if (failure.count == 0)
        return std::nullopt;
    if (failure.reason == AIFailure::notLocal)
        failure.endpoint = refused;
    return failure;
}

void RenamePreviewViewModel::forgetAINamingFailures(const QList<AIFailure> &reasons)
{
    // A server that went away mid-run fails every file left, so the names go in one pass
    // over the list rather than a search of it per file.
    QSet<QUuid> forgotten;
    for (auto it = m_aiFailures.begin(); it != m_aiFailures.end();) {
        if (reasons.isEmpty() || reasons.contains(*it)) {
            forgotten.insert(it.key());
            it = m_aiFailures.erase(it);
        } else {
            ++it;
        }
    }
    // Without a name the file is asked for again by the next run.
    m_session.clearAINames(forgotten);
}

void RenamePreviewViewModel::retryAINaming()
{
    Step step(this);
    forgetAINamingFailures();
    markChanged(AINamingChange);
    askForModelBeforeNaming();
}

int RenamePreviewViewModel::aiNamingCancelledCount() const
{
    if (!m_aiNamingSuppressed || !usesAINames(selectedRenamer()))
        return 0;
    return int(m_session.itemsWithoutAIName().size());
}
