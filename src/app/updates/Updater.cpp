/*
 * Runs update checks one at a time, whether the user asks or the daily timer fires. Both ways lead
 * to runCheck, which hands the feed to the checker; the checker's finished signal comes back
 * through onCheckFinished, which presents the result and arms the timer again. m_checking keeps
 * two checks from overlapping, while consent, feed address and last check time are read from the
 * preferences store whenever they are needed. The timer stays off until start has run.
 */
#include "Updater.h"

#include "app/ApplicationVersion.h"
#include "UpdateResultDialog.h"
#include "platform/PreferencesStore.h"

#include <QTimer>

#include <limits>

Updater &Updater::shared()
{
    static Updater *updater = new Updater(PreferencesStore::standard());
    return *updater;
}

Updater::Updater(std::shared_ptr<PreferencesStore> store, UpdateChecker::Options options, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_checker(std::move(options)),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_dailyTimer.setSingleShot(true);
    connect(&m_dailyTimer, &QTimer::timeout, this, [this] { runCheck(false); });
    connect(&m_checker, &UpdateChecker::finished, this, &Updater::onCheckFinished);
}

Updater::~Updater()
{
    // The dialog is created without a parent, so it is deleted here; the QPointer reads null if it
    // is already gone.
    delete m_dialog.data();
}

void Updater::start()
{
    if (m_started)
        return;
    m_started = true;
    scheduleAutomaticCheck();
}

bool Updater::canCheckForUpdates() const
{
    return !m_checking;
}

void Updater::checkForUpdates()
{
    // This may arm the timer with no wait, but a timer fires only from the event loop, so the
    // user's own request below goes first.
    start();
    if (m_checking)
        return;
    runCheck(true);
}

QUrl Updater::feedUrl() const
{
    const QVariant stored = m_store->value(feedUrlKey);
    // A value that is not text counts as unset, while stored blank text overrides the default and
    // leaves no feed.
    const QString text = stored.metaType().id() == QMetaType::QString
                             ? stored.toString()
                             : QStringLiteral(QV_DEFAULT_UPDATE_FEED_URL);
    return QUrl(text.trimmed(), QUrl::StrictMode);
}

bool Updater::automaticChecks() const
{
    const QVariant stored = m_store->value(automaticChecksKey);
    return stored.metaType().id() == QMetaType::Bool && stored.toBool();
}

void Updater::setAutomaticChecks(bool enabled)
{
    if (enabled == automaticChecks())
        return;
    m_store->setValue(automaticChecksKey, enabled);
    scheduleAutomaticCheck();
}

QWidget *Updater::resultDialog() const
{
    return m_dialog;
}

void Updater::scheduleAutomaticCheck()
{
    m_dailyTimer.stop();
    // No check the user has not agreed to, and none without a feed.
    if (!m_started || !automaticChecks() || feedUrl().isEmpty())
        return;
    qint64 waitMs = 0;
    const QVariant last = m_store->value(lastCheckKey);
    if (last.metaType().id() == QMetaType::QDateTime) {
        const QDateTime due = last.toDateTime().addSecs(std::chrono::seconds(checkInterval).count());
        // With the last check at 10:00 and the time now 16:00, 18 hours are left, or 64,800,000
        // ms. An overdue check gives a negative span, raised to 0; with no stored time the wait
        // stays 0 too.
        waitMs = std::max<qint64>(0, m_now().msecsTo(due));
        // A stored time in the future (a clock set back) waits one interval at most.
        waitMs = std::min<qint64>(waitMs, std::chrono::milliseconds(checkInterval).count());
    }
    m_dailyTimer.start(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
}

void Updater::runCheck(bool userInitiated)
{
    if (m_checking)
        return;
    const QUrl feed = feedUrl();
    if (feed.isEmpty()) {
        if (userInitiated)
            present(UpdateCheckResult::notConfigured(currentVersion()));
        return;
    }
    m_userInitiated = userInitiated;
    // Stored before the answer comes, so a failed or cancelled check uses up its day too and is
    // not repeated at once.
    m_store->setValue(lastCheckKey, m_now());
    setChecking(true);
    m_checker.check(feed, currentVersion());
    // The answer may take the server's whole time limit: the user sees at once that the
    // check is under way.
    if (userInitiated)
        present(UpdateCheckResult::checking(currentVersion()));
}

void Updater::cancelCheck()
{
    if (!m_checking)
        return;
    m_checker.cancel();
    setChecking(false);
    scheduleAutomaticCheck();
}

void Updater::onCheckFinished(const UpdateCheckResult &result)
{
    // Copied first: setChecking emits a signal, and a slot that starts another check from it would
    // overwrite the member.
    const bool userInitiated = m_userInitiated;
    setChecking(false);
    emit checkFinished(result);
    // A check in the background speaks up only when there is something to get.
    if (userInitiated || result.kind == UpdateCheckResult::Kind::updateAvailable)
        present(result);
    // The next daily check counts from this one.
    scheduleAutomaticCheck();
}

void Updater::setChecking(bool checking)
{
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit canCheckForUpdatesChanged(!checking);
}

void Updater::present(const UpdateCheckResult &result)
{
    if (m_presenter) {
        m_presenter(result);
        return;
    }
    if (!m_dialog) {
        auto *dialog = new UpdateResultDialog;
        connect(dialog, &UpdateResultDialog::automaticChecksToggled, this, &Updater::setAutomaticChecks);
        connect(dialog, &UpdateResultDialog::cancelRequested, this, &Updater::cancelCheck);
        m_dialog = dialog;
    }
    auto *dialog = static_cast<UpdateResultDialog *>(m_dialog.data());
    dialog->showResult(result, automaticChecks(), !feedUrl().isEmpty());
}
