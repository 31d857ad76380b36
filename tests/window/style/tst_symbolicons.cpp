#include "model/FileKind.h"
#include "window/style/SymbolIcons.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

namespace {

// The colour of the most opaque pixel of the icon drawn at 16 by 16.
QColor inkOf(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    const QImage image = icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > ink.alpha())
                ink = pixel;
        }
    }
    return ink;
}

} // namespace

class TestSymbolIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Offscreen there is no desktop theme: the fallback must supply one.
        SymbolIcons::ensureIconTheme();
        QVERIFY(!QIcon::themeName().isEmpty());
    }

    // Every symbol the window names, the file kinds' included, draws something.
    void everySymbolHasAnIcon_data()
    {
        QTest::addColumn<QString>("symbol");
        for (const QString &symbol : SymbolIcons::knownSymbols())
            QTest::newRow(qPrintable(symbol)) << symbol;
    }

    void everySymbolHasAnIcon()
    {
        QFETCH(QString, symbol);
        const QIcon icon = SymbolIcons::icon(symbol);
        QVERIFY(!icon.isNull());
        QVERIFY(inkOf(icon).alpha() > 0);
    }

    // On a display of ratio 2, a 16 point icon has 32 pixels and draws 16 points wide.
    void pixmapsFollowTheDevicePixelRatio_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("theme") << QStringLiteral("trash");
        QTest::newRow("bundled") << QStringLiteral("sparkles");
    }
    void pixmapsFollowTheDevicePixelRatio()
    {
        QFETCH(QString, symbol);
        for (const qreal ratio : {1.0, 2.0, 3.0}) {
            const QPixmap pixmap = SymbolIcons::icon(symbol).pixmap(QSize(16, 16), ratio);
            QCOMPARE(pixmap.size(), QSize(16, 16) * ratio);
            QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(16, 16));
        }
    }

    void fileKindsAreMapped()
    {
        for (FileKind kind : FileKinds::all())
            QVERIFY2(!SymbolIcons::themeName(FileKinds::symbolName(kind)).isEmpty(),
                     qPrintable(FileKinds::symbolName(kind)));
        QVERIFY(SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
    }

    // Symbolic icons come in one dark grey; drawn, they take the palette's text colour
    // (so they stay visible on a dark palette) or the colour asked for.
    void iconsAreTinted()
    {
        const QPalette original = QApplication::palette();
        QPalette dark = original;
        dark.setColor(QPalette::Active, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        const QColor ink = inkOf(SymbolIcons::icon(QStringLiteral("trash")));
        QCOMPARE(ink.rgb(), QColor(0xee, 0xee, 0xee).rgb());
        QApplication::setPalette(original);

        const QColor orange(0xe6, 0x7e, 0x22);
        const QIcon warning = SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), orange);
        QCOMPARE(inkOf(warning).rgb(), orange.rgb());
        QVERIFY(inkOf(warning, QIcon::Disabled).alpha() < inkOf(warning).alpha());
    }
};

QTEST_MAIN(TestSymbolIcons)
#include "tst_symbolicons.moc"
