#include "platform/NameCollator.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

const NameCollator &NameCollator::current()
{
    static const NameCollator collator(QLocale::system().collation().name());
    return collator;
}

NameCollator::NameCollator(const QString &localeName)
{
    const QByteArray name = (localeName == QLatin1String("C") || localeName == QLatin1String("POSIX"))
                                ? QByteArray()
                                : localeName.toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    m_collator.reset(icu::Collator::createInstance(icu::Locale(name.constData()), status));
    if (U_FAILURE(status) || !m_collator) {
        // An unknown locale falls back to the root rules inside ICU; a real failure here
        // (no data at all) leaves only the root collator to try.
        status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (m_collator) {
        status = U_ZERO_ERROR;
        m_collator->setStrength(icu::Collator::SECONDARY);
        m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
}

NameCollator::~NameCollator() = default;

QByteArray NameCollator::sortKey(const QString &name) const
{
    if (!m_collator)
        return name.toUtf8();
    const icu::UnicodeString source = toIcu(name);
    QByteArray key(qsizetype(name.size()) * 2 + 16, Qt::Uninitialized);
    int32_t length = m_collator->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = m_collator->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    }
    // The key ends in a zero byte, which adds nothing to the order.
    key.resize(length > 0 ? length - 1 : 0);
    return key;
}

qsizetype NameCollator::appendSortKey(QStringView name, QByteArray &arena) const
{
    const qsizetype start = arena.size();
    if (!m_collator) {
        arena.append(name.toUtf8());
        return arena.size() - start;
    }
    const auto *text = reinterpret_cast<const UChar *>(name.utf16());
    const auto length16 = int32_t(name.size());
    qsizetype room = name.size() * 2 + 16;
    arena.resize(start + room);
    int32_t length = m_collator->getSortKey(text, length16, reinterpret_cast<uint8_t *>(arena.data() + start),
                                            int32_t(room));
    if (length > room) {
        room = length;
        arena.resize(start + room);
        length = m_collator->getSortKey(text, length16, reinterpret_cast<uint8_t *>(arena.data() + start),
                                        int32_t(room));
    }
    // The key ends in a zero byte, which adds nothing to the order.
    const qsizetype kept = length > 0 ? length - 1 : 0;
    arena.resize(start + kept);
    return kept;
}

int NameCollator::compare(const QString &a, const QString &b) const
{
    if (!m_collator)
        return QString::compare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    return int(m_collator->compare(toIcu(a), toIcu(b), status));
}
