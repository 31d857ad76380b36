// Previewed files hand any bytes to the reading of older encodings: it must take them
// without crashing or looping, and substitute nothing.
#include "platform/LegacyTextDecoding.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Whole, and as the start of a longer file.
    for (const bool truncated : {false, true}) {
        const auto text = LegacyTextDecoding::text(bytes, truncated);
        if (!text)
            continue;
        // At most a character a byte, none of them a replacement or a lone surrogate.
        if (text->size() > bytes.size() || text->contains(QChar::ReplacementCharacter) || !text->isValidUtf16())
            __builtin_trap();
    }
    return 0;
}
