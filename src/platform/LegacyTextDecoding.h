#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Text saved in one of the older, single-language encodings that nothing declares (no
// byte-order mark, no header): Latin, Central European and Turkish, Cyrillic, Greek,
// Chinese, Korean and Japanese code pages, as older editors and Windows tools write them.
namespace LegacyTextDecoding {

// The text of `bytes`, which are not UTF-8, when their encoding can be told from the bytes
// alone with confidence; none when it can't (a line too short to tell Greek from Cyrillic,
// UTF-16 without its byte-order mark, data that is no text), so that no letter the bytes
// do not hold is ever shown. Nothing is replaced: bytes that the encoding does not define
// make it none. `truncated`: the bytes are the start of a longer file, so a character cut
// at their end is dropped. The cost is bounded by the size of `bytes`.
std::optional<QString> text(QByteArrayView bytes, bool truncated);

} // namespace LegacyTextDecoding
