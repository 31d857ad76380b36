#pragma once

#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "model/RenameSequence.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The property-list dictionaries in which renamers and their actions are stored, in the
// preferences and in renamers files alike. The readers never fail: a missing or
// unreadable value gives the field's default, numbers may come as decimal text, the
// sequence fields are clamped, and an unknown kind reads as a custom format.
namespace LegacyStore {

QVariantMap renamerDictionary(const RenameSequence &renamer);
// `dropped`, when given, is set when a stored value could not be read and was replaced by
// a default (a value of the wrong type at any level, an unreadable format), so that the
// caller can keep the original before writing over it. It is never cleared.
RenameSequence renamerFromDictionary(const QVariantMap &dictionary, bool *dropped = nullptr);

// The action's id is never written; reading makes a fresh one.
QVariantMap actionDictionary(const RenameAction &action);
RenameAction actionFromDictionary(const QVariantMap &dictionary, bool *dropped = nullptr);

// A format as a binary keyed archive: an array of strings (literals) and MetadataToken
// objects (fields).
QByteArray archiveFormatTokens(const Format &tokens);
// Any failure gives the empty format.
Format unarchiveFormatTokens(const std::optional<QByteArray> &data);

// A stored list, used only when every element has the expected type (a dictionary, a
// string); nothing otherwise.
std::optional<QVariantList> listOf(const QVariant &value, int elementType);
std::optional<QVariantList> dictionaryList(const QVariant &value);

// A stored integer: a number (a real cut toward zero and saturated at the 64-bit range,
// a boolean 0 or 1), or text of ASCII digits with an optional sign and nothing else.
// Nothing for NaN, other text, values too large as text, an invalid value or other types.
std::optional<qint64> plistInt(const QVariant &value);
// A stored flag: true only for a number that is not zero.
bool plistBool(const QVariant &value);

} // namespace LegacyStore
