/*
 * Builds the client's settings from the environment and the stored preferences. An endpoint text
 * is chosen first, then passes through the loopback check, which yields either a normalized URL or
 * none, with the refused text kept for display. The model name and the two time limits are read
 * whether or not the endpoint was accepted.
 */
#include "ai/ModelSettings.h"

#include "platform/PreferencesStore.h"

#include <QHostAddress>

namespace {

std::chrono::milliseconds seconds(const PreferencesStore &store, const QString &key, std::chrono::milliseconds fallback)
{
    // Read leniently, like every stored number: a number or decimal text, positive.
    bool ok = false;
    const double value = store.value(key).toString().trimmed().toDouble(&ok);
    // Written as !(value > 0) so that NaN is refused too. Above 86'400 seconds, one day, the
    // fallback is used rather than a clamped value.
    if (!ok || !(value > 0) || value > 86'400)
        return fallback;
    // Fractions survive to the millisecond: "2.5" gives 2500 ms.
    return std::chrono::milliseconds(qint64(value * 1000));
}

} // namespace

std::optional<QUrl> ModelSettings::loopbackEndpoint(const QString &text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        url.setHost(QStringLiteral("127.0.0.1"));
    } else {
        QHostAddress address;
        if (!address.setAddress(host))
            return std::nullopt;
        const bool loopback = address.protocol() == QHostAddress::IPv4Protocol
                                  ? (address.toIPv4Address() >> 24) == 127
                                  : address.protocol() == QHostAddress::IPv6Protocol &&
                                        QHostAddress(address.toIPv6Address()) == QHostAddress(QHostAddress::LocalHostIPv6);
        if (!loopback)
            return std::nullopt;
    }
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

ModelSettings ModelSettings::forEndpoint(const QString &endpointText)
{
    ModelSettings settings;
    settings.endpoint = loopbackEndpoint(endpointText);
    if (!settings.endpoint)
        settings.refusedEndpoint = endpointText;
    return settings;
}

ModelSettings ModelSettings::fromPreferences(const PreferencesStore &store, const QProcessEnvironment &environment)
{
    QString endpoint = environment.value(endpointVariable).trimmed();
    if (endpoint.isEmpty())
        endpoint = store.value(endpointKey).toString().trimmed();
    if (endpoint.isEmpty())
        endpoint = defaultEndpoint;
    // A refused address stays refused: there is no falling back from a bad environment value to
    // the preference or the default.
    ModelSettings settings = forEndpoint(endpoint);
    settings.model = store.value(modelKey).toString().trimmed();
    settings.namingTimeout = seconds(store, namingTimeoutKey, settings.namingTimeout);
    settings.renamerTimeout = seconds(store, renamerTimeoutKey, settings.renamerTimeout);
    return settings;
}
