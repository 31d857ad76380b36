/*
 * Checks raw property-list bytes and converts between libplist's node tree and QVariant values. On
 * reading, size, value count and nesting are checked first; then libplist builds a tree, which is
 * copied into a QVariant and freed. Binary input is checked by walking its object table from the
 * top object, XML input by scanning its tags without building anything. Writing goes the other
 * way: a recursive conversion builds a node tree and libplist serialises it. Refusals on the
 * reading side are told through an optional error string, and no state is kept between calls.
 */
#include "platform/Plist.h"

#include <plist/plist.h>

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Plist {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const qint64 referenceEpochSeconds = 978307200;
// For the same reason the text and data of the expanded tree are counted: one large string
// referred to a thousand times would become a thousand copies.
const quint64 maxExpandedBytes = quint64(4) * quint64(maxInputSize);

// plist_t is a plain void pointer, so the smart pointer needs this deleter. Freeing the root frees
// the whole tree, so just the root may be held this way.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

void setError(QString *error, const QString &text)
{
    // Callers that do not want a reason pass null, so the checks can report without testing the
    // pointer themselves.
    if (error)
        *error = text;
}

// --- Safety checks before libplist parses anything --------------------------------------

quint64 readBigEndian(const uchar *p, int size)
{
    // Each byte shifts the earlier ones up by eight bits: 0x01 0x02 gives 1 * 256 + 2 = 258. A
    // size above 8 would push the leading bytes out of the result, which is why callers bound the
    // size first.
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Walks the object graph depth first and works out how large the tree would become once shared
// objects are copied out, without building it. The bytes are borrowed, so they must outlive the
// checker.
class BinaryChecker
{
public:
    // The scale is a whole-number division with a floor of 1: an allowance of 40 MiB against the
    // usual 16 MiB gives 2, and one of 1 MiB still gives 1.
    BinaryChecker(const QByteArray &bytes, qsizetype maxSize, quint64 maxNodes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size())),
          m_scale(std::max<quint64>(1, quint64(maxSize) / quint64(maxInputSize))), m_maxNodes(maxNodes)
    {
    }

    bool check(QString *error)
    {
        // An 8-byte header and a 32-byte trailer are the least a binary list can have. Without
        // this test the trailer pointer below could lie before the buffer.
        if (m_size < 8 + 32) {
            setError(error, QStringLiteral("The binary property list is truncated."));
            return false;
        }
        const uchar *trailer = m_data + m_size - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        const quint64 top = readBigEndian(trailer + 16, 8);
        m_offsetTable = readBigEndian(trailer + 24, 8);
        // The order matters: the table offset is known to lie before the trailer by the time it is
        // subtracted. Dividing the room by the entry width, rather than multiplying the count by
        // it, keeps a huge object count from wrapping round and passing.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_objectCount == 0
            || top >= m_objectCount || m_offsetTable < 8 || m_offsetTable >= m_size - 32
            || m_objectCount > (m_size - 32 - m_offsetTable) / m_offsetSize) {
            setError(error, QStringLiteral("The binary property list is malformed."));
            return false;
        }
        // Allocated after the count has been checked against the file: an object needs at least
        // one byte in the offset table, so these vectors cannot hold more entries than the input
        // has bytes.
        m_state.assign(m_objectCount, 0);
        m_expanded.assign(m_objectCount, 0);
        m_height.assign(m_objectCount, 0);
        m_bytes.assign(m_objectCount, 0);
        quint64 expanded = 0;
        quint64 bytes = 0;
        int height = 0;
        // The top object counts as level 1, so a chain of exactly maxDepth objects passes.
        if (!visit(top, 1, expanded, bytes, height, error))
            return false;
        return true;
    }

private:
    // Validates one object and its children; `expanded` and `bytes` receive the number of
    // nodes and the bytes of text and data of the tree libplist would build from it.
    bool visit(quint64 index, int depth, quint64 &expanded, quint64 &bytes, int &height, QString *error)
    {
        // Tested before anything else, since it also bounds the recursion of this method itself.
        if (depth > maxDepth) {
            setError(error, QStringLiteral("The property list is nested too deeply."));
            return false;
        }
        // A finished object is not walked again; its stored totals are added once more for the new
        // reference. Depth still has to be tested here, because the object may now hang lower: one
        // of height 3 reaches level 64 when met at depth 62, but level 65 at depth 63.
        if (m_state[index] == 2) {
            if (depth + m_height[index] - 1 > maxDepth) {
                setError(error, QStringLiteral("The property list is nested too deeply."));
                return false;
            }
            expanded = m_expanded[index];
            bytes = m_bytes[index];
            height = m_height[index];
            return true;
        }
        // State 1 means the object is still being walked further up the call chain, so this
        // reference closes a cycle. An object merely shared by two parents has state 2 by the
        // second visit.
        if (m_state[index] == 1) {
            setError(error, QStringLiteral("The property list refers to itself."));
            return false;
        }
        m_state[index] = 1;
        const quint64 offset = readBigEndian(m_data + m_offsetTable + index * m_offsetSize, m_offsetSize);
        // Objects lie between the 8-byte header and the offset table. This also makes the marker
        // read below stay inside the buffer.
        if (offset < 8 || offset >= m_offsetTable) {
            setError(error, QStringLiteral("The binary property list is malformed."));
            return false;
        }
        // The high half of the marker is the kind, the low half a short count: 0x53 is an ASCII
        // string of 3 characters, 0xD2 a dictionary of 2 pairs.
        const uchar marker = m_data[offset];
        const int kind = marker >> 4;
        quint64 total = 1;
        quint64 totalBytes = 0;
        int tallest = 0;
        // Data, ASCII strings and UTF-16 strings: the kinds whose contents are added to the byte
        // total.
        if (kind == 0x4 || kind == 0x5 || kind == 0x6) {
            quint64 count = 0;
            quint64 start = 0;
            if (!lengthOf(offset, marker, count, start, error))
                return false;
            // UTF-16 strings give their length in 2-byte units, so a count of 5 takes 10 bytes.
            const quint64 unit = kind == 0x6 ? 2 : 1;
            // The first test keeps the subtraction from wrapping, and the division avoids an
            // overflow in count * unit.
            if (start > m_offsetTable || count > (m_offsetTable - start) / unit)
                return malformed(error);
            // Data may hold zero bytes, so just the two string kinds are searched for NUL. The
            // range has been checked above, which the search relies on.
            if (kind != 0x4 && !stringIsSafe(start, count, unit, error))
                return false;
            totalBytes = count * unit;
        }
        // Arrays, sets and dictionaries: their contents are references to other objects.
        if (kind == 0xA || kind == 0xC || kind == 0xD) {
            quint64 count = marker & 0x0F;
            quint64 refsStart = offset + 1;
            // A low half of 15 means that the real count follows as an integer object. Its own low
            // half is a power of two: 0x11 announces 2 bytes, 0x13 announces 8.
            if (count == 0x0F) {
                if (refsStart >= m_offsetTable || (m_data[refsStart] >> 4) != 0x1) {
                    setError(error, QStringLiteral("The binary property list is malformed."));
                    return false;
                }
                const int intSize = 1 << (m_data[refsStart] & 0x0F);
                if (intSize > 8 || refsStart + 1 + intSize > m_offsetTable) {
                    setError(error, QStringLiteral("The binary property list is malformed."));
                    return false;
                }
                count = readBigEndian(m_data + refsStart + 1, intSize);
                refsStart += 1 + intSize;
            }
            const quint64 room = refsStart < m_offsetTable ? (m_offsetTable - refsStart) / quint64(m_refSize) : 0;
            // A dictionary stores its key references followed by as many value references, and
            // both are walked alike, so keys count as nodes too.
            const quint64 refs = kind == 0xD ? count * 2 : count;
            // Both tests are needed: a count of 2^63 doubles to 0 in 64 bits, so refs alone would
            // look small enough.
            if (count > room || refs > room) {
                setError(error, QStringLiteral("The binary property list is malformed."));
                return false;
            }
            for (quint64 i = 0; i < refs; ++i) {
                const quint64 child = readBigEndian(m_data + refsStart + i * m_refSize, m_refSize);
                // Keeps the index within the state vectors and the offset table, which visit()
                // uses without testing it again.
                if (child >= m_objectCount) {
                    setError(error, QStringLiteral("The binary property list is malformed."));
                    return false;
                }
                quint64 childExpanded = 0;
                quint64 childBytes = 0;
                int childHeight = 0;
                if (!visit(child, depth + 1, childExpanded, childBytes, childHeight, error))
                    return false;
                tallest = std::max(tallest, childHeight);
                total += childExpanded;
                totalBytes += childBytes;
                // Tested after each child, so the sum stops near the limit instead of growing
                // until it wraps. Sharing makes it grow fast: an array holding one leaf twice
                // counts 3, an array holding that array twice 7, and after 20 such levels
                // 2,097,151, above the default limit of 2,000,000.
                if (total > m_maxNodes) {
                    setError(error, QStringLiteral("The property list holds too many values."));
                    return false;
                }
                // At scale 1 the limit is 64 MiB, so a 1 MiB string referred to 65 times is
                // refused although the file stores it once.
                if (totalBytes > maxExpandedBytes * m_scale) {
                    setError(error, QStringLiteral("The property list is too large."));
                    return false;
                }
            }
        }
        // Marked finished after the children have been walked; marking it earlier would let a
        // child's reference back to it pass as an ordinary shared object.
        m_state[index] = 2;
        m_expanded[index] = total;
        m_height[index] = tallest + 1;
        m_bytes[index] = totalBytes;
        expanded = total;
        bytes = totalBytes;
        height = tallest + 1;
        return true;
    }

    // The element count of a data or string object and where its contents start.
    bool lengthOf(quint64 offset, uchar marker, quint64 &count, quint64 &start, QString *error) const
    {
        count = marker & 0x0F;
        start = offset + 1;
        // The same long form of the count as for containers. The end of the integer may touch the
        // offset table but not pass it.
        if (count == 0x0F) {
            if (start >= m_offsetTable || (m_data[start] >> 4) != 0x1)
                return malformed(error);
            const int intSize = 1 << (m_data[start] & 0x0F);
            if (intSize > 8 || start + 1 + intSize > m_offsetTable)
                return malformed(error);
            count = readBigEndian(m_data + start + 1, intSize);
            start += 1 + intSize;
        }
        return true;
    }

    // libplist asserts on a dictionary key that holds a NUL, so no string (ASCII 0x5n or
    // UTF-16 0x6n) may hold one.
    bool stringIsSafe(quint64 start, quint64 count, quint64 unit, QString *error) const
    {
        for (quint64 i = 0; i < count; ++i) {
            const uchar *p = m_data + start + i * unit;
            // A UTF-16 unit is NUL when both bytes are zero; the letter A is stored as 00 41 and
            // must pass.
            if (p[0] == 0 && (unit == 1 || p[1] == 0)) {
                setError(error, QStringLiteral("The property list holds a NUL character."));
                return false;
            }
        }
        return true;
    }

    // Returns false so that a caller can report and refuse in one statement.
    static bool malformed(QString *error)
    {
        setError(error, QStringLiteral("The binary property list is malformed."));
        return false;
    }

    const uchar *m_data;
    quint64 m_size;
    quint64 m_scale; // the allowed size as a multiple of the usual one
    quint64 m_maxNodes;
    // Widths in bytes of an offset-table entry and of an object reference; check() limits both to
    // 1 to 8 before they are used.
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_offsetTable = 0;
    // Per object: 0 not seen, 1 being walked, 2 finished. The three vectors below hold meaningful
    // values once the state is 2.
    std::vector<uchar> m_state;
    std::vector<quint64> m_expanded;
    // Levels from the object down to its deepest descendant, itself included; a leaf has height 1.
    std::vector<int> m_height;
    std::vector<quint64> m_bytes;
};

// XML nesting, counted over the container tags. Comments, CDATA sections, processing
// instructions and declarations are skipped as libplist skips them, so tag-like text in them
// cannot raise or lower the count; a count below zero is malformed.
bool xmlDepthIsSafe(const QByteArray &bytes, QString *error, quint64 maxNodes)
{
    int depth = 0;
    quint64 nodes = 0;
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // Returns the position just after the terminator, or null when it does not occur. The
    // remaining length is compared before memcmp, so a partial terminator at the end of the input
    // is not read past.
    auto skipPast = [&](const char *from, const char *terminator) -> const char * {
        const size_t n = strlen(terminator);
        for (const char *q = from; size_t(end - q) >= n; ++q) {
            q = static_cast<const char *>(memchr(q, terminator[0], size_t(end - q)));
            if (!q || size_t(end - q) < n)
                return nullptr;
            if (memcmp(q, terminator, n) == 0)
                return q + n;
        }
        return nullptr;
    };
    while ((p = static_cast<const char *>(memchr(p, '<', size_t(end - p))))) {
        ++p;
        auto startsWith = [&](const char *at, const char *word) {
            const size_t n = strlen(word);
            return size_t(end - at) >= n && memcmp(at, word, n) == 0;
        };
        const char *after = nullptr;
        // The longer openings must be tried before the bare "!". Otherwise a comment such as <!--
        // a > b <dict> --> would end at its first ">" and the <dict> inside it would be counted.
        if (startsWith(p, "!--"))
            after = skipPast(p + 3, "-->");
        else if (startsWith(p, "![CDATA["))
            after = skipPast(p + 8, "]]>");
        else if (startsWith(p, "?"))
            after = skipPast(p + 1, "?>");
        else if (startsWith(p, "!"))
            after = skipPast(p + 1, ">");
        if (after || startsWith(p, "!") || startsWith(p, "?")) {
            if (!after)
                break; // unterminated: libplist refuses the document
            p = after;
            continue;
        }
        const bool closing = p < end && *p == '/';
        const char *name = closing ? p + 1 : p;
        // Every element but the root is one node of the tree to build.
        if (!closing && !startsWith(name, "plist") && ++nodes > maxNodes) {
            setError(error, QStringLiteral("The property list holds too many values."));
            return false;
        }
        // Names are compared as prefixes, so <dict>, <dict/> and a tag with attributes all match.
        // Other elements do not change the depth.
        if (!startsWith(name, "dict") && !startsWith(name, "array"))
            continue;
        const char *close = static_cast<const char *>(memchr(name, '>', size_t(end - name)));
        // <dict/> opens and ends at once: it has been counted as a node but leaves the depth
        // alone, as no closing tag will follow to lower it.
        const bool selfClosing = close && close > name && close[-1] == '/';
        if (closing) {
            if (--depth < 0) {
                setError(error, QStringLiteral("The property list is malformed."));
                return false;
            }
        } else if (!selfClosing) {
            if (++depth > maxDepth) {
                setError(error, QStringLiteral("The property list is nested too deeply."));
                return false;
            }
        }
    }
    // Containers left open, or closed by a tag of the other kind, are not refused here; this scan
    // bounds the depth and the node count and leaves the grammar to the parser.
    return true;
}

// --- Conversion ---------------------------------------------------------------------------

// `depth` guards the recursion on its own, whatever the checks before parsing let through.
QVariant toVariant(plist_t node, int depth = 0)
{
    // The root has depth 0, so a number inside 64 nested XML containers sits at depth 64 and is
    // still converted.
    if (depth > maxDepth)
        return QVariant();
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return QVariant(v != 0);
    }
    case PLIST_UINT: {
        // libplist has no signed integer type: a stored -4 comes back as 2^64 - 4.
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QVariant(qint64(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return QVariant(v);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        // libplist hands out an allocated copy, which is freed here once QString has taken the
        // text. Keys and strings need different getters; a null result becomes an empty text, and
        // free() accepts null.
        char *s = nullptr;
        if (plist_get_node_type(node) == PLIST_STRING)
            plist_get_string_val(node, &s);
        else
            plist_get_key_val(node, &s);
        const QString text = s ? QString::fromUtf8(s) : QString();
        free(s);
        return QVariant(text);
    }
    case PLIST_DATA: {
        char *data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        // This constructor copies the bytes, so the buffer from libplist can be freed straight
        // after.
        QByteArray bytes(data, qsizetype(length));
        free(data);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Widened to 64 bits before multiplying, as milliseconds since 1970 do not fit in 32. With
        // sec = -1 and usec = 500000 this gives 978307199500, half a second before the reference
        // date.
        const qint64 ms = (referenceEpochSeconds + qint64(sec)) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        // Kept as a type of its own, so that writing it back yields a UID and not an ordinary
        // integer.
        return QVariant::fromValue(Uid{v});
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        // The end of the dictionary shows as a null value. The key is a copy to be freed on each
        // pass, while the value still belongs to the tree and must not be freed. Should a key
        // occur twice, the later value replaces the earlier one.
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return QVariant();
    }
}

// Text as libplist takes it, a C string: a U+0000 would end it there and drop the rest, and
// no property list can hold one, so it is left out (the model removes it where text comes
// in; this keeps anything that slipped past from losing the rest of its text).
QByteArray withoutNul(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.removeIf([](char c) { return c == '\0'; });
    return bytes;
}

// Returns a new node owned by the caller, or null for a type without a counterpart. Adding a node
// to an array or dictionary passes it to that container.
plist_t fromVariant(const QVariant &value)
{
    // The id of a registered type is not a compile-time constant, so it cannot be a case label and
    // is tested before the switch.
    if (value.metaType() == QMetaType::fromType<Uid>())
        return plist_new_uid(value.value<Uid>().value);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Stored as the two's-complement bit pattern, which libplist writes as a signed
        // 64-bit integer and which reads back as the same qint64.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(withoutNul(value.toString()).constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - referenceEpochSeconds * 1000;
        qint64 sec = ms / 1000;
        qint64 msRest = ms % 1000;
        // Division truncates towards zero, but the fraction stored must not be negative. Half a
        // second before the reference date, ms = -500 gives sec 0 and rest -500, which becomes sec
        // -1 and rest 500; toVariant() adds the two up to the same moment.
        if (msRest < 0) {
            msRest += 1000;
            --sec;
        }
        return plist_new_date(int32_t(sec), int32_t(msRest * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList()) {
            // An item that cannot be stored is skipped without a placeholder, so the items after
            // it move up by one.
            if (plist_t child = fromVariant(item))
                plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        // A hash is turned into a map here as well, so keys are added in sorted order whichever
        // type came in.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (plist_t child = fromVariant(it.value()))
                plist_dict_set_item(dict, withoutNul(it.key()).constData(), child);
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

bool isBinary(const QByteArray &bytes)
{
    return bytes.startsWith("bplist00");
}

bool isSafeToParse(const QByteArray &bytes, QString *error, qsizetype maxSize, quint64 maxValueCount)
{
    // A bound given by the caller is taken as it is. Otherwise it grows with the size allowance:
    // 48 MiB is three times the usual 16 MiB and allows 6,000,000 values.
    const quint64 maxNodes = maxValueCount > 0
                                 ? maxValueCount
                                 : maxValues * std::max<quint64>(1, quint64(maxSize) / quint64(maxInputSize));
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("The property list is empty."));
        return false;
    }
    // Comes before the scans below, so their cost is bounded by maxSize.
    if (bytes.size() > maxSize) {
        setError(error, QStringLiteral("The property list is too large."));
        return false;
    }
    // Decided before the search for zero bytes, because a binary list normally contains them.
    if (isBinary(bytes))
        return BinaryChecker(bytes, maxSize, maxNodes).check(error);
    // libplist asserts on a dictionary key that holds a NUL; no XML text holds one.
    if (bytes.contains('\0')) {
        setError(error, QStringLiteral("The property list holds a NUL character."));
        return false;
    }
    return xmlDepthIsSafe(bytes, error, maxNodes);
}

std::optional<QVariant> read(const QByteArray &bytes, QString *error, qsizetype maxSize, quint64 maxValueCount)
{
    if (!isSafeToParse(bytes, error, maxSize, maxValueCount))
        return std::nullopt;
    plist_t root = nullptr;
    // The same test that chose the check chooses the parser, so the bytes are parsed in the form
    // they were checked in.
    if (isBinary(bytes))
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    // The parsers' return codes are not looked at; a root still null is the sign of failure.
    if (!root) {
        setError(error, QStringLiteral("The file is not a property list."));
        return std::nullopt;
    }
    // Frees the tree on return. The conversion copies texts and data, so the result does not point
    // into it.
    PlistPtr holder(root);
    return toVariant(root);
}

QByteArray write(const QVariant &value, Format format)
{
    plist_t root = fromVariant(value);
    // A top-level value that has no property-list form gives an empty array, which callers can
    // test for.
    if (!root)
        return {};
    PlistPtr holder(root);
    char *out = nullptr;
    uint32_t length = 0;
    if (format == Format::Xml) {
        plist_to_xml(root, &out, &length);
        // The output is copied before libplist's buffer is released with the library's own
        // function. If libplist leaves the pointer null, the result is an empty array.
        QByteArray bytes(out, qsizetype(length));
        plist_to_xml_free(out);
        return bytes;
    }
    plist_to_bin(root, &out, &length);
    QByteArray bytes(out, qsizetype(length));
    plist_to_bin_free(out);
    return bytes;
}

} // namespace Plist
