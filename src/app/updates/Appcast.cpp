/*
 * Finds the newest release in an update feed with one forward pass of a streaming XML reader.
 * newestItem() walks rss, channel and item, lets readItem() consume an item, and keeps the highest
 * version so far. The functions share the reader's position, so each element entered has to be
 * read or skipped to its end before the next is asked for. A result is returned only after the
 * whole document has parsed without error.
 */
#include "Appcast.h"

#include "VersionNumber.h"

#include <QXmlStreamReader>

namespace Appcast {

namespace {

// Compares the namespace address rather than the prefix, so a feed may bind it to another prefix.
bool isSparkle(const QXmlStreamReader &reader, QLatin1StringView name)
{
    return reader.namespaceUri() == sparkleNamespace && reader.name() == name;
}

QString attribute(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    return attributes.value(sparkleNamespace, name).toString().trimmed();
}

// Reads one <item>; the reader stands on its start element.
Item readItem(QXmlStreamReader &reader)
{
    Item item;
    QString enclosureVersion;
    QString enclosureShortVersion;
    // Stops at the item's own end tag, which leaves the reader ready for the next sibling.
    // Unexpected child elements inside a version or link raise a reader error, and newestItem()
    // then rejects the whole feed.
    while (reader.readNextStartElement()) {
        if (isSparkle(reader, QLatin1StringView("version"))) {
            item.version = reader.readElementText().trimmed();
        } else if (isSparkle(reader, QLatin1StringView("shortVersionString"))) {
            item.shortVersion = reader.readElementText().trimmed();
        } else if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1StringView("link")) {
            // The empty namespace keeps a link element of another vocabulary, such as Atom, from
            // being taken for the release's page.
            item.link = QUrl(reader.readElementText().trimmed(), QUrl::StrictMode);
        } else if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1StringView("enclosure")) {
            // The attributes are read before the skip, which moves the reader off this element.
            enclosureVersion = attribute(reader.attributes(), QLatin1StringView("version"));
            enclosureShortVersion = attribute(reader.attributes(), QLatin1StringView("shortVersionString"));
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    // Child elements win over the enclosure's attributes, wherever the two stand in the item.
    if (item.version.isEmpty())
        item.version = enclosureVersion;
    if (item.shortVersion.isEmpty())
        item.shortVersion = enclosureShortVersion;
    return item;
}

} // namespace

std::optional<Item> newestItem(const QByteArray &feed, QString *error)
{
    auto fail = [error](const QString &reason) -> std::optional<Item> {
        if (error)
            *error = reason;
        return std::nullopt;
    };

    QXmlStreamReader reader(feed);
    std::optional<Item> newest;
    bool sawChannel = false;
    if (!reader.readNextStartElement() || reader.name() != QLatin1StringView("rss"))
        return fail(reader.hasError() ? QStringLiteral("it is not valid XML") : QStringLiteral("it is not an RSS feed"));
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1StringView("channel")) {
            reader.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1StringView("item")) {
                reader.skipCurrentElement();
                continue;
            }
            const Item item = readItem(reader);
            if (item.version.isEmpty())
                continue;
            // On a tie the earlier item stays. Versions 1.1, 1.3 and 1.2 in that order set newest
            // to 1.1, then 1.3, and leave it there.
            if (!newest || VersionNumber::compare(item.version, newest->version) > 0)
                newest = item;
        }
    }
    // Read to the end: an error after the last item still makes the feed unreadable.
    while (!reader.atEnd())
        reader.readNext();
    // Tested before the other outcomes, so a feed cut off after a good item fails instead of
    // yielding that item.
    if (reader.hasError())
        return fail(QStringLiteral("it is not valid XML"));
    if (!sawChannel)
        return fail(QStringLiteral("it is not an RSS feed"));
    if (!newest)
        return fail(QStringLiteral("it lists no version"));
    return newest;
}

} // namespace Appcast
