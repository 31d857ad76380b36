#pragma once

#include <QString>

// What the last probe of the model server found.
enum class ModelAvailability {
    // The server answers and its model is loaded.
    available,
    // No usable endpoint: the configured address is not a loopback address.
    notConfigured,
    // Nothing answers there (or not yet known: before the first probe has answered).
    unreachable,
    // The server answers but is still loading its model, or has none.
    modelNotReady,
};

inline QString availabilityName(ModelAvailability availability)
{
    switch (availability) {
    case ModelAvailability::available: return QStringLiteral("available");
    case ModelAvailability::notConfigured: return QStringLiteral("notConfigured");
    case ModelAvailability::unreachable: return QStringLiteral("unreachable");
    case ModelAvailability::modelNotReady: return QStringLiteral("modelNotReady");
    }
    return {};
}
