#pragma once

#include <QString>
#include <QUrl>

// What one check of the update feed found, with the lines the user is shown.
struct UpdateCheckResult
{
    enum class Kind {
        upToDate,        // the feed's newest version is not newer than ours
        updateAvailable, // a newer version exists
        failed,          // the check could not be completed
        notConfigured,   // no feed address: updates come from the package manager
        checking,        // not a result yet: a check the user asked for has started
    };

    // Why a check failed, where that tells the user more than "try again later".
    enum class Cause {
        other,        // a time-out, a server error, an unreadable feed: may pass
        refused,      // nothing at the address takes connections
        untrusted,    // the server's certificate cannot be trusted
    };

    Kind kind = Kind::failed;
    Cause cause = Cause::other;
    QString currentVersion;
    QString latestVersion; // the newest version of the feed, as shown
    QUrl link;             // the release's page: https only, else empty
    QString reason;        // for a failure: what went wrong, as the end of a sentence

    static UpdateCheckResult upToDate(const QString &current, const QString &latest);
    static UpdateCheckResult updateAvailable(const QString &current, const QString &latest, const QUrl &link);
    static UpdateCheckResult failure(const QString &current, const QString &reason, Cause cause = Cause::other);
    static UpdateCheckResult notConfigured(const QString &current);
    static UpdateCheckResult checking(const QString &current);

    // The one line that says what was found.
    QString message() const;
    // A second, smaller line, or empty.
    QString detail() const;
};
