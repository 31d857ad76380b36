#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// An update feed in the appcast form: an RSS 2.0 channel whose items carry a version
// ("sparkle:version", as an element or on the enclosure), a version for display
// ("sparkle:shortVersionString") and a link to the release's page. Only these are read:
// nothing is ever downloaded or run from a feed.
namespace Appcast {

inline const QString sparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

struct Item
{
    QString version;
    QString shortVersion; // may be empty
    QUrl link;            // may be empty

    // The version shown to the user.
    QString displayVersion() const { return shortVersion.isEmpty() ? version : shortVersion; }
};

// The newest item of the feed (by version number). Nothing when the bytes are not
// well-formed XML, not an RSS feed, or list no item with a version; `error` then says which.
std::optional<Item> newestItem(const QByteArray &feed, QString *error = nullptr);

} // namespace Appcast
