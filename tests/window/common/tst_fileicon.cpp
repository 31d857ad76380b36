/*
 * Checks the two steps from a file's URL to its icon: the text key that files share, and the icon
 * handed out for it. The key table goes through FileIcon::cacheKey alone, while the icon test asks
 * FileIcon::icon and compares QIcon::cacheKey to see whether two requests got the same icon. Theme
 * names are compared separately, because two different icon entries may still carry the same name.
 */
#include "window/common/FileIcon.h"

#include <QApplication>
#include <QTest>

namespace {

// Nothing is created under /tmp here: the tests pass the folder flag themselves, so the path need
// not exist.
QUrl file(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral("/tmp/") + name);
}

} // namespace

class TestFileIcon : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("key");
        QTest::newRow("lower-cased extension") << "IMG_1.JPG" << false << "jpg";
        QTest::newRow("last extension") << "backup.tar.gz" << false << "gz";
        QTest::newRow("no extension") << "README" << false << "";
        QTest::newRow("leading dot is no extension") << ".profile" << false << "";
        // A slash cannot occur in a file name, so this key can never equal the key of an
        // extension, not even that of a file ending in ".folder".
        QTest::newRow("folder") << "Photos" << true << "//folder";
        QTest::newRow("folder with a dot, or a package") << "Photos.app" << true << "//folder";
    }
    void keys()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDirectory);
        QTEST(FileIcon::cacheKey(file(name), isDirectory), "key");
    }

    void icons()
    {
        // Both cases of one extension share the cached icon.
        const QIcon upper = FileIcon::icon(file(QStringLiteral("a.JPG")), false);
        QVERIFY(!upper.isNull());
        // Copies of one QIcon keep its cacheKey, while icons built separately get different ones,
        // so equal keys show that the second request reused the first icon.
        QCOMPARE(FileIcon::icon(file(QStringLiteral("b.jpg")), false).cacheKey(), upper.cacheKey());
        // A type the theme lacks an icon of gets its group's icon.
        QVERIFY(upper.name() == QLatin1String("image-jpeg") || upper.name() == QLatin1String("image-x-generic"));

        // No extension and an unknown one: different entries, both the generic file icon.
        const QIcon none = FileIcon::icon(file(QStringLiteral("README")), false);
        const QIcon unknown = FileIcon::icon(file(QStringLiteral("x.qqzzunknown")), false);
        QCOMPARE(none.name(), QStringLiteral("application-x-generic"));
        QCOMPARE(unknown.name(), QStringLiteral("application-x-generic"));
        QVERIFY(FileIcon::cacheKey(file(QStringLiteral("README")), false) !=
                FileIcon::cacheKey(file(QStringLiteral("x.qqzzunknown")), false));

        // Every folder, whatever its name, gets the folder icon.
        const QIcon folder = FileIcon::icon(file(QStringLiteral("Photos")), true);
        QCOMPARE(folder.name(), QStringLiteral("folder"));
        QCOMPARE(FileIcon::icon(file(QStringLiteral("Report.pdf")), true).cacheKey(), folder.cacheKey());
        QVERIFY(FileIcon::icon(file(QStringLiteral("Report.pdf")), false).cacheKey() != folder.cacheKey());
    }
};

QTEST_MAIN(TestFileIcon)
#include "tst_fileicon.moc"
