#include "session/VisibleRowsChange.h"

#include <QTest>

namespace {

using Kind = VisibleRowsChange::Kind;

QList<RenameRow> rows(int count)
{
    QList<RenameRow> list;
    for (int i = 0; i < count; ++i) {
        RenameRow row;
        row.id = QUuid::createUuid();
        row.oldName = QStringLiteral("f%1.txt").arg(i);
        row.url = QUrl::fromLocalFile(QStringLiteral("/list/") + row.oldName);
        row.isNamePending = true;
        list.append(row);
    }
    return list;
}

using Edit = std::function<void(QList<RenameRow> &)>;

} // namespace

class TestVisibleRowsChange : public QObject
{
    Q_OBJECT

private slots:
    void between_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<VisibleRowsChange>("change");
        const auto named = [](qsizetype i) {
            return [i](QList<RenameRow> &l) {
                l[i].isNamePending = false;
                l[i].newName = QStringLiteral("x_") + l[i].oldName;
            };
        };
        QTest::newRow("equal copy") << Edit([](QList<RenameRow> &) {}) << VisibleRowsChange{};
        QTest::newRow("one row") << Edit(named(4)) << VisibleRowsChange{Kind::sameIDs, 4, 5};
        QTest::newRow("a range") << Edit([named](QList<RenameRow> &l) {
            for (qsizetype i = 2; i < 6; ++i)
                named(i)(l);
        }) << VisibleRowsChange{Kind::sameIDs, 2, 6};
        QTest::newRow("first and last") << Edit([named](QList<RenameRow> &l) {
            named(0)(l);
            named(9)(l);
        }) << VisibleRowsChange{Kind::sameIDs, 0, 10};
        QTest::newRow("a flag only") << Edit([](QList<RenameRow> &l) { l[7].isDuplicate = true; })
                                     << VisibleRowsChange{Kind::sameIDs, 7, 8};
        QTest::newRow("two swapped") << Edit([](QList<RenameRow> &l) { l.swapItemsAt(1, 2); })
                                     << VisibleRowsChange{Kind::listChanged, 0, 10};
        QTest::newRow("one removed") << Edit([](QList<RenameRow> &l) { l.removeAt(5); })
                                     << VisibleRowsChange{Kind::listChanged, 0, 9};
        QTest::newRow("one added") << Edit([](QList<RenameRow> &l) { l.append(rows(1)); })
                                   << VisibleRowsChange{Kind::listChanged, 0, 11};
        QTest::newRow("emptied") << Edit([](QList<RenameRow> &l) { l.clear(); })
                                 << VisibleRowsChange{Kind::listChanged, 0, 0};
    }

    void between()
    {
        QFETCH(Edit, edit);
        QFETCH(VisibleRowsChange, change);
        const QList<RenameRow> before = rows(10);
        QList<RenameRow> after(before.cbegin(), before.cend());
        edit(after);
        QCOMPARE(VisibleRowsChange::between(before, after), change);
        QVERIFY(VisibleRowsChange::between(after, after).isEmpty());
    }

    // Canonically equal texts in another normal form show otherwise: a change.
    void precomposedAndDecomposedDiffer()
    {
        QList<RenameRow> before = rows(1);
        before[0].newName = QStringLiteral("Caf\u00e9");
        QList<RenameRow> after = before;
        after[0].newName = QStringLiteral("Cafe\u0301");
        QCOMPARE(VisibleRowsChange::between(before, after), (VisibleRowsChange{Kind::sameIDs, 0, 1}));
    }
};

QTEST_GUILESS_MAIN(TestVisibleRowsChange)
#include "tst_visiblerowschange.moc"
