#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Text that other programs stored as bytes: file lists, camera fields, IPTC records.
namespace TextDecoding {

// UTF-8 (a leading byte-order mark dropped); nothing when the bytes are not valid UTF-8.
std::optional<QString> utf8(QByteArrayView bytes);

// Windows-1252 by its own table, so that the result never depends on which codecs the Qt
// build carries. Nothing when a byte is one of the five the code page leaves undefined.
std::optional<QString> windows1252(QByteArrayView bytes);

// Text whose encoding nobody declared, as old tools and many cameras write it: UTF-8 when
// the bytes are valid UTF-8; else Windows-1252, whose letters are Latin-1's and whose bytes
// 0x80 to 0x9F are the quotes, dashes and euro sign that such tools meant; else Latin-1.
// Every byte gives a character, so no replacement character ever appears.
QString undeclared(QByteArrayView bytes);

// Text declared to be in a single-byte Latin encoding: Windows-1252, else Latin-1.
QString latin(QByteArrayView bytes);

} // namespace TextDecoding
