// Name lists come from files the user picks and text the user pastes: decoding, parsing
// and matching must take any bytes without crashing or looping.
#include "engine/NameList.h"

#include <QUuid>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto text = NameList::decodeText(bytes);
    if (!text)
        return 0;
    const NameList list = NameList::parse(*text);
    if (list.index.size() != list.entries.size())
        __builtin_trap();

    // Match the list against its own names and a few fixed ones, in both modes.
    QList<NameList::File> files;
    for (const auto &entry : list.entries) {
        files.append({QUuid::createUuid(), entry.oldName + QStringLiteral(" 2.jpg")});
        files.append({QUuid::createUuid(), entry.oldName});
        if (files.size() > 64)
            break;
    }
    files.append({QUuid::createUuid(), QStringLiteral("IMG_0042.JPG")});
    files.append({QUuid::createUuid(), QStringLiteral("\u0130stanbul.png")});
    for (auto mode : NameList::allMatchModes()) {
        const auto result = list.apply(files, mode);
        if (result.examples.size() > NameList::defaultExampleLimit)
            __builtin_trap();
    }
    return 0;
}
