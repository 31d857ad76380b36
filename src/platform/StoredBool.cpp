/*
 * Turns a loosely typed preference value into an optional flag by switching on the type the
 * QVariant holds; the overload that takes a store fetches the key's value and sends it through the
 * same switch.
 */
#include "platform/StoredBool.h"

#include "platform/PreferencesStore.h"

std::optional<bool> storedBool(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // No non-zero 64-bit integer rounds to 0 as a double, so one conversion serves all these
        // types.
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("no"))
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return number != 0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> storedBool(const PreferencesStore &store, const QString &key)
{
    return storedBool(store.value(key));
}
