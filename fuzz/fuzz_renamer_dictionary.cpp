// Feeds arbitrary bytes through the property-list reader to the renamer and action
// dictionary readers. A renamer once read must come back unchanged when written and read
// again.
#include "model/RenamerDictionary.h"
#include "platform/Plist.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return;
    const RenameSequence renamer = LegacyStore::renamerFromDictionary(value.toMap());
    if (!(LegacyStore::renamerFromDictionary(LegacyStore::renamerDictionary(renamer)) == renamer))
        abort();
    const RenameAction action = LegacyStore::actionFromDictionary(value.toMap());
    if (!(LegacyStore::actionFromDictionary(LegacyStore::actionDictionary(action)) == action))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = Plist::read(bytes);
    if (!value)
        return 0;
    if (value->typeId() == QMetaType::QVariantList) {
        for (const QVariant &element : value->toList())
            check(element);
    } else {
        check(*value);
    }
    return 0;
}
