// The pipeline on real threads and real timers, over a real folder of 2,000 files.
#include "LoadedListFixture.h"

#include "session/TimerScheduler.h"

using namespace std::chrono_literals;

namespace {

constexpr int fileCount = 2000;
constexpr int timeout = 60000;

SessionEnvironment threadedEnvironment()
{
    SessionEnvironment env;
    env.standardStore = std::make_shared<PreferencesStore>();
    env.scheduler = std::make_shared<TimerScheduler>();
    env.terminationGuard = std::make_shared<TerminationGuard>();
    return env; // no task runner: the controller's own thread pool
}

} // namespace

class TestPreviewThreads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<RenamePreviewViewModel> makeModel()
    {
        return std::make_unique<RenamePreviewViewModel>(
            QList<RenameSequence>{{"r", "r", {prefixAction("x_")}}}, threadedEnvironment());
    }

    static bool idle(const RenamePreviewViewModel &m)
    {
        return !m.isBusy() && !m.isPreviewIncomplete() && m.rows().size() == fileCount;
    }

private slots:
    void initTestCase() { makeFiles(m_dir.path(), numberedNames(fileCount)); }

    void loadsAndNamesEveryFile()
    {
        auto model = makeModel();
        model->addFiles({QUrl::fromLocalFile(m_dir.path())});
        QTRY_VERIFY_WITH_TIMEOUT(idle(*model), timeout);
        QCOMPARE(model->changedCount(), fileCount);
        QCOMPARE(model->rows()[1234].newName, QStringLiteral("x_f01234.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!model->loadStatus(), timeout);

        model->setSort(FileSortField::newName, false);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*model) && model->rows().first().oldName == QStringLiteral("f01999.txt"),
                                 timeout);
    }

    // Work in flight when the list is cleared or the controller goes adds nothing and
    // touches nothing; a batch that runs when it goes ends first, so no file is left
    // under a temporary name, none is lost, and the guard is released.
    void clearAndDestroyWhileWorking()
    {
        const QStringList names = numberedNames(fileCount);
        const auto folderNames = [this] {
            QStringList list = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            list.sort();
            return list;
        };
        SessionEnvironment env = threadedEnvironment();
        const std::shared_ptr<TerminationGuard> guard = env.terminationGuard;
        auto model = std::make_unique<RenamePreviewViewModel>(
            QList<RenameSequence>{{"r", "r", {prefixAction("x_")}}}, env);
        model->addFiles({QUrl::fromLocalFile(m_dir.path())});
        model->clearFiles();
        QTest::qWait(500);
        QVERIFY(model->rows().isEmpty());
        QVERIFY(model->session().items.isEmpty());
        QVERIFY(!model->isBusy());

        model->addFiles({QUrl::fromLocalFile(m_dir.path())});
        QTRY_VERIFY_WITH_TIMEOUT(model->rows().size() == fileCount, timeout);
        model.reset(); // chunks may still be running
        QTest::qWait(200);
        QCOMPARE(folderNames(), names);

        model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"r", "r", {prefixAction("x_")}}},
                                                         env);
        model->addFiles({QUrl::fromLocalFile(m_dir.path())});
        QTRY_VERIFY_WITH_TIMEOUT(idle(*model), timeout);
        model->rename();
        QVERIFY(model->isMovingFiles());
        model.reset();
        QStringList renamed;
        for (const QString &name : names)
            renamed.append(QStringLiteral("x_") + name);
        QCOMPARE(folderNames(), renamed);
        QVERIFY(!guard->isHeld());
    }
};

QTEST_GUILESS_MAIN(TestPreviewThreads)
#include "tst_previewthreads.moc"
