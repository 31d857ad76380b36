#pragma once

#include "UpdateCheckResult.h"
#include "UpdateChecker.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class PreferencesStore;
class QWidget;

// The application's software updates: checks on request ("Check for Updates…") and, only
// when the user has agreed, once a day in the background. A check reads the update feed
// and says whether a newer version exists; installing it is left to the user (or the
// package manager). One instance for the process (shared()); start() runs once.
//
// canCheckForUpdates is true before start() and false while a check runs; the menu item
// follows canCheckForUpdatesChanged.
class Updater : public QObject
{
    Q_OBJECT

public:
    // Preference keys.
    static inline const QString feedUrlKey = QStringLiteral("UpdateFeedURL");             // text
    static inline const QString automaticChecksKey = QStringLiteral("AutomaticUpdateChecks"); // bool
    static inline const QString lastCheckKey = QStringLiteral("LastUpdateCheckTime");     // date

    static constexpr std::chrono::hours checkInterval{24};

    // The process's updater, on the standard preferences store.
    static Updater &shared();

    explicit Updater(std::shared_ptr<PreferencesStore> store, UpdateChecker::Options options = {},
                     QObject *parent = nullptr);
    ~Updater() override;

    // Starts the updater, once: with the user's consent it schedules the daily check (at
    // once when a day has passed since the last one); without it, it schedules nothing.
    void start();
    bool isStarted() const { return m_started; }

    bool canCheckForUpdates() const;

    // A check the user asked for; it is shown at once as under way, and its result is
    // always shown. Starts the updater first when needed. Does nothing while a check runs.
    void checkForUpdates();
    // Gives up the check that runs: nothing is reported of it.
    void cancelCheck();

    // The feed's address: the preference, else the default the build was given. Empty:
    // updates come from the package manager and no check touches the network.
    QUrl feedUrl() const;

    bool automaticChecks() const;
    // Stores the user's choice and schedules or cancels the daily check.
    void setAutomaticChecks(bool enabled);

    // Shows a result, and a check the user asked for as soon as it starts (a result of
    // the kind "checking"). By default an UpdateResultDialog; tests put in their own.
    using Presenter = std::function<void(const UpdateCheckResult &result)>;
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    // The clock for the daily check. Tests put in their own.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The result dialog once shown by the default presenter, else null.
    QWidget *resultDialog() const;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    // Every check's result, automatic checks included.
    void checkFinished(const UpdateCheckResult &result);

private:
    void runCheck(bool userInitiated);
    void onCheckFinished(const UpdateCheckResult &result);
    void scheduleAutomaticCheck();
    void setChecking(bool checking);
    void present(const UpdateCheckResult &result);

    std::shared_ptr<PreferencesStore> m_store;
    UpdateChecker m_checker;
    QTimer m_dailyTimer;
    bool m_started = false;
    bool m_checking = false;
    bool m_userInitiated = false;
    Presenter m_presenter;
    std::function<QDateTime()> m_now;
    QPointer<QWidget> m_dialog;
};
