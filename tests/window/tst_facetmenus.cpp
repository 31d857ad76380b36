#include "FileTableFixture.h"
#include "window/FacetMenus.h"
#include "window/FilterBar.h"

#include <QMenu>
#include <QTimer>

namespace {

FilterBar *filterBar(TableFixture &f)
{
    return f.window->findChild<FilterBar *>();
}

// The picture of one entry of the open menu.
QImage entryPicture(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return menu->grab(menu->actionGeometry(action)).toImage();
    }
    return {};
}

// The open menu of a facet button, laid out as the user sees it, with no entry under the
// pointer.
QMenu *openMenu(FacetMenu *button)
{
    QMenu *menu = button->menu();
    emit menu->aboutToShow();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    if (!QTest::qWaitForWindowExposed(menu))
        qWarning("the menu did not show");
    menu->setActiveAction(nullptr);
    QApplication::processEvents();
    return menu;
}

} // namespace

class TestFacetMenus : public QObject
{
    Q_OBJECT

private slots:
    // A chosen kind shows a check mark beside its symbol: its entry is drawn differently
    // from the same entry not chosen, and the difference lies before the symbol.
    void aChosenKindShowsACheckMark()
    {
        TableFixture f({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.txt")});
        FacetMenu *kinds = filterBar(f)->kindMenu();
        const QString images = FacetMenus::kindEntry(FileKind::image, 2);

        QMenu *menu = openMenu(kinds);
        const QImage unchosen = entryPicture(menu, images);
        menu->close();
        QVERIFY(!unchosen.isNull());

        f.model().toggleKindFilter(FileKind::image);
        f.settle();
        menu = openMenu(kinds);
        const QImage chosen = entryPicture(menu, images);
        saveScreenshot(menu, QStringLiteral("kind-menu-chosen"));
        menu->close();
        QCOMPARE(chosen.size(), unchosen.size());

        // The columns that differ all stand left of where the text starts.
        int firstDiffering = -1;
        for (int x = 0; x < chosen.width() && firstDiffering < 0; ++x) {
            for (int y = 0; y < chosen.height(); ++y) {
                if (chosen.pixel(x, y) != unchosen.pixel(x, y)) {
                    firstDiffering = x;
                    break;
                }
            }
        }
        QVERIFY2(firstDiffering >= 0, "the chosen kind looks like the others");
        QVERIFY(firstDiffering < 30);
    }

    // Once its menu closes, a facet button that the pointer has left is drawn without the
    // frame it had while the pointer was on it.
    void aFacetButtonLosesItsFrameWhenItsMenuCloses()
    {
        TableFixture f({QStringLiteral("a.jpg"), QStringLiteral("c.txt")});
        FacetMenu *kinds = filterBar(f)->kindMenu();
        QCursor::setPos(f.window->mapToGlobal(QPoint(5, f.window->height() - 5)));
        QApplication::processEvents();
        const QImage plain = kinds->grab().toImage();

        QTest::mouseMove(kinds);
        QTRY_VERIFY(kinds->underMouse());
        // The menu takes the pointer; a choice below the button closes it.
        QTimer::singleShot(200, kinds, [kinds, &f] {
            QCursor::setPos(f.window->mapToGlobal(QPoint(5, f.window->height() - 5)));
            kinds->menu()->close();
        });
        QTest::mouseClick(kinds, Qt::LeftButton);
        QTRY_VERIFY(!kinds->menu()->isVisible());
        QApplication::processEvents();
        QCOMPARE(kinds->grab().toImage(), plain);
    }
};

QTEST_MAIN(TestFacetMenus)
#include "tst_facetmenus.moc"
