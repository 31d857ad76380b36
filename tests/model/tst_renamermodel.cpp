/*
 * Checks renamer values in memory: which raw numbers name an action kind, and what makes two
 * actions, renamers or layout nodes equal. Equality goes by content, so an action's own id does
 * not count while a renamer's uuid does. Renamers compare their actions too, so the finer cases
 * are tested on actions. The tests share no state and can run in any order.
 */
#include "model/RenameAction.h"
#include "model/RenameSequence.h"
#include "model/RenamerLayoutNode.h"

#include <QTest>

#include <limits>

class TestRenamerModel : public QObject
{
    Q_OBJECT

private slots:
    void kindFromRawValue()
    {
        QCOMPARE(RenameActionTypes::fromRawValue(11), std::optional(RenameActionType::insertCharacters));
        QCOMPARE(RenameActionTypes::fromRawValue(0), std::optional(RenameActionType::customFormat));
        // 12 and -1 lie just outside the accepted ends, 0 and 11; the qint64 maximum must give no
        // kind either, not wrap into the range.
        QVERIFY(!RenameActionTypes::fromRawValue(12));
        QVERIFY(!RenameActionTypes::fromRawValue(-1));
        QVERIFY(!RenameActionTypes::fromRawValue(std::numeric_limits<qint64>::max()));
    }

    void actionEqualityIgnoresIdentity()
    {
        RenameAction a;
        a.type = RenameActionType::replace;
        // One text holds a single precomposed letter, the other an e and a combining accent. A
        // plain QString comparison would tell them apart; action equality must not.
        a.find = QStringLiteral("caf\u00e9");
        RenameAction b;
        b.type = RenameActionType::replace;
        b.find = QStringLiteral("cafe\u0301");
        QVERIFY(a.id != b.id);
        QVERIFY(a == b);
    }

    void actionEqualityTable_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("digits absent vs 0") << 0;
        QTest::newRow("literal vs field") << 1;
        QTest::newRow("format order") << 2;
        QTest::newRow("flag") << 3;
        QTest::newRow("absent vs empty text") << 4;
    }
    void actionEqualityTable()
    {
        QFETCH(int, change);
        RenameAction a;
        a.format = {FormatToken::literal("Year"), FormatToken::metadata("File Name")};
        RenameAction b = a;
        // With the new id the copy still compares equal, so the inequality checked at the end
        // comes from the one change made in the switch.
        b.id = QUuid::createUuid();
        QVERIFY(a == b);
        switch (change) {
        case 0: a.sequenceDigits = std::nullopt; b.sequenceDigits = 0; break;
        case 1: b.format[0] = FormatToken::metadata("Year"); break;
        case 2: std::swap(b.format[0], b.format[1]); break;
        case 3: b.sequenceSharedByName = true; break;
        case 4: b.prefix = QString(); break;
        }
        QVERIFY(!(a == b));
    }

    void renamerQueries()
    {
        RenameAction replace;
        replace.type = RenameActionType::replace;
        replace.format = {FormatToken::metadata("Sequence")};
        RenameSequence renamer{"R", "U", {replace}};
        QVERIFY(renamer.usesSequenceToken());
        QVERIFY(!renamer.sharesSequenceByName());

        RenameAction lowerField;
        // Neither token counts: the metadata name is matched with its case, and a literal that
        // reads "Sequence" is plain text.
        lowerField.format = {FormatToken::metadata("sequence"), FormatToken::literal("Sequence")};
        QVERIFY(!RenameSequence({"R", "U", {lowerField}}).usesSequenceToken());
        QVERIFY(!RenameSequence().sharesSequenceByName());

        RenameSequence copy = renamer;
        copy.actions[0].id = QUuid::createUuid();
        QVERIFY(copy == renamer);
        copy.uuid = "V";
        QVERIFY(!(copy == renamer));
    }

    void layoutNodeEquality()
    {
        const auto f1 = RenamerLayoutNode::folder("F", "Photos", {"a", "b"});
        const auto f2 = RenamerLayoutNode::folder("F", "Photos", {"b", "a"});
        QVERIFY(!(f1 == f2));
        QVERIFY(f1 == RenamerLayoutNode::folder("F", "Photos", {"a", "b"}));
        QVERIFY(RenamerLayoutNode::renamer("x") == RenamerLayoutNode::renamer("x"));
        QVERIFY(!(RenamerLayoutNode::renamer("F") == RenamerLayoutNode::folder("F", "", {})));
    }
};

QTEST_APPLESS_MAIN(TestRenamerModel)
#include "tst_renamermodel.moc"
