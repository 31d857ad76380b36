#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists as QVariant values, read and written through libplist.
//
// Value mapping: dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64 (QMetaType::LongLong), real <-> double, boolean <-> bool,
// data <-> QByteArray, date <-> QDateTime (UTC). A UID (keyed archives) reads as
// Plist::Uid.
//
// Property lists come from outside (imported files, stored preferences), so the readers
// check size and nesting depth before libplist sees the bytes: libplist recurses once
// per level and overflows the stack on deeply nested input.
namespace Plist {

struct Uid {
    quint64 value = 0;
    bool operator==(const Uid &) const = default;
};

// Largest input the readers accept unless told otherwise (files the user imports).
inline constexpr qsizetype maxInputSize = 16 * 1024 * 1024;
// Deepest nesting of containers the readers accept.
inline constexpr int maxDepth = 64;
// Most values (every key, string, number, date, data and container) that the readers
// build from input of the usual largest size; a larger size allowance scales it unless
// the caller gives its own bound. The tree built takes memory and time per value: without
// a bound, a file of tiny values (or a binary list whose objects share references many
// times) stands for an enormous tree.
inline constexpr quint64 maxValues = 2'000'000;

enum class Format { Xml, Binary };

// Reads an XML or binary property list. Nothing on malformed, too large (beyond `maxSize`
// bytes or `maxValueCount` values; 0 for the bound that goes with the size) or too deep
// input; `error`, when given, receives a short reason.
std::optional<QVariant> read(const QByteArray &bytes, QString *error = nullptr, qsizetype maxSize = maxInputSize,
                             quint64 maxValueCount = 0);

// Writes a property list. Values of other types are left out of containers; U+0000, which
// no property list can hold, is left out of texts and keys.
QByteArray write(const QVariant &value, Format format);
inline QByteArray writeXml(const QVariant &value) { return write(value, Format::Xml); }
inline QByteArray writeBinary(const QVariant &value) { return write(value, Format::Binary); }

// True when bytes start like a binary property list ("bplist00").
bool isBinary(const QByteArray &bytes);

// Checks that the bytes can be handed to libplist safely: not larger than maxSize, no
// more values than maxValueCount and no container nested deeper than maxDepth (for binary
// input the object table is walked with a visited set, since references can form cycles).
bool isSafeToParse(const QByteArray &bytes, QString *error = nullptr, qsizetype maxSize = maxInputSize,
                   quint64 maxValueCount = 0);

} // namespace Plist

Q_DECLARE_METATYPE(Plist::Uid)
