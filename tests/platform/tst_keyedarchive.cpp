/*
 * Checks KeyedArchive in both directions: the plist structure its writer produces, and the
 * elements its reader returns or refuses. Helpers build raw object graphs by hand and write them
 * through Plist, so the reader also meets layouts that do not come from its own writer. References
 * in these graphs are positions in the "$objects" list, so each test that alters the standard
 * graph depends on the index of the object it replaces. A broken reference or a class not allowed
 * must fail the whole read, while a nil or non-string name and a nested array still give an
 * element.
 */
#include "platform/KeyedArchive.h"
#include "platform/Plist.h"

#include <QFile>
#include <QTest>

using KeyedArchive::Element;

Q_DECLARE_METATYPE(QList<Element>)

namespace {

// Given to every readArray call here. The array and string classes are accepted without being
// listed, while NSDate, also unlisted, makes the read fail.
const QStringList tokenClass{"MetadataToken"};

// The Plist::Uid wrapper makes the value a reference; a bare integer would be plain data, which
// the "number element" row expects to be refused.
QVariant uid(quint64 value) { return QVariant::fromValue(Plist::Uid{value}); }

QVariantMap classRecord(const QString &name)
{
    return {{"$classname", name}, {"$classes", QVariantList{name, "NSObject"}}};
}

QVariantMap object(quint64 classUid, const QVariantMap &fields = {})
{
    QVariantMap result = fields;
    // Set after the fields are copied, so classUid replaces any "$class" entry already among them.
    result.insert("$class", uid(classUid));
    return result;
}

QByteArray archive(const QVariantList &objects, quint64 root, Plist::Format format = Plist::Format::Binary)
{
    const QVariantMap top{{"$archiver", "NSKeyedArchiver"},
                          {"$version", QVariant::fromValue<qint64>(100000)},
                          {"$top", QVariantMap{{"root", uid(root)}}},
                          {"$objects", objects}};
    return Plist::write(top, format);
}

// The archive of ["a", MetadataToken "Year"] as the system's archiver lays it out, with
// the objects in an order of our choosing and the array class given.
QVariantList standardObjects(const QString &arrayClass = "NSArray")
{
    // The position in this list is the object's uid: 0 nil, 1 the array, 2 "a", 3 the token, 4 its
    // name, 5 the array class, 6 the token class. Inserting or moving an entry breaks the uids
    // written here and the indexes the tests overwrite, so new objects go at the end, from 7 on.
    return {
        "$null",
        object(5, {{"NS.objects", QVariantList{uid(2), uid(3)}}}),
        "a",
        object(6, {{"$0", uid(4)}}),
        "Year",
        classRecord(arrayClass),
        classRecord("MetadataToken"),
    };
}

} // namespace

class TestKeyedArchive : public QObject
{
    Q_OBJECT

private slots:
    void writesTheStandardStructure()
    {
        const QByteArray bytes = KeyedArchive::writeArray(
            {Element::string("a"), Element::object("MetadataToken", QStringLiteral("Year")),
             Element::object("MetadataToken", std::nullopt), Element::string("a")});
        QVERIFY(Plist::isBinary(bytes));
        const QVariantMap root = Plist::read(bytes).value_or(QVariant()).toMap();
        QCOMPARE(root.value("$archiver").toString(), QStringLiteral("NSKeyedArchiver"));
        QCOMPARE(root.value("$version").toLongLong(), 100000);
        const QVariantList objects = root.value("$objects").toList();
        QCOMPARE(objects.value(0).toString(), QStringLiteral("$null"));
        // QList::value gives an invalid QVariant for an index past the end, so a wrong reference
        // shows up as a failed comparison and not as an out-of-bounds access.
        const auto deref = [&](const QVariant &ref) { return objects.value(qsizetype(ref.value<Plist::Uid>().value)); };
        const auto classOf = [&](const QVariant &obj) { return deref(obj.toMap().value("$class")).toMap(); };

        const QVariant array = deref(root.value("$top").toMap().value("root"));
        QCOMPARE(classOf(array), classRecord("NSArray"));
        const QVariantList elements = array.toMap().value("NS.objects").toList();
        // Must come before the indexing below: a failed QCOMPARE returns from the test, so
        // elements[0] to elements[2] are known to exist.
        QCOMPARE(elements.size(), 4);
        QCOMPARE(deref(elements[0]).toString(), QStringLiteral("a"));
        const QVariantMap token = deref(elements[1]).toMap();
        QCOMPARE(classOf(token), classRecord("MetadataToken"));
        QCOMPARE(deref(token.value("$0")).toString(), QStringLiteral("Year"));
        // An absent name is the nil reference.
        QCOMPARE(deref(elements[2]).toMap().value("$0").value<Plist::Uid>().value, 0u);
    }

    void roundTrip()
    {
        const QList<Element> elements{Element::string(""), Element::string("caf\u00e9 \U0001F600"),
                                      Element::object("MetadataToken", QStringLiteral("Sequence")),
                                      Element::object("MetadataToken", std::nullopt), Element::string("x")};
        // Covers an empty string, a character outside the BMP (a surrogate pair in QString) and a
        // token without a name, which must come back as std::nullopt.
        QCOMPARE(KeyedArchive::readArray(KeyedArchive::writeArray(elements), tokenClass), elements);
        QCOMPARE(KeyedArchive::readArray(KeyedArchive::writeArray({}), tokenClass), QList<Element>());
    }

    // Archives made by an independent writer (Python's plistlib), kept as fuzzing seeds;
    // the XML one stores references as {CF$UID: n} dictionaries.
    void readsArchivesOfAnotherWriter()
    {
        const auto readSeed = [](const char *name) {
            QFile file(QStringLiteral(QV_SOURCE_DIR "/fuzz/corpus/keyed_archive/") + QLatin1String(name));
            // A seed that cannot be opened gives std::nullopt, so a missing file fails the
            // comparison instead of passing unnoticed.
            return file.open(QIODevice::ReadOnly) ? KeyedArchive::readArray(file.readAll(), tokenClass) : std::nullopt;
        };
        const QList<Element> standard{Element::string("a"), Element::object("MetadataToken", QStringLiteral("Year"))};
        QCOMPARE(readSeed("standard.xml"), standard);
        QCOMPARE(readSeed("standard.bplist"), standard);
        QCOMPARE(readSeed("mutable_shared_cycle.bplist"),
                 QList<Element>({Element::string("a"), Element::object("MetadataToken", std::nullopt),
                                 Element::string("a"), Element()}));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Element>>("expected");
        const QList<Element> standard{Element::string("a"), Element::object("MetadataToken", QStringLiteral("Year"))};

        QTest::newRow("binary") << archive(standardObjects(), 1) << standard;
        QTest::newRow("xml") << archive(standardObjects(), 1, Plist::Format::Xml) << standard;
        QTest::newRow("mutable array") << archive(standardObjects("NSMutableArray"), 1) << standard;

        // The root and the class records come last; strings are NSString objects.
        QVariantList reordered{
            "$null",
            classRecord("NSMutableString"),
            object(1, {{"NS.string", "a"}}),
            object(6, {{"$0", uid(4)}}),
            object(1, {{"NS.string", "Year"}}),
            classRecord("NSArray"),
            classRecord("MetadataToken"),
            object(5, {{"NS.objects", QVariantList{uid(2), uid(3)}}}),
        };
        QTest::newRow("any order, string objects") << archive(reordered, 7) << standard;

        QVariantList shared = standardObjects();
        // Uids 3, 2, 3 name the token twice, so it must be read out twice, in the order of the
        // references and not of the objects.
        shared[1] = object(5, {{"NS.objects", QVariantList{uid(3), uid(2), uid(3)}}});
        QTest::newRow("shared reference") << archive(shared, 1)
                                          << QList<Element>{standard[1], standard[0], standard[1]};

        QVariantList unnamed = standardObjects();
        unnamed[3] = object(6, {{"$0", uid(0)}});
        QTest::newRow("nil name") << archive(unnamed, 1)
                                  << QList<Element>{standard[0], Element::object("MetadataToken", std::nullopt)};

        QVariantList missingName = standardObjects();
        // Here the "$0" key is absent altogether, unlike the row before, where it is present and
        // points to "$null"; both must read as a token without a name.
        missingName[3] = object(6);
        QTest::newRow("no name") << archive(missingName, 1)
                                 << QList<Element>{standard[0], Element::object("MetadataToken", std::nullopt)};

        // A name that is not a string (here the array itself) gives no name.
        QVariantList arrayName = standardObjects();
        arrayName[3] = object(6, {{"$0", uid(1)}});
        QTest::newRow("name not a string") << archive(arrayName, 1)
                                           << QList<Element>{standard[0], Element::object("MetadataToken", std::nullopt)};

        // An array inside the array, here the array itself: a cycle that must end.
        QVariantList nested = standardObjects();
        nested[1] = object(5, {{"NS.objects", QVariantList{uid(2), uid(1)}}});
        QTest::newRow("nested array, cycle") << archive(nested, 1) << QList<Element>{standard[0], Element()};
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Element>, expected);
        // The expected list is wrapped in an optional so that a refused archive, std::nullopt, can
        // never compare equal to a list, not even to an empty one.
        QCOMPARE(KeyedArchive::readArray(bytes, tokenClass), std::optional(expected));
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QByteArray();
        // The length is given because the data holds a NUL: without it the QByteArray would end
        // after 10 of the 12 bytes.
        QTest::newRow("random bytes") << QByteArray("\x8f\x01garbage\xff\x00\x13", 12);
        // A binary plist keeps its trailer, which locates the objects, in its last 32 bytes, so
        // cutting the end off leaves the header without it.
        QTest::newRow("truncated") << archive(standardObjects(), 1).left(40);
        // This one parses as a plist, but its top level is an array, with no "$top" or "$objects"
        // to follow.
        QTest::newRow("plain plist") << Plist::writeBinary(QVariantList{"a", "b"});

        // The standard graph has seven objects, 0 to 6, so 7 is the first index past the end.
        QTest::newRow("root out of range") << archive(standardObjects(), 7);
        QTest::newRow("root nil") << archive(standardObjects(), 0);
        QTest::newRow("root a string") << archive(standardObjects(), 2);
        QTest::newRow("root a token") << archive(standardObjects(), 3);

        QVariantList outOfRange = standardObjects();
        outOfRange[1] = object(5, {{"NS.objects", QVariantList{uid(2), uid(99)}}});
        QTest::newRow("element out of range") << archive(outOfRange, 1);

        QVariantList badName = standardObjects();
        // A name reference past the end refuses the archive, whereas one that reaches an object of
        // the wrong kind, as in the "name not a string" row of reads_data, only leaves the token
        // unnamed.
        badName[3] = object(6, {{"$0", uid(1000)}});
        QTest::newRow("name out of range") << archive(badName, 1);

        QVariantList badClass = standardObjects();
        badClass[3] = object(77, {{"$0", uid(4)}});
        QTest::newRow("class out of range") << archive(badClass, 1);

        QVariantList unknown = standardObjects();
        // Entry 6 is the class record of the token at 3, so the token itself becomes an NSDate.
        unknown[6] = classRecord("NSDate");
        QTest::newRow("unknown class") << archive(unknown, 1);

        // A class that is not allowed anywhere in the graph, here as a token's name.
        QVariantList hiddenUnknown = standardObjects();
        // The order of the two appends matters: this object lands at 7, where the token's name
        // points, and its class record at 8, as its "$class" says. An array in the same place is
        // accepted as a missing name, so the refusal comes from the class.
        hiddenUnknown.append(object(8, {{"NS.time", 3.0}}));
        hiddenUnknown.append(classRecord("NSDate"));
        hiddenUnknown[3] = object(6, {{"$0", uid(7)}});
        QTest::newRow("unknown class deeper") << archive(hiddenUnknown, 1);

        QVariantList number = standardObjects();
        number[2] = QVariant::fromValue<qint64>(5);
        QTest::newRow("number element") << archive(number, 1);

        // Over 64 levels: refused before libplist parses it.
        QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        // The tags are balanced, so the nesting of 100000 arrays, and not broken XML, is what sets
        // this input apart.
        deep += QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000) + "</plist>";
        QTest::newRow("deep xml") << deep;
    }
    void rejects()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(KeyedArchive::readArray(bytes, tokenClass), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestKeyedArchive)
#include "tst_keyedarchive.moc"
