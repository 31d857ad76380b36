#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class PreferencesStore;

// Flags in the preferences are read leniently, as other programs and older versions may
// have written them: a Boolean as it is, a number as non-zero, text as "true"/"yes" or
// "false"/"no" (any case, blanks around ignored) or a decimal number. Anything else, and
// an absent key, reads as no flag at all, so that the caller's default applies.
//
// QVariant::toBool() will not do: it takes any text but "", "0" and "false" as true, so a
// stored "no" would read as yes.
std::optional<bool> storedBool(const QVariant &value);
std::optional<bool> storedBool(const PreferencesStore &store, const QString &key);
