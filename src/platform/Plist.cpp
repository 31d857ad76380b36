#include "platform/Plist.h"

// Placeholder until the libplist layer lands.
namespace Plist {
std::optional<QVariant> read(const QByteArray &, QString *) { return std::nullopt; }
QByteArray write(const QVariant &, Format) { return {}; }
bool isBinary(const QByteArray &bytes) { return bytes.startsWith("bplist00"); }
bool isSafeToParse(const QByteArray &, QString *) { return false; }
} // namespace Plist
