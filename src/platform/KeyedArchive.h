#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Keyed archives of a flat array, read and written with libplist.
//
// A keyed archive is a property list that stores an object graph: "$objects" holds every
// object once, references between them are UIDs (indices into "$objects", 0 meaning nil),
// "$top" names the root, and every object refers to a class record ("$classname",
// "$classes" with the superclass chain). This layer writes and reads the one shape stored
// formats use: a root array whose elements are strings, or objects of a named class
// holding one unkeyed value ("$0") that is a string or nil.
//
// Archives come from outside (stored preferences, imported files), so the reader checks
// size and nesting before libplist sees the bytes, range-checks every reference and never
// follows one twice.
namespace KeyedArchive {

struct Element
{
    enum class Kind {
        string,
        object,
        // Anything else of an allowed class, such as a nested array.
        other,
    };

    Kind kind = Kind::other;
    // Strings: the text.
    QString text;
    // Objects: the class name and the first unkeyed value when it is a string.
    QString className;
    std::optional<QString> value;

    static Element string(const QString &text) { return {Kind::string, text, {}, {}}; }
    static Element object(const QString &className, const std::optional<QString> &value)
    {
        return {Kind::object, {}, className, value};
    }

    bool operator==(const Element &other) const = default;
};

// A binary keyed archive whose root is an NSArray of the elements. Objects are recorded
// with the class chain (className, NSObject); `other` elements are not written.
QByteArray writeArray(const QList<Element> &elements);

// The elements of an archive (binary or XML) whose root is an array (NSArray or
// NSMutableArray). Strings may be stored plainly or as NSString/NSMutableString objects.
// Nothing when the bytes are not a well-formed keyed archive, a reference is out of range,
// the root is not an array, or any object reachable from the root has a class other than
// arrays, strings and `objectClasses`.
std::optional<QList<Element>> readArray(const QByteArray &bytes, const QStringList &objectClasses);

} // namespace KeyedArchive
