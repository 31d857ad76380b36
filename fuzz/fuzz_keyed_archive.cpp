// Feeds arbitrary bytes to the keyed-archive reader and the format reader on top of it.
// Whatever they accept must survive being written and read again unchanged.
#include "model/RenamerDictionary.h"
#include "platform/KeyedArchive.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto elements = KeyedArchive::readArray(bytes, {QStringLiteral("MetadataToken")})) {
        QList<KeyedArchive::Element> written;
        for (const auto &element : *elements) {
            if (element.kind != KeyedArchive::Element::Kind::other)
                written.append(element);
        }
        if (KeyedArchive::readArray(KeyedArchive::writeArray(written), {QStringLiteral("MetadataToken")}) != written)
            abort();
    }
    const Format tokens = LegacyStore::unarchiveFormatTokens(bytes);
    if (LegacyStore::unarchiveFormatTokens(LegacyStore::archiveFormatTokens(tokens)) != tokens)
        abort();
    return 0;
}
