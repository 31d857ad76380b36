/*
 * Checks how renamers, their order and their folder layout are stored, repaired on loading,
 * exported and imported. Most tests write raw values under renamersKey, orderKey or layoutKey of
 * their own PreferencesStore, load them, and then look at both the result and what the store holds
 * afterwards. Import and export work on property list bytes instead and need no store.
 * didSeedDefaults takes no store, so its answer outlives any one of them, and the seeding test
 * must make its false checks before the call that seeds the standard store.
 */
#include "model/RenamerDictionary.h"
#include "model/RenamerStorage.h"
#include "model/RenamerTemplate.h"
#include "model/RenamersFile.h"
#include "model/AINaming.h"
#include "model/ActionVocabulary.h"
#include "platform/Plist.h"
#include "platform/PreferencesStore.h"

#include <QTest>

using namespace LegacyStore;

Q_DECLARE_METATYPE(RenamerLayout)

namespace {

RenameSequence renamer(const QString &name, const QString &uuid)
{
    return {name, uuid, {RenameAction::makeAction(RenameActionType::replace)}};
}

// Encodes renamers as the list kept under renamersKey, so a test can store repeated or empty uuids
// directly, without going through saveRenamers.
QVariantList dictionaries(const QList<RenameSequence> &renamers)
{
    QVariantList list;
    for (const RenameSequence &r : renamers)
        list.append(renamerDictionary(r));
    return list;
}

QStringList names(const QList<RenameSequence> &renamers)
{
    QStringList result;
    for (const RenameSequence &r : renamers)
        result.append(r.name);
    return result;
}

} // namespace

class TestRenamerStorage : public QObject
{
    Q_OBJECT

private slots:
    void seeding()
    {
        QVERIFY(!AINaming::isAvailable());
        QCOMPARE(AINaming::tokenName(), QStringLiteral("AI Name"));

        PreferencesStore store;
        seedDefaultRenamers(store);
        QVERIFY(!didSeedDefaults()); // not the standard store
        const QList<RenameSequence> loaded = loadRenamers(store);
        QVERIFY(loaded.size() >= 3);
        for (const RenameSequence &r : loaded) {
            // 36 characters is a uuid written without braces: 32 hex digits and 4 hyphens.
            QCOMPARE(r.uuid.size(), 36);
            QVERIFY(!r.actions.isEmpty());
        }
        // The shipped formats come from the kinds' defaults.
        QCOMPARE(loaded[0].actions[0].format, RenameActionTypes::defaultFormat(RenameActionType::dateFormat));

        PreferencesStore standard;
        standard.setIsStandardStore(true);
        standard.setValue(renamersKey, QVariantList());
        seedDefaultRenamers(standard);
        QVERIFY(!didSeedDefaults()); // an empty list blocks seeding
        QCOMPARE(standard.value(renamersKey), QVariant(QVariantList()));
        // An absent key, unlike an empty list, lets seeding go ahead. Bytes that are no property
        // list must then leave the key absent: writing an empty list here would block the next
        // call.
        standard.remove(renamersKey);
        seedDefaultRenamers(standard, "not a property list");
        QVERIFY(!standard.contains(renamersKey));
        seedDefaultRenamers(standard);
        QVERIFY(didSeedDefaults());
    }

    void loadOrderAndRepair()
    {
        PreferencesStore store;
        store.setValue(renamersKey, dictionaries({renamer("A", "1"), renamer("B", "2"), renamer("C", "3")}));
        // "3" puts C first, "9" matches no renamer, "1" gives A, and the second "3" is ignored. B
        // is not listed and comes last, so the result is C, A, B.
        store.setValue(orderKey, QVariantList{"3", "9", "1", "3"});
        const QVariantMap before = store.allValues();
        QCOMPARE(names(loadRenamers(store)), QStringList({"C", "A", "B"}));
        QCOMPARE(store.allValues(), before); // nothing saved

        // The first holder of "x" keeps it. B has an empty uuid and C repeats "x", so both get new
        // ones, and the order is stored again with the three final uuids.
        store.setValue(renamersKey, dictionaries({renamer("A", "x"), renamer("B", ""), renamer("C", "x")}));
        store.setValue(orderKey, QVariantList{});
        const QList<RenameSequence> repaired = loadRenamers(store);
        QCOMPARE(repaired[0].uuid, QStringLiteral("x"));
        QVERIFY(repaired[1].uuid.size() == 36 && repaired[2].uuid.size() == 36 && repaired[1].uuid != repaired[2].uuid);
        QCOMPARE(store.value(orderKey).toList(), QVariantList({"x", repaired[1].uuid, repaired[2].uuid}));
        // A second load gives the same uuids only because the repaired renamers were saved; from
        // the original list it would make new ones.
        QCOMPARE(loadRenamers(store), repaired);
    }

    // Reading that drops anything keeps the original aside before it can be written over.
    void keepsUnreadableValuesAside()
    {
        PreferencesStore store;
        QVariantList stored = dictionaries({renamer("A", "1")});
        QVariantMap damaged = renamerDictionary(renamer("B", "2"));
        QVariantMap action = damaged.value("Actions").toList()[0].toMap();
        // The bytes start like a binary property list but cannot be read as one. Only this format
        // is lost: the renamer still loads, so the size stays 2, and the whole stored list is kept
        // aside, not just the damaged element.
        action.insert("CustomFormat", QByteArray("bplist00 broken"));
        damaged.insert("Actions", QVariantList{action});
        stored.append(damaged);
        store.setValue(renamersKey, stored);

        const QList<RenameSequence> loaded = loadRenamers(store);
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(store.value(renamersKey + ".unreadable"), QVariant(stored));
        // Saving what was loaded replaces the damaged list, so the next load drops nothing and
        // makes no second copy.
        saveRenamers(loaded, store);
        loadRenamers(store);
        QVERIFY(!store.contains(renamersKey + ".unreadable 2"));

        // A list with an element of the wrong type reads as empty; a second, different
        // damaged value never overwrites the first one kept.
        const QVariantList mixed{renamerDictionary(renamer("C", "3")), "stray"};
        store.setValue(renamersKey, mixed);
        QVERIFY(loadRenamers(store).isEmpty());
        QCOMPARE(store.value(renamersKey + ".unreadable"), QVariant(stored));
        QCOMPARE(store.value(renamersKey + ".unreadable 2"), QVariant(mixed));

        // The capital in "Folder" makes the type unknown, so the node is dropped and the layout is
        // kept aside under its own key.
        store.setValue(layoutKey, QVariantList{QVariantMap{{"type", "Folder"}, {"id", "f"}}});
        QVERIFY(loadLayout(store).isEmpty());
        QVERIFY(store.contains(layoutKey + ".unreadable"));
    }

    void layoutParsing()
    {
        using D = QVariantMap;
        QCOMPARE(layoutNodeFromDictionary(D{{"type", "renamer"}, {"id", "7"}}), RenamerLayoutNode::renamer("7"));
        // An id must be a string; the number 7 is not converted.
        QVERIFY(!layoutNodeFromDictionary(D{{"type", "renamer"}, {"id", 7}}));
        QVERIFY(!layoutNodeFromDictionary(D{{"type", "Folder"}, {"id", "f"}}));
        QVERIFY(!layoutNodeFromDictionary(D{{"id", "f"}}));
        // A folder may lack an id and a name: it gets a new uuid and the name "Folder". The number
        // 2 among its renamers makes the whole list read as empty, so "1" is lost with it.
        const auto folder = layoutNodeFromDictionary(D{{"type", "folder"}, {"renamers", QVariantList{"1", 2}}});
        QVERIFY(folder && folder->isFolder());
        QCOMPARE(folder->name, QStringLiteral("Folder"));
        QCOMPARE(folder->id.size(), 36);
        QVERIFY(folder->renamerIDs.isEmpty());

        PreferencesStore store;
        const RenamerLayout layout{RenamerLayoutNode::folder("F", "Trips", {"2", "1"}), RenamerLayoutNode::renamer("3")};
        saveLayout(layout, store);
        QCOMPARE(loadLayout(store), layout);
        QVERIFY(!store.contains(layoutKey + ".unreadable"));
    }

    void reconcile()
    {
        const QList<RenameSequence> renamers{renamer("A", "1"), renamer("B", "2"), renamer("C", "3")};
        // The first place a renamer appears wins: F takes 2 and 1, so the later top-level 2 and
        // the 1 inside E are dropped. 7 matches no renamer and goes. E stays though it is now
        // empty, and 3, which had no place, is added at the end.
        const RenamerLayout layout{RenamerLayoutNode::folder("F", "Trips", {"2", "1"}), RenamerLayoutNode::renamer("2"),
                                   RenamerLayoutNode::renamer("7"), RenamerLayoutNode::folder("E", "Empty", {"1"})};
        QCOMPARE(reconcileLayout(layout, renamers),
                 RenamerLayout({RenamerLayoutNode::folder("F", "Trips", {"2", "1"}),
                                RenamerLayoutNode::folder("E", "Empty", {}), RenamerLayoutNode::renamer("3")}));
        QCOMPARE(reconcileLayout({}, renamers).size(), 3);
    }

    void uniqueName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "Photos" << QStringList{"Music"} << "Photos";
        // Case is ignored for the numbered names too: "photos" takes the base and "PHOTOS 2" takes
        // the next, which leaves 3.
        QTest::newRow("case") << "Photos" << QStringList{"photos", "PHOTOS 2"} << "Photos 3";
        QTest::newRow("prefix only") << "Photos" << QStringList{"Photos of Lisbon"} << "Photos";
        QTest::newRow("canonical") << "Caf\u00e9" << QStringList{"CAFE\u0301"} << "Caf\u00e9 2";
        // Full case folding would turn the sharp s into "ss" and make these names equal. The
        // comparison does not expand it, so the base is still free.
        QTest::newRow("full mapping") << "STRASSE" << QStringList{"stra\u00dfe"} << "STRASSE";
    }
    void uniqueName()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        // The qualifier is needed: inside this class the plain name finds the test slot, not the
        // function under test.
        QCOMPARE(LegacyStore::uniqueName(base, existing), expected);
    }

    void renamersFileRoundTrip()
    {
        const QList<PortableRenamer> exported{{renamer("A", "1"), QStringLiteral("Trips")}, {renamer("B", "2"), {}}};
        const QByteArray xml = renamersPropertyList(exported);
        QVERIFY(xml.startsWith("<?xml"));
        QVERIFY(xml.contains("<key>Folder</key>"));
        QCOMPARE(portableRenamersFromPropertyList(xml), exported);
        // The same content written again in binary form must import equally, so the reader is not
        // tied to XML.
        const QVariant root = *Plist::read(xml);
        QCOMPARE(portableRenamersFromPropertyList(Plist::writeBinary(root)), exported);
    }

    void importsPreferences()
    {
        // A whole preferences dictionary is accepted as well as a list of renamers. The stored
        // order gives B and A, and C follows because it is not listed.
        const QVariantMap preferences{
            {renamersKey, dictionaries({renamer("A", "1"), renamer("B", "2"), renamer("C", "3")})},
            {orderKey, QVariantList{"2", "1"}},
            {layoutKey, QVariantList{QVariantMap{{"type", "folder"}, {"id", "a"}, {"name", "A"}, {"renamers", QVariantList{"1"}}},
                                     QVariantMap{{"type", "folder"}, {"id", "b"}, {"name", "B"}, {"renamers", QVariantList{"1"}}}}},
        };
        const auto imported = portableRenamersFromPropertyList(Plist::writeXml(preferences));
        QVERIFY(imported);
        QCOMPARE(imported->size(), 3);
        QCOMPARE((*imported)[0].sequence.uuid, QStringLiteral("2"));
        // Renamer 1 is in both folders and ends up in the later one, B. This differs from
        // reconcileLayout, where the first place wins.
        QCOMPARE((*imported)[1].folder, std::optional<QString>("B"));
        QVERIFY(!(*imported)[0].folder && !(*imported)[2].folder);
    }

    void importRejects_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty array") << Plist::writeXml(QVariantList{});
        // One element that is not a dictionary refuses the whole list, even beside a usable
        // renamer.
        QTest::newRow("string element") << Plist::writeXml(QVariantList{QVariantMap{{"Name", "A"}}, "x"});
        QTest::newRow("string root") << Plist::writeXml(QString("renamers"));
        QTest::newRow("preferences without renamers") << Plist::writeXml(QVariantMap{{orderKey, QVariantList{}}});
        QTest::newRow("only uuid") << Plist::writeXml(QVariantList{QVariantMap{{"UUID", "1"}}});
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and be empty.
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02garbage", 10);
        QTest::newRow("truncated") << renamersPropertyList({{renamer("A", "1"), {}}}).left(200);
        QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        // The arrays are properly closed, so the markup is well formed. A reader that calls itself
        // for each of the 300000 levels could run out of stack; the import must return nothing
        // instead of crashing.
        deep += QByteArray("<array>").repeated(300000) + QByteArray("</array>").repeated(300000) + "</plist>";
        QTest::newRow("deep") << deep;
    }
    void importRejects()
    {
        QFETCH(QByteArray, data);
        QCOMPARE(portableRenamersFromPropertyList(data), std::nullopt);
    }

    void importSkipsDictionariesWithoutRenamer()
    {
        // A dictionary with only a uuid is skipped, not fatal, as long as another one is a
        // renamer. A name is enough for that: the number under "Actions" reads as no actions.
        const auto imported = portableRenamersFromPropertyList(
            Plist::writeXml(QVariantList{QVariantMap{{"UUID", "1"}}, QVariantMap{{"Name", "N"}, {"Actions", 3}}}));
        QVERIFY(imported && imported->size() == 1);
        QCOMPARE((*imported)[0].sequence.name, QStringLiteral("N"));
        QVERIFY((*imported)[0].sequence.actions.isEmpty());
    }

    void templateMakesFreshRenamers()
    {
        // The template holds a function, not a list, so each renamer gets newly made actions;
        // copies of one stored list would share their action ids.
        const RenamerTemplate t{"Dated", [] { return QList<RenameAction>{RenameAction::makeAction(RenameActionType::dateFormat)}; }};
        const RenameSequence a = RenamerTemplate::makeRenamer(t);
        const RenameSequence b = RenamerTemplate::makeRenamer(t);
        QCOMPARE(a.name, QStringLiteral("Dated"));
        QVERIFY(a.uuid != b.uuid && a.actions[0].id != b.actions[0].id);
    }
};

QTEST_APPLESS_MAIN(TestRenamerStorage)
#include "tst_renamerstorage.moc"
