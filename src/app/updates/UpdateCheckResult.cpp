/*
 * Creates the outcomes of an update check and words them for the user. The static functions choose
 * the kind and fill the fields that belong to it, leaving the rest at their defaults; message()
 * and detail() later pick their text from the kind and those fields. Changing a kind therefore
 * means keeping its factory and both texts in step.
 */
#include "UpdateCheckResult.h"

UpdateCheckResult UpdateCheckResult::upToDate(const QString &current, const QString &latest)
{
    UpdateCheckResult result;
    result.kind = Kind::upToDate;
    result.currentVersion = current;
    result.latestVersion = latest;
    return result;
}

// A link that fails the test below is dropped without turning the result into a failure. With a
// plain http link the update is still announced, but link stays empty and detail() gives its
// wording for that case.
UpdateCheckResult UpdateCheckResult::updateAvailable(const QString &current, const QString &latest, const QUrl &link)
{
    UpdateCheckResult result;
    result.kind = Kind::updateAvailable;
    result.currentVersion = current;
    result.latestVersion = latest;
    // Only a secure page is offered to the browser.
    if (link.isValid() && link.scheme() == QLatin1StringView("https") && !link.host().isEmpty())
        result.link = link;
    return result;
}

// The reason is set into the middle of a sentence by message(), so it should start in lower case
// and carry no full stop.
UpdateCheckResult UpdateCheckResult::failure(const QString &current, const QString &reason, Cause cause)
{
    UpdateCheckResult result;
    result.kind = Kind::failed;
    result.cause = cause;
    result.currentVersion = current;
    result.reason = reason;
    return result;
}

UpdateCheckResult UpdateCheckResult::notConfigured(const QString &current)
{
    UpdateCheckResult result;
    result.kind = Kind::notConfigured;
    result.currentVersion = current;
    return result;
}

UpdateCheckResult UpdateCheckResult::checking(const QString &current)
{
    UpdateCheckResult result;
    result.kind = Kind::checking;
    result.currentVersion = current;
    return result;
}

QString UpdateCheckResult::message() const
{
    switch (kind) {
    case Kind::upToDate:
        return QStringLiteral("You're up to date.");
    case Kind::updateAvailable:
        // Passing both values to one arg() call fills them in a single pass, so a percent sequence
        // inside the feed's version is not replaced by the second value. Versions 2.1 and 2.0 give
        // "Quorvantile 2.1 is available (you have 2.0).".
        return QStringLiteral("Quorvantile %1 is available (you have %2).").arg(latestVersion, currentVersion);
    case Kind::failed:
        return QStringLiteral("Couldn\u2019t check for updates: %1.").arg(reason);
    case Kind::notConfigured:
        return QStringLiteral("Updates for Quorvantile come from your package manager.");
    case Kind::checking:
        return QStringLiteral("Checking for updates\u2026");
    }
    // Reached just for a value outside the enum. With no default label, a compiler can warn when a
    // new kind has no case.
    return {};
}

QString UpdateCheckResult::detail() const
{
    switch (kind) {
    case Kind::upToDate:
        return QStringLiteral("Quorvantile %1 is the newest version.").arg(currentVersion);
    case Kind::updateAvailable:
        return link.isEmpty() ? QStringLiteral("Get it the way you installed Quorvantile.")
                              : QStringLiteral("Its page tells what changed and how to get it.");
    case Kind::failed:
        // The cause refines the advice for a failure and has no effect on the other kinds.
        switch (cause) {
        case Cause::refused:
            return QStringLiteral("Nothing was downloaded or changed. The server may be down, or a firewall may block "
                                  "it; check the update address.");
        case Cause::untrusted:
            return QStringLiteral("Nothing was downloaded or changed. The connection was closed because the server "
                                  "could not prove that it is the update server. Check the update address and this "
                                  "computer\u2019s date and time.");
        case Cause::other:
            // Leaves the inner switch only, and so arrives at the general advice to try again
            // later.
            break;
        }
        return QStringLiteral("Nothing was downloaded or changed. Try again later.");
    case Kind::notConfigured:
        return QStringLiteral("You have Quorvantile %1. Update it with your system\u2019s software updates.")
            .arg(currentVersion);
    case Kind::checking:
        return QStringLiteral("Asking the update server for the newest version of Quorvantile.");
    }
    return {};
}
