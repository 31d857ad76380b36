/*
 * Checks how joinedList turns a list of names into one phrase, with the limit of names spelled out
 * held at 3 for the whole table.
 */
#include "window/common/JoinedList.h"

#include <QTest>

class TestJoinedList : public QObject
{
    Q_OBJECT

private slots:
    void joinsNamesForMessages_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("conjunction");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList{} << "and" << "";
        // A single name uses no conjunction, and an empty list gives empty text.
        QTest::newRow("one") << QStringList{"A"} << "and" << "A";
        QTest::newRow("two") << QStringList{"A", "B"} << "and" << "A and B";
        QTest::newRow("three, alternatives") << QStringList{"A", "B", "C"} << "or" << "A, B or C";
        QTest::newRow("five: the first three") << QStringList{"A", "B", "C", "D", "E"} << "and" << "A, B, C and 2 more";
        // The given conjunction is used only when every name is shown; once names are left out,
        // "and" precedes the count.
        QTest::newRow("five alternatives still say and")
            << QStringList{"A", "B", "C", "D", "E"} << "or" << "A, B, C and 2 more";
        QTest::newRow("four") << QStringList{"Year", "Month", "Day", "Hour"} << "or" << "Year, Month, Day and 1 more";
    }

    void joinsNamesForMessages()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, conjunction);
        QFETCH(QString, joined);
        // With the limit of 3, five items leave 5 - 3 = 2 for the count.
        QCOMPARE(joinedList(items, conjunction, 3), joined);
    }
};

// Only strings are handled, so no application object is made.
QTEST_APPLESS_MAIN(TestJoinedList)
#include "tst_joinedlist.moc"
