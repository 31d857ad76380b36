/*
 * Converts a flat list of strings and simple objects to and from the NSKeyedArchiver layout, where
 * objects sit in one "$objects" array and refer to each other by index. writeArray() lets Writer
 * hand out the indexes while it builds the tree, then serialises it as a binary property list.
 * readArray() parses binary or XML, has Reader::validate() check what the root reaches, and then
 * decodes it with rootElements(). libplist nodes belong to the tree they are attached to, so
 * freeing the root frees them all; Reader merely borrows them.
 */
#include "platform/KeyedArchive.h"

#include "platform/Plist.h"

#include <QHash>
#include <QSet>

#include <plist/plist.h>

#include <memory>

namespace KeyedArchive {

namespace {

constexpr quint64 archiverVersion = 100000;
const char *const nullMarker = "$null";

// Freeing a node frees its children too, so a PlistPtr holds just the root; a child must not get
// one of its own.
struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// ---------------------------------------------------------------------------- writing

class Writer
{
public:
    // Slot 0 is taken by the marker before anything else, which makes reference 0 mean nil and
    // gives the first appended object number 1.
    Writer() : m_objects(plist_new_array()) { plist_array_append_item(m_objects, plist_new_string(nullMarker)); }

    // Appends an object node and returns its reference.
    quint64 append(plist_t node)
    {
        // The array takes over the node without copying it, so a caller can append an empty
        // dictionary, learn its index and fill it afterwards.
        plist_array_append_item(m_objects, node);
        return plist_array_get_size(m_objects) - 1;
    }

    quint64 string(const QString &text)
    {
        // Equal texts share one object: a list of "a" and "a" produces slots 0 marker, 1 array, 2
        // "a", 3 NSArray class, and both references are 2.
        if (const auto it = m_strings.constFind(text); it != m_strings.cend())
            return *it;
        const quint64 uid = append(plist_new_string(text.toUtf8().constData()));
        m_strings.insert(text, uid);
        return uid;
    }

    // The class record of `name`, written once per archive.
    quint64 classRecord(const QString &name)
    {
        if (const auto it = m_classes.constFind(name); it != m_classes.cend())
            return *it;
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "$classname", plist_new_string(name.toUtf8().constData()));
        plist_t chain = plist_new_array();
        plist_array_append_item(chain, plist_new_string(name.toUtf8().constData()));
        plist_array_append_item(chain, plist_new_string("NSObject"));
        plist_dict_set_item(record, "$classes", chain);
        const quint64 uid = append(record);
        m_classes.insert(name, uid);
        return uid;
    }

    // Writer has no destructor: the array is freed through the root it gets attached to, so this
    // has to be called once per Writer.
    plist_t takeObjects() { return m_objects; }

private:
    plist_t m_objects;
    QHash<QString, quint64> m_strings;
    QHash<QString, quint64> m_classes;
};

// ---------------------------------------------------------------------------- reading

// A reference: a UID node, or in XML written by other tools the dictionary {CF$UID: n}.
std::optional<quint64> uidOf(plist_t node)
{
    // A missing dictionary key arrives here as null, so callers can pass on a lookup's result
    // without checking it.
    if (!node)
        return std::nullopt;
    if (plist_get_node_type(node) == PLIST_UID) {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return value;
    }
    // The size has to be 1 so that a larger dictionary that happens to have this key is not read
    // as a reference.
    if (plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == 1) {
        plist_t inner = plist_dict_get_item(node, "CF$UID");
        if (inner && plist_get_node_type(inner) == PLIST_UINT) {
            uint64_t value = 0;
            plist_get_uint_val(inner, &value);
            return value;
        }
    }
    return std::nullopt;
}

std::optional<QString> stringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    // The pointer refers to memory of the node and is not freed here; the QString made from it is
    // a copy.
    const char *bytes = plist_get_string_ptr(node, &length);
    if (!bytes)
        return QString();
    // libplist writes strings up to their first NUL; reading them the same way keeps
    // what is read writable unchanged.
    return QString::fromUtf8(bytes, qsizetype(qstrnlen(bytes, uint(qMin<uint64_t>(length, UINT_MAX)))));
}

// A refused class makes validate() turn down the whole archive, while an array is accepted
// anywhere but decoded only at the root.
enum class ClassKind { array, string, object, refused };

class Reader
{
public:
    Reader(plist_t objects, const QStringList &objectClasses)
        : m_objects(objects), m_count(plist_array_get_size(objects)), m_objectClasses(objectClasses)
    {
    }

    // The object a reference names; nothing when out of range. Reference 0 is nil.
    std::optional<plist_t> resolve(quint64 uid) const
    {
        // The check comes before the cast to 32 bits: 4294967297 would otherwise wrap to 1 and
        // name a wrong object.
        if (uid >= m_count)
            return std::nullopt;
        return plist_array_get_item(m_objects, uint32_t(uid));
    }

    // The class of an object dictionary, by its class record.
    std::optional<QString> className(plist_t object) const
    {
        // The object must be a dictionary; callers test that first.
        const auto uid = uidOf(plist_dict_get_item(object, "$class"));
        if (!uid || *uid == 0)
            return std::nullopt;
        const auto record = resolve(*uid);
        if (!record || plist_get_node_type(*record) != PLIST_DICT)
            return std::nullopt;
        return stringOf(plist_dict_get_item(*record, "$classname"));
    }

    ClassKind classify(const QString &name) const
    {
        if (name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray"))
            return ClassKind::array;
        if (name == QLatin1String("NSString") || name == QLatin1String("NSMutableString"))
            return ClassKind::string;
        // The built-in names are matched first, so listing "NSString" among the object classes
        // does not change how it is treated.
        if (m_objectClasses.contains(name))
            return ClassKind::object;
        return ClassKind::refused;
    }

    // Checks every object reachable from `root`: each reference in range, each object a
    // string or a dictionary of an allowed class. Every object is visited once, so cycles
    // end; the walk keeps its own stack rather than recursing.
    bool validate(quint64 root) const
    {
        QSet<quint64> visited;
        QList<quint64> pending{root};
        while (!pending.isEmpty()) {
            const quint64 uid = pending.takeLast();
            // Nil needs no check, so a root of 0 passes here; rootElements() is what turns it
            // down.
            if (uid == 0 || visited.contains(uid))
                continue;
            visited.insert(uid);
            const auto object = resolve(uid);
            if (!object)
                return false;
            const plist_type type = plist_get_node_type(*object);
            if (type == PLIST_STRING)
                continue;
            // Numbers, data and dates would decode as classes a format never holds.
            if (type != PLIST_DICT)
                return false;
            const auto name = className(*object);
            if (!name || classify(*name) == ClassKind::refused)
                return false;
            collectReferences(*object, pending);
        }
        return true;
    }

    std::optional<QList<Element>> rootElements(quint64 root) const
    {
        const auto object = resolve(root);
        if (root == 0 || !object || plist_get_node_type(*object) != PLIST_DICT)
            return std::nullopt;
        const auto name = className(*object);
        if (!name || classify(*name) != ClassKind::array)
            return std::nullopt;
        plist_t items = plist_dict_get_item(*object, "NS.objects");
        if (!items || plist_get_node_type(items) != PLIST_ARRAY)
            return std::nullopt;
        QList<Element> elements;
        const uint32_t count = plist_array_get_size(items);
        elements.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            elements.append(element(plist_array_get_item(items, i)));
        return elements;
    }

private:
    // Adds the references held by an object's values (not its class) to `pending`.
    static void collectReferences(plist_t object, QList<quint64> &pending)
    {
        plist_t classReference = plist_dict_get_item(object, "$class");
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(object, &iter);
        for (;;) {
            // Keys are not asked for: libplist asserts on a key that holds a NUL.
            plist_t value = nullptr;
            plist_dict_next_item(object, iter, nullptr, &value);
            if (!value)
                break;
            // Compared by node, not by number. A class record has "$classname" but no "$class", so
            // following this reference would make validate() refuse it.
            if (value == classReference)
                continue;
            if (const auto uid = uidOf(value)) {
                pending.append(*uid);
            } else if (plist_get_node_type(value) == PLIST_ARRAY) {
                const uint32_t count = plist_array_get_size(value);
                for (uint32_t i = 0; i < count; ++i) {
                    if (const auto uid = uidOf(plist_array_get_item(value, i)))
                        pending.append(*uid);
                }
            }
        }
        free(iter);
    }

    // A string object: a plain string, or an NSString object holding "NS.string".
    std::optional<QString> text(plist_t object) const
    {
        if (const auto plain = stringOf(object))
            return plain;
        if (plist_get_node_type(object) != PLIST_DICT)
            return std::nullopt;
        const auto name = className(object);
        if (!name || classify(*name) != ClassKind::string)
            return std::nullopt;
        // "NS.string" has to hold the text itself; a reference there is not followed and gives no
        // text.
        return stringOf(plist_dict_get_item(object, "NS.string"));
    }

    // An item that is nil or of an unsupported form becomes a default Element instead of being
    // left out, so positions match the stored array.
    Element element(plist_t reference) const
    {
        const auto uid = uidOf(reference);
        const auto object = uid && *uid != 0 ? resolve(*uid) : std::nullopt;
        if (!object)
            return {};
        // Tried before the object test because an NSString object is a dictionary too.
        if (const auto string = text(*object))
            return Element::string(*string);
        if (plist_get_node_type(*object) != PLIST_DICT)
            return {};
        const auto name = className(*object);
        if (!name || classify(*name) != ClassKind::object)
            return {};
        // Stays empty when "$0" is missing, nil or not text. An empty string gets a slot of its
        // own when written, so it remains distinct from no value.
        std::optional<QString> value;
        const auto valueUid = uidOf(plist_dict_get_item(*object, "$0"));
        if (valueUid && *valueUid != 0) {
            if (const auto valueObject = resolve(*valueUid))
                value = text(*valueObject);
        }
        return Element::object(*name, value);
    }

    plist_t m_objects;
    quint64 m_count;
    QStringList m_objectClasses;
};

} // namespace

QByteArray writeArray(const QList<Element> &elements)
{
    Writer writer;
    plist_t array = plist_new_dict();
    // Appended while still empty, so it gets slot 1; its contents are set after the loop, when the
    // references are known.
    const quint64 arrayUid = writer.append(array);
    plist_t references = plist_new_array();
    for (const Element &element : elements) {
        if (element.kind == Element::Kind::string) {
            plist_array_append_item(references, plist_new_uid(writer.string(element.text)));
        } else if (element.kind == Element::Kind::object) {
            plist_t object = plist_new_dict();
            // For a single object of class "Foo" with value "x" the slots are 2 object, 3 "x", 4
            // Foo class, and 5 for the NSArray class added at the end.
            const quint64 objectUid = writer.append(object);
            plist_array_append_item(references, plist_new_uid(objectUid));
            plist_dict_set_item(object, "$0", plist_new_uid(element.value ? writer.string(*element.value) : 0));
            plist_dict_set_item(object, "$class", plist_new_uid(writer.classRecord(element.className)));
        }
    }
    plist_dict_set_item(array, "NS.objects", references);
    plist_dict_set_item(array, "$class", plist_new_uid(writer.classRecord(QStringLiteral("NSArray"))));

    PlistPtr root(plist_new_dict());
    plist_dict_set_item(root.get(), "$version", plist_new_uint(archiverVersion));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(arrayUid));
    plist_dict_set_item(root.get(), "$top", top);
    plist_dict_set_item(root.get(), "$objects", writer.takeObjects());

    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    // Copies the bytes, since libplist's buffer is released right after.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QList<Element>> readArray(const QByteArray &bytes, const QStringList &objectClasses)
{
    if (bytes.isEmpty() || !Plist::isSafeToParse(bytes))
        return std::nullopt;
    plist_t parsed = nullptr;
    if (Plist::isBinary(bytes))
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &parsed);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &parsed);
    // Takes ownership before any test, so the returns below free the tree. A failed parse leaves
    // null, which the next test refuses.
    const PlistPtr root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    plist_t objects = plist_dict_get_item(root.get(), "$objects");
    plist_t top = plist_dict_get_item(root.get(), "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return std::nullopt;
    const auto rootUid = uidOf(plist_dict_get_item(top, "root"));
    if (!rootUid)
        return std::nullopt;
    const Reader reader(objects, objectClasses);
    // One bad object reachable from the root rejects the whole archive, even where element() would
    // have turned it into a default Element.
    if (!reader.validate(*rootUid))
        return std::nullopt;
    return reader.rootElements(*rootUid);
}

} // namespace KeyedArchive
