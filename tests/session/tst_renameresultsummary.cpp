/*
 * Checks the two texts that a rename result offers: the phrase telling where the files are, worked
 * out from the destinations of its moves, and the report that lists its failures. Both are
 * computed from plain paths put into the summary by hand, so no files are needed.
 */
#include "session/RenameResultSummary.h"

#include <QTest>

class TestRenameResultSummary : public QObject
{
    Q_OBJECT

private slots:
    void locationPhrase_data()
    {
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("one folder") << QStringList{"/Users/me/Photos/a.jpg", "/Users/me/Photos/b.jpg"}
                                    << QString::fromUtf8("in “Photos”");
        // One destination folder contains the other, so the outer one is named and the inner one
        // is covered by the words about subfolders.
        QTest::newRow("with subfolder") << QStringList{"/Users/me/Photos/2024/a.jpg", "/Users/me/Photos/b.jpg"}
                                        << QString::fromUtf8("in “Photos” and its subfolders");
        // "Photos 2024" begins with the text "Photos" but is a sibling, not a child. Folders must
        // be compared by whole path components.
        QTest::newRow("name prefix is no subfolder")
            << QStringList{"/Users/me/Photos/a.jpg", "/Users/me/Photos 2024/b.jpg"} << QStringLiteral("in 2 folders");
        QTest::newRow("siblings") << QStringList{"/a/b/x", "/a/c/y"} << QStringLiteral("in 2 folders");
        QTest::newRow("dot segment is the same folder") << QStringList{"/a/./b/x", "/a/b/y"}
                                                        << QString::fromUtf8("in “b”");
        // Both spellings of the accented name count as one folder, shown in composed form,
        // although they differ as exact text.
        QTest::newRow("decomposed name is the same folder")
            << QStringList{QString::fromUtf8("/m/Cafe\u0301/x"), QString::fromUtf8("/m/Caf\u00e9/y")}
            << QString::fromUtf8("in “Caf\u00e9”");
        // The file "/x" lies in the root itself and "/tmp/y" below it. The root has no name of its
        // own, so the slash stands for it.
        QTest::newRow("root") << QStringList{"/x", "/tmp/y"} << QString::fromUtf8("in “/” and its subfolders");
        QTest::newRow("three folders") << QStringList{"/a/x", "/b/y", "/c/z"} << QStringLiteral("in 3 folders");
        QTest::newRow("nothing moved") << QStringList{} << QString();
    }

    void locationPhrase()
    {
        QFETCH(QStringList, destinations);
        QFETCH(QString, phrase);
        RenameResultSummary summary;
        // The source is "/src/" plus the last part of the destination, "/src/a.jpg" for the first
        // row. It lies outside the destination folders, which alone give the expected phrase.
        for (const QString &to : destinations)
            summary.operations.append({QStringLiteral("/src/") + to.section(u'/', -1), to});
        const std::optional<QString> result = summary.locationPhrase();
        if (phrase.isNull())
            QVERIFY(!result);
        else
            QCOMPARE(result.value_or(QStringLiteral("<none>")), phrase);
    }

    void failureReport_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("report");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("/Users/me/Photos/a.jpg: R");
        // Each failure gives one line of folder, slash, name, colon and reason. Lines are joined
        // by a break, with none after the last.
        QTest::newRow("two") << 2 << QStringLiteral("/Users/me/Photos/a.jpg: R\n/Users/me/Photos/a.jpg: R");
    }

    void failureReport()
    {
        QFETCH(int, count);
        QFETCH(QString, report);
        RenameResultSummary summary;
        for (int i = 0; i < count; ++i)
            summary.failures.append({QStringLiteral("a.jpg"), QStringLiteral("/Users/me/Photos"), QStringLiteral("R")});
        QCOMPARE(summary.failureReport(), report);
        // The two failures have the same name, folder and reason, yet need different ids to be
        // told apart.
        if (count == 2)
            QVERIFY(summary.failures[0].id != summary.failures[1].id);
    }
};

QTEST_GUILESS_MAIN(TestRenameResultSummary)
#include "tst_renameresultsummary.moc"
