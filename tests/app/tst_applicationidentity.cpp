#include "ShellTestSupport.h"

#include "app/ApplicationIdentity.h"
#include "app/ApplicationVersion.h"
#include "app/pages/WhatsNewLauncher.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

namespace {

// The picture the program bundles, at a size.
QImage bundledIcon(int size)
{
    return QIcon(QStringLiteral(":/app/quorvantile.svg")).pixmap(QSize(size, size)).toImage();
}

bool hasVisiblePixels(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// The application's icon where the user sees it: the title bar and the task switcher of
// every window (also on an X server without an icon theme that holds it), the header of
// What's New and the About box.
class TestApplicationIdentity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No theme to find "quorvantile" in: the program's own picture must do.
        QIcon::setThemeName(QString());
        identifyApplication();
        QVERIFY(QIcon::fromTheme(QStringLiteral("quorvantile")).isNull());
        QVERIFY(!bundledIcon(32).isNull());
        QVERIFY(hasVisiblePixels(bundledIcon(32)));
    }

    void windowsShowTheIcon()
    {
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Quorvantile"));
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowHandle());
        QCOMPARE(window.windowHandle()->icon().pixmap(QSize(32, 32)).toImage(), bundledIcon(32));
    }

    void whatsNewShowsTheIconInItsHeader()
    {
        WhatsNewLauncher launcher;
        launcher.show();
        QVERIFY(launcher.window());
        QVERIFY(QTest::qWaitForWindowExposed(launcher.window()));
        const QImage expected = bundledIcon(68);
        bool found = false;
        for (QLabel *label : launcher.window()->findChildren<QLabel *>())
            found = found || label->pixmap().toImage() == expected;
        QVERIFY(found);
        saveShot(launcher.window(), QStringLiteral("whats-new"));
    }

    void theAboutBoxShowsTheIcon()
    {
        QWidget parent;
        parent.show();
        QMessageBox *box = showAboutBox(&parent);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->iconPixmap().toImage(), bundledIcon(64));
        QVERIFY(box->text().contains(QStringLiteral("Version ") + buildVersion()));
        saveShot(box, QStringLiteral("about-box"));
        box->close();
    }
};

QTEST_MAIN(TestApplicationIdentity)
#include "tst_applicationidentity.moc"
