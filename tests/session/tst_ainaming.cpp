#include "support/FakeAIServices.h"
#include "LoadedListFixture.h"

#include "model/AINaming.h"
#include "session/TimerScheduler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(AIFailure)

namespace {

using Failures = QHash<QString, AIFailure>;

RenameAction aiNameAction()
{
    return customFormat({FormatToken::metadata(AINaming::tokenName())});
}

// A controller whose renamer "ai" names files by content and whose renamer "plain" does
// not, on a fake model; jobs are delivered one by one, oldest first.
struct Naming
{
    SessionTestEnvironment t;
    QTemporaryDir dir;
    std::shared_ptr<FakeAIServices> ai = std::make_shared<FakeAIServices>();
    std::unique_ptr<RenamePreviewViewModel> model;
    QSet<qsizetype> delivered;

    Naming()
    {
        SessionEnvironment env = t.env();
        env.ai = ai;
        model = std::make_unique<RenamePreviewViewModel>(
            QList<RenameSequence>{{"ai", "ai", {aiNameAction()}}, {"plain", "plain", {prefixAction("x_")}}}, env);
    }

    // The folder whose files are added; with folders included it is an item itself.
    QString root() const { return dir.filePath("Trip.2024"); }
    QString filePath(const QString &name) const { return root() + u'/' + name; }

    QList<qsizetype> pending() const
    {
        QList<qsizetype> result;
        for (qsizetype i = 0; i < t.runner->jobCount(); ++i) {
            if (!delivered.contains(i))
                result.append(i);
        }
        return result;
    }
    void deliver(qsizetype index)
    {
        delivered.insert(index);
        t.runner->deliver(index);
    }
    void deliverOldest() { deliver(pending().first()); }
    void runAll()
    {
        while (!pending().isEmpty())
            deliverOldest();
    }
    // Adds the files of the folder and runs the scan and the preview; naming then waits.
    void add(const QStringList &names, bool includeFolders = false)
    {
        makeFiles(root(), names);
        model->addURLs({QUrl::fromLocalFile(root())}, includeFolders, false, false);
        while (!model->isAINamingActive() && !pending().isEmpty())
            deliverOldest();
    }
    QHash<QString, QString> aiNames() const
    {
        QHash<QString, QString> names;
        for (const FileItem &item : model->session().items)
            names.insert(item.currentName, item.aiName.value_or(QStringLiteral("<none>")));
        return names;
    }
    QString newNames() const
    {
        QStringList names;
        for (const RenameRow &row : model->rows())
            names.append(row.newName);
        names.sort();
        return names.join(u',');
    }
};

// A model that holds every naming request until it is cancelled (or, so that a failing
// test ends, 30 s have passed), counting the requests waiting at once.
class WaitingModel final : public AIServices
{
public:
    std::atomic_int waiting = 0;
    std::atomic_int mostWaiting = 0;
    std::atomic_int cancelledSeen = 0;

    bool isAvailable() const override { return true; }
    GeneratedName generateName(const ContentSignals &, const CancelToken &cancel) override
    {
        const int now = ++waiting;
        int most = mostWaiting;
        while (now > most && !mostWaiting.compare_exchange_weak(most, now)) {
        }
        QElapsedTimer clock;
        clock.start();
        while (!cancel.isCancelled() && clock.elapsed() < 30000)
            QThread::msleep(5);
        cancelledSeen += cancel.isCancelled() ? 1 : 0;
        --waiting;
        return GeneratedName::cancelled();
    }
    std::shared_ptr<AINameCache> makeNameCache() const override { return std::make_shared<AINameCache>(std::nullopt); }
};

// Lets this thread and the threads it starts use the first processor only.
class OneProcessor
{
public:
    OneProcessor()
    {
        sched_getaffinity(0, sizeof(m_saved), &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof(m_saved), &m_saved); }

private:
    cpu_set_t m_saved;
};

} // namespace

class TestAINaming : public QObject
{
    Q_OBJECT

private slots:
    // Three requests at first, one more after each answer, progress in the order answers
    // come; files without a name from the model keep their own (a folder all of it); one
    // final refresh shows the names before the run ends.
    void tenFiles()
    {
        Naming n;
        QStringList files = numberedNames(8);
        files << "Q3 report.final.pdf";
        for (const QString &f : numberedNames(8))
            n.ai->names.insert(f, "Named " + f.left(6));
        n.add(files, true);

        QVERIFY(n.model->isAINamingActive());
        QCOMPARE(n.model->aiProgressLatest(), std::optional(qMakePair(0, 10)));
        int answers = 0;
        while (answers < 10) {
            QVERIFY(n.pending().size() <= 3);
            QCOMPARE(n.pending().size(), qMin(3, 10 - answers));
            n.deliverOldest();
            ++answers;
            QCOMPARE(n.model->aiProgressLatest(), std::optional(qMakePair(answers, 10)));
        }
        QCOMPARE(n.ai->cache->saves, 0);
        n.runAll(); // the save, then the final rows refresh
        QCOMPARE(n.ai->cache->saves, 1);
        QVERIFY(!n.model->isAINamingActive());
        QCOMPARE(n.model->aiNamingProgress(), std::nullopt);

        const auto names = n.aiNames();
        QCOMPARE(names.value("f00003.txt"), QStringLiteral("Named f00003"));
        QCOMPARE(names.value("Q3 report.final.pdf"), QStringLiteral("Q3 report.final"));
        QCOMPARE(names.value("Trip.2024"), QStringLiteral("Trip.2024"));
        QVERIFY(n.newNames().contains(QStringLiteral("Named f00007.txt")));
        // Only names the model gave are cached.
        QCOMPARE(n.ai->cache->entries().size(), 8);
        QCOMPARE(n.ai->asked().size(), 10);

        // Everything named: a new preview starts no run.
        ControllerTestAccess::recomputePreview(*n.model);
        n.runAll();
        QCOMPARE(n.ai->asked().size(), 10);
    }

    // Cached names are used without reading the file; a file whose modification time
    // changed is read and asked again.
    void cache()
    {
        Naming n;
        n.ai->names = {{"a.txt", "Alpha"}, {"b.txt", "Beta"}};
        n.add({"a.txt", "b.txt"});
        n.runAll();
        QCOMPARE(n.ai->extracted().size(), 2);

        n.model->clearFiles();
        const timespec times[2] = {{1'000'000, 0}, {1'000'000, 0}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(n.filePath("b.txt")).constData(), times, 0), 0);
        n.ai->names["a.txt"] = "Changed";
        n.ai->names["b.txt"] = "Beta again";
        n.add({});
        n.runAll();
        QCOMPARE(n.ai->extracted(), (QStringList{"a.txt", "b.txt", "b.txt"}));
        QCOMPARE(n.aiNames().value("a.txt"), QStringLiteral("Alpha"));
        QCOMPARE(n.aiNames().value("b.txt"), QStringLiteral("Beta again"));
        QCOMPARE(n.ai->cache->saves, 2);
    }

    // Cancel hides the notice at once and keeps the answers already taken; the cache is
    // saved once, after the requests in flight have ended; nothing restarts until Resume.
    void cancelAndResume()
    {
        Naming n;
        n.ai->names = {{"a.txt", "Alpha"}, {"b.txt", "Beta"}, {"c.txt", "Gamma"}, {"d.txt", "Delta"}};
        n.add({"a.txt", "b.txt", "c.txt", "d.txt"});
        n.t.clock->advance(300ms);
        QCOMPARE(n.model->aiNamingProgress(), std::optional(qMakePair(0, 4)));
        n.deliverOldest();
        QCOMPARE(n.model->aiNamingProgress(), std::optional(qMakePair(1, 4)));
        QCOMPARE(n.pending().size(), 3);

        n.model->stopAINaming();
        QCOMPARE(n.model->aiNamingProgress(), std::nullopt);
        QVERIFY(!n.model->isAINamingActive());
        QCOMPARE(n.model->aiNamingCancelledCount(), 3);
        n.deliverOldest();
        n.deliverOldest();
        QCOMPARE(n.ai->cache->saves, 0);
        n.runAll();
        QCOMPARE(n.ai->cache->saves, 1);
        QCOMPARE(n.aiNames().values().count(QStringLiteral("<none>")), 3);
        QCOMPARE(n.ai->asked().size(), 1);

        ControllerTestAccess::recomputePreview(*n.model);
        n.runAll();
        QVERIFY(!n.model->isAINamingActive());
        QCOMPARE(n.ai->asked().size(), 1);

        n.model->resumeAINaming();
        n.runAll();
        QCOMPARE(n.model->aiNamingCancelledCount(), 0);
        QVERIFY(!n.aiNames().values().contains(QStringLiteral("<none>")));
        QCOMPARE(n.ai->cache->saves, 2);
    }

    // A run that ends within 0.3 s never shows the notice.
    void shortRunShowsNothing()
    {
        Naming n;
        QList<std::optional<QPair<int, int>>> shown;
        connect(n.model.get(), &RenamePreviewViewModel::aiNamingChanged,
                [&] { shown.append(n.model->aiNamingProgress()); });
        n.add({"a.txt"});
        n.t.clock->advance(200ms);
        n.runAll();
        n.t.clock->advance(1s);
        QVERIFY(!n.model->isAINamingActive());
        QVERIFY(!shown.isEmpty());
        QVERIFY(std::all_of(shown.cbegin(), shown.cend(), [](const auto &p) { return !p.has_value(); }));
    }

    // While answers stream in at most one rows refresh waits; a refresh that a newer
    // preview outdated is dropped.
    void rowsRefresh()
    {
        Naming n;
        n.ai->names = {{"a.txt", "Alpha"}, {"b.txt", "Beta"}, {"c.txt", "Gamma"}, {"d.txt", "Delta"}};
        n.add({"a.txt", "b.txt", "c.txt", "d.txt"});
        const qsizetype timers = n.t.clock->pendingCount();
        n.deliverOldest();
        n.deliverOldest();
        QCOMPARE(n.t.clock->pendingCount(), timers + 1);
        n.t.clock->advance(250ms);
        const qsizetype refresh = n.t.runner->jobCount() - 1;
        n.deliver(refresh);
        QCOMPARE(n.newNames(), QStringLiteral("Alpha.txt,Beta.txt,c.txt,d.txt"));

        // A refresh computed while another preview started is not applied.
        n.deliverOldest();
        n.t.clock->advance(250ms);
        const qsizetype stale = n.t.runner->jobCount() - 1;
        n.model->selectRenamer("plain");
        QVERIFY(!n.model->isAINamingActive());
        n.deliver(stale);
        n.runAll();
        QCOMPARE(n.newNames(), QStringLiteral("x_a.txt,x_b.txt,x_c.txt,x_d.txt"));
    }

    // Cached names are cleaned like new ones, since the cache file can be edited by hand;
    // one that is blank once cleaned is a miss, and the model is asked.
    void cachedNamesAreCleaned()
    {
        Naming n;
        n.ai->names = {{"b.txt", "Beta"}};
        makeFiles(n.root(), {"a.txt", "b.txt"});
        n.ai->cache->store(AINameCache::cacheKey(QUrl::fromLocalFile(n.filePath("a.txt"))),
                           QStringLiteral(" Alpha\u202E.TXT\n"));
        n.ai->cache->store(AINameCache::cacheKey(QUrl::fromLocalFile(n.filePath("b.txt"))),
                           QStringLiteral(" \u0000 "));
        n.add({});
        n.runAll();
        QCOMPARE(n.aiNames().value("a.txt"), QStringLiteral("Alpha"));
        QCOMPARE(n.aiNames().value("b.txt"), QStringLiteral("Beta"));
        QCOMPARE(n.ai->asked(), QStringList{"b.txt"});
    }

    // The cache file is read by the run's first job, not on the main thread, and once.
    void cacheLoadsInTheFirstJob()
    {
        Naming n;
        n.add({"a.txt", "b.txt"});
        QVERIFY(n.model->isAINamingActive());
        QCOMPARE(n.ai->cachesMade, 0);
        n.deliverOldest();
        QCOMPARE(n.ai->cachesMade, 1);
        n.runAll();
        makeFiles(n.root(), {"c.txt"});
        n.add({});
        n.runAll();
        QCOMPARE(n.ai->cachesMade, 1);
        QCOMPARE(n.ai->asked().size(), 3);
    }

    // On real threads with a single processor: naming has three threads of its own, so
    // three requests wait on the model at once while the rows are still refreshed; Stop,
    // Clear List and the controller's end cancel the requests in flight.
    void requestsOnThreadsOfTheirOwn()
    {
        OneProcessor pinned;
        if (QThread::idealThreadCount() != 1)
            QSKIP("the processor affinity cannot be narrowed here");
        QTemporaryDir dir;
        makeFiles(dir.path(), {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
        SessionEnvironment env;
        env.standardStore = std::make_shared<PreferencesStore>();
        env.scheduler = std::make_shared<TimerScheduler>();
        env.terminationGuard = std::make_shared<TerminationGuard>();
        auto ai = std::make_shared<WaitingModel>();
        env.ai = ai;
        auto model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"ai", "ai", {aiNameAction()}}}, env);
        const auto addFiles = [&] { model->addFiles({QUrl::fromLocalFile(dir.path())}); };

        addFiles();
        QTRY_COMPARE_WITH_TIMEOUT(int(ai->waiting), 3, 20000);
        bool refreshed = false;
        ControllerTestAccess::refreshAIRows(*model, [&] { refreshed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(refreshed, 20000);
        QCOMPARE(model->rows().size(), 5);
        QCOMPARE(int(ai->mostWaiting), 3);

        model->stopAINaming();
        QTRY_COMPARE_WITH_TIMEOUT(int(ai->waiting), 0, 5000);
        QCOMPARE(int(ai->cancelledSeen), 3);

        model->resumeAINaming();
        QTRY_COMPARE_WITH_TIMEOUT(int(ai->waiting), 3, 20000);
        model->clearFiles();
        QTRY_COMPARE_WITH_TIMEOUT(int(ai->waiting), 0, 5000);
        QCOMPARE(int(ai->cancelledSeen), 6);

        addFiles();
        QTRY_COMPARE_WITH_TIMEOUT(int(ai->waiting), 3, 20000);
        QElapsedTimer clock;
        clock.start();
        model.reset();
        QVERIFY2(clock.elapsed() < 10000, "the controller waited for the model");
        QCOMPARE(int(ai->waiting), 0);
        QCOMPARE(int(ai->mostWaiting), 3);
    }

    // Files the model failed keep their names, are not cached, and are told with their
    // number and the gravest reason; Try Again asks for them again, and only for them.
    void failuresAreToldAndTriedAgain_data()
    {
        QTest::addColumn<Failures>("failures");
        QTest::addColumn<int>("count");
        QTest::addColumn<AIFailure>("reason");
        QTest::newRow("server errors") << Failures{{"a.txt", AIFailure::serverError}, {"b.txt", AIFailure::serverError}}
                                       << 2 << AIFailure::serverError;
        QTest::newRow("gave up, and no usable name")
            << Failures{{"a.txt", AIFailure::gaveUp}, {"b.txt", AIFailure::unusableAnswer}} << 2
            << AIFailure::gaveUp;
        QTest::newRow("stopped answering midway")
            << Failures{{"b.txt", AIFailure::serverError}, {"c.txt", AIFailure::notAnswering}} << 2
            << AIFailure::notAnswering;
        QTest::newRow("a blank answer") << Failures{{"c.txt", AIFailure::unusableAnswer}} << 1
                                        << AIFailure::unusableAnswer;
    }
    void failuresAreToldAndTriedAgain()
    {
        QFETCH(Failures, failures);
        QFETCH(int, count);
        QFETCH(AIFailure, reason);
        Naming n;
        n.ai->names = {{"a.txt", "Alpha"}, {"b.txt", "Beta"}, {"c.txt", "Gamma"}, {"d.txt", "Delta"}};
        n.ai->failures = failures;
        n.add({"a.txt", "b.txt", "c.txt", "d.txt"});
        QCOMPARE(n.model->aiNamingFailure(), std::nullopt); // not while it runs
        n.runAll();
        QVERIFY(!n.model->isAINamingActive());
        QCOMPARE(n.model->aiNamingFailure(), std::optional(RenamePreviewViewModel::AINamingFailure{count, reason}));
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            QCOMPARE(n.aiNames().value(it.key()), it.key().chopped(4));
        QCOMPARE(n.ai->cache->entries().size(), 4 - count);
        QCOMPARE(n.ai->asked().size(), 4);

        n.ai->failures.clear();
        n.model->retryAINaming();
        n.runAll();
        QCOMPARE(n.model->aiNamingFailure(), std::nullopt);
        QCOMPARE(n.ai->asked().size(), 4 + count);
        QCOMPARE(n.newNames(), QStringLiteral("Alpha.txt,Beta.txt,Delta.txt,Gamma.txt"));
    }

    // With no model answering, every file waiting for a name is told as kept for that
    // reason; Try Again finds out again first, and names them once a model answers.
    void noModelIsToldAndCheckedAgain()
    {
        Naming n;
        n.ai->names = {{"a.txt", "Alpha"}, {"b.txt", "Beta"}};
        n.ai->available = false;
        n.add({"a.txt", "b.txt"});
        n.runAll();
        QCOMPARE(n.model->aiNamingFailure(), std::optional(RenamePreviewViewModel::AINamingFailure{2, AIFailure::notAnswering}));

        n.ai->recheck = [] { return false; };
        n.model->retryAINaming();
        n.runAll();
        QCOMPARE(n.ai->rechecks, 1);
        QVERIFY(n.ai->asked().isEmpty());
        QCOMPARE(n.model->aiNamingFailure(), std::optional(RenamePreviewViewModel::AINamingFailure{2, AIFailure::notAnswering}));

        n.ai->recheck = [] { return true; };
        n.model->retryAINaming();
        n.runAll();
        QCOMPARE(n.model->aiNamingFailure(), std::nullopt);
        QCOMPARE(n.newNames(), QStringLiteral("Alpha.txt,Beta.txt"));

        // Without the field nothing is told.
        n.ai->available = false;
        n.model->selectRenamer("plain");
        n.runAll();
        QCOMPARE(n.model->aiNamingFailure(), std::nullopt);
    }

    // A model that starts answering again names, by itself, the files it did not answer
    // for; files it failed otherwise wait for Try Again.
    void aModelThatAnswersAgainNamesWhatItDidNotAnswer()
    {
        Naming n;
        n.ai->names = {{"a.txt", "Alpha"}, {"b.txt", "Beta"}, {"c.txt", "Gamma"}};
        n.ai->failures = {{"a.txt", AIFailure::notAnswering}, {"b.txt", AIFailure::notAnswering},
                          {"c.txt", AIFailure::serverError}};
        n.add({"a.txt", "b.txt", "c.txt"});
        n.runAll();
        QCOMPARE(n.model->aiNamingFailure(), std::optional(RenamePreviewViewModel::AINamingFailure{3, AIFailure::notAnswering}));

        n.ai->failures.clear();
        n.ai->notifyAvailabilityChanged();
        n.runAll();
        QCOMPARE(n.model->aiNamingFailure(), std::optional(RenamePreviewViewModel::AINamingFailure{1, AIFailure::serverError}));
        QCOMPARE(n.newNames(), QStringLiteral("Alpha.txt,Beta.txt,c.txt"));
    }

    void noRunWithoutModelOrField()
    {
        Naming n;
        n.ai->available = false;
        n.add({"a.txt"});
        n.runAll();
        QVERIFY(n.ai->asked().isEmpty());

        n.ai->available = true;
        n.model->selectRenamer("plain");
        n.runAll();
        QVERIFY(!n.model->isAINamingActive());
        QVERIFY(n.ai->asked().isEmpty());
        QCOMPARE(n.model->aiNamingCancelledCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAINaming)
#include "tst_ainaming.moc"
