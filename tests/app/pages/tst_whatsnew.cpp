/*
 * Checks when the What's New window appears, that one window is reused, and that its texts,
 * symbols and menu names are right. Whether it appears depends on three inputs: the version last
 * stored in PreferencesStore, the application version, and the LegacyStore flag for seeded
 * defaults. The last two are global to the process, so tests set them before using a launcher and
 * cleanup() resets them. The remaining tests compare the window, the icons and the menu bar with
 * whatsNewHighlights().
 */
#include "app/ShellTestSupport.h"

#include "app/pages/WhatsNewHighlight.h"
#include "app/pages/WhatsNewLauncher.h"
#include "app/pages/WhatsNewView.h"
#include "model/RenamerStorage.h"
#include "platform/PreferencesStore.h"
#include "window/style/SymbolIcons.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestWhatsNew : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each row, so no version or seeded flag carries over into the next.
    void cleanup()
    {
        QCoreApplication::setApplicationVersion(QString());
        LegacyStore::setDidSeedDefaults(false);
    }

    // An invalid QVariant() in "stored" means that the key is absent. Only then does "seeded"
    // decide: seeded defaults mark a fresh install, which stays quiet, while kept renamers mean
    // that the program was used before. With a version stored, any difference shows the window.
    void showIfNeeded_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QVariant>("storedAfter");

        QTest::newRow("fresh install") << QVariant() << true << "1.1" << false << QVariant("1.1");
        QTest::newRow("first launch with the key, renamers kept") << QVariant() << false << "1.1" << true << QVariant("1.1");
        QTest::newRow("update") << QVariant("1.0") << false << "1.1" << true << QVariant("1.1");
        QTest::newRow("update on a launch that seeded") << QVariant("1.0") << true << "1.1" << true << QVariant("1.1");
        // Going from 2.0 back to 1.1 shows the window too: versions are compared for being
        // different, not for which is newer.
        QTest::newRow("older version after a newer one") << QVariant("2.0") << false << "1.1" << true << QVariant("1.1");
        QTest::newRow("no version set reads 0.0") << QVariant() << false << "" << true << QVariant("0.0");
        // Equal texts store nothing: the number stays a number.
        QTest::newRow("same version") << QVariant(qint64(2)) << false << "2" << false << QVariant(qint64(2));
    }

    void showIfNeeded()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, seeded);
        QFETCH(QString, version);
        QFETCH(bool, shown);
        QFETCH(QVariant, storedAfter);

        PreferencesStore store;
        // Leaves the key absent for the rows without a stored version, rather than storing an
        // invalid value.
        if (stored.isValid())
            store.setValue(WhatsNewLauncher::lastVersionKey, stored);
        LegacyStore::setDidSeedDefaults(seeded);
        QCoreApplication::setApplicationVersion(version);

        WhatsNewLauncher launcher;
        QCOMPARE(launcher.showIfNeeded(store), shown);
        // When nothing is to be shown, the window is not even created.
        QCOMPARE(launcher.window() != nullptr, shown);
        if (shown)
            QVERIFY(launcher.window()->isVisible());
        const QVariant after = store.value(WhatsNewLauncher::lastVersionKey);
        // Qt compares numeric variants by value, so a qint64 and an int holding 2 would count as
        // equal; the type is therefore checked on its own.
        QCOMPARE(after.metaType(), storedAfter.metaType());
        QCOMPARE(after, storedAfter);

        // A second launch of the same version shows nothing.
        WhatsNewLauncher again;
        // A new launcher on the same store acts as the next start of the program. It stays quiet
        // because the first one left the current version stored.
        QVERIFY(!again.showIfNeeded(store));
        QVERIFY(!again.window());
    }

    // Showing twice gives one window; Continue hides it and the next show brings the same
    // window back; Return presses Continue.
    void oneWindowShownAgain()
    {
        WhatsNewLauncher launcher;
        launcher.show();
        QDialog *window = launcher.window();
        QVERIFY(window && window->isVisible());
        launcher.show();
        QCOMPARE(launcher.window(), window);
        int count = 0;
        // Searches all top-level windows by title, since a stray second window would not show in
        // launcher.window(). Each match adds 1, as a bool.
        for (QWidget *top : QApplication::topLevelWidgets())
            count += top->windowTitle() == QStringLiteral("What's New") && top->isVisible();
        QCOMPARE(count, 1);

        auto *view = window->findChild<WhatsNewView *>();
        QVERIFY(view);
        // Return reaches Continue only through its being the dialog's default button.
        QVERIFY(view->continueButton()->isDefault());
        view->continueButton()->click();
        QVERIFY(!window->isVisible());
        launcher.show();
        QCOMPARE(launcher.window(), window);
        QVERIFY(window->isVisible());

        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The key is sent to the dialog, not to the button, so QDialog has to pass it on to the
        // default button.
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!window->isVisible());
    }

    // The window is 480 wide, cannot be resized, minimised or maximised, and its height fits
    // its content: no text is cut off.
    void fixedWidthAndFittingHeight()
    {
        // Set before the window is built, so that the version label can read "Version 1.2.3".
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        WhatsNewLauncher launcher;
        launcher.show();
        QDialog *window = launcher.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->width(), 480);
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->windowTitle(), QStringLiteral("What's New"));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);

        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        QStringList texts;
        for (QLabel *label : labels) {
            if (label->text().isEmpty())
                continue;
            texts.append(label->text());
            // A wrapped label needs more height the narrower it is, so its need is computed for
            // the width it really got; a label on one line needs its size hint.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(label->height() >= needed, qPrintable(label->text()));
            // right() is x + width - 1, hence the strict comparison: a label at x 40, 440 wide,
            // ends at 479 and just fits a parent 480 wide.
            QVERIFY2(label->geometry().right() < label->parentWidget()->width(), qPrintable(label->text()));
        }
        QVERIFY(texts.contains(QStringLiteral("What's New in Quorvantile")));
        QVERIFY(texts.contains(QStringLiteral("Version 1.2.3")));
        // Looks for every highlight in the labels, so an entry added to the list but not displayed
        // fails here.
        for (const WhatsNewHighlight &highlight : whatsNewHighlights()) {
            QVERIFY(texts.contains(highlight.title));
            QVERIFY(texts.contains(highlight.detail));
        }
        QPushButton *button = window->findChild<WhatsNewView *>()->continueButton();
        QVERIFY(button->geometry().bottom() < button->parentWidget()->height());
        saveShot(window, QStringLiteral("whats-new"));
    }

    // Every symbol of the list is drawn, in its own tint.
    void symbolsAreDrawnInTheirTint()
    {
        for (const WhatsNewHighlight &highlight : whatsNewHighlights()) {
            // The loops below use the image's own size, since a pixmap asked for at 22×22 can hold
            // more pixels on a scaled display.
            const QImage image = SymbolIcons::icon(highlight.symbol, highlight.tint).pixmap(QSize(22, 22)).toImage();
            QVERIFY2(!image.isNull(), qPrintable(highlight.symbol));
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Smoothed edges are partly transparent and their colour can be off through
                    // rounding, so only fully opaque pixels are compared with the tint.
                    if (pixel.alpha() < 255)
                        continue;
                    ++inked;
                    QCOMPARE(pixel.rgb(), highlight.tint.rgb());
                }
            }
            // A blank picture would pass the colour check without a single comparison; more than
            // 10 opaque pixels prove that something was drawn.
            QVERIFY2(inked > 10, qPrintable(highlight.symbol));
        }
        QVERIFY(SymbolIcons::icon(QStringLiteral("no.such.symbol"), Qt::red).isNull());
    }

    // Where the icon theme has no such symbol, the picture bundled with the program is
    // drawn instead.
    void bundledSymbolsStandInForTheTheme()
    {
        // Called before the theme settings are read, so the values put back at the end are the
        // ones in force after it.
        SymbolIcons::ensureIconTheme();
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        const QString fallback = QIcon::fallbackThemeName();
        // With no search paths and a theme name that matches nothing, neither the theme nor its
        // fallback can supply a picture.
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QStringLiteral("none"));
        QIcon::setFallbackThemeName(QStringLiteral("none"));
        for (const QString symbol : {"rectangle.stack", "text.cursor", "book"}) {
            const QImage image = SymbolIcons::icon(symbol, Qt::red).pixmap(QSize(22, 22)).toImage();
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    inked += image.pixelColor(x, y).alpha() == 255 ? 1 : 0;
            }
            QVERIFY2(inked > 10, qPrintable(symbol));
        }
        // A name without a bundled picture gives a null icon, so the pictures found above did not
        // come from a general placeholder.
        QVERIFY(SymbolIcons::icon(QStringLiteral("camera"), Qt::red).isNull());
        // The icon theme belongs to the whole process, so later tests would otherwise run without
        // one.
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(fallback);
    }

    // The menu paths the highlights name are items of the menu bar.
    void highlightsNameExistingMenuItems()
    {
        // Takes a menu name, " > " and the shortest text without a full stop or comma that is
        // followed by one of the three verbs. From "View > Sidebar shows the list" it takes "View
        // > Sidebar"; the lookahead leaves the verb out. A highlight worded with another verb is
        // not matched.
        static const QRegularExpression path(QStringLiteral("(File|Edit|View|Renamer|Help) > [^.,]*?(?=( shows| adds| explains))"));
        int found = 0;
        for (const WhatsNewHighlight &highlight : whatsNewHighlights()) {
            QRegularExpressionMatchIterator it = path.globalMatch(highlight.detail);
            while (it.hasNext()) {
                const QString named = it.next().captured(0);
                QVERIFY2(knownMenuPaths().contains(named), qPrintable(named));
                ++found;
            }
        }
        // Without the count, a reworded highlight that the pattern no longer matches would go
        // unchecked. The number has to change when a highlight gains or loses a menu path.
        QCOMPARE(found, 3);
    }
};

QTEST_MAIN(TestWhatsNew)
#include "tst_whatsnew.moc"
