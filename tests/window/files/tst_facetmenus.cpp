#include "window/FileTableFixture.h"
#include "window/files/FacetMenus.h"
#include "window/files/FilterBar.h"

#include <QMenu>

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
    // A chosen kind shows the check mark that a chosen extension shows, in the same
    // column, and keeps its symbol beside it.
    void aChosenKindShowsACheckMark()
    {
        TableFixture f({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.txt")});
        FacetMenu *kinds = filterBar(f)->kindMenu();
        FacetMenu *extensions = filterBar(f)->extensionMenu();
        const QString images = FacetMenus::kindEntry(FileKind::image, 2);
        QMenu *menu = openMenu(kinds);
        const QImage unchosen = entryPicture(menu, images);
        menu->close();

        f.model().toggleKindFilter(FileKind::image);
        f.model().toggleExtensionFilter(QStringLiteral("jpg"));
        f.settle();
        menu = openMenu(kinds);
        const QImage chosen = entryPicture(menu, images);
        saveScreenshot(menu, QStringLiteral("kind-menu-chosen"));
        menu->close();
        menu = openMenu(extensions);
        const QImage chosenExtension = entryPicture(menu, FacetMenus::extensionEntry(QStringLiteral("jpg"), 2));
        menu->close();
        QVERIFY(!chosen.isNull() && !unchosen.isNull() && !chosenExtension.isNull());

        // The check column: the same check mark in both menus.
        const auto checkColumn = [](const QImage &entry) {
            return entry.copy(QRect(0, entry.height() / 2 - 8, 24, 16));
        };
        QCOMPARE(checkColumn(chosen), checkColumn(chosenExtension));
        QVERIFY(checkColumn(chosen) != checkColumn(unchosen));
        // Past it, the symbol and the text as they were.
        const QRect rest(30, 0, 70, chosen.height());
        QCOMPARE(chosen.copy(rest), unchosen.copy(rest));
    }

    // Once its menu closes, a facet button that the pointer has left is drawn without the
    // frame it had while the pointer was on it. On an X server the button gets no Leave
    // event while its menu has the pointer, so it still counts itself under the mouse.
    void aFacetButtonLosesItsFrameWhenItsMenuCloses()
    {
        TableFixture f({QStringLiteral("a.jpg"), QStringLiteral("c.txt")});
        FacetMenu *kinds = filterBar(f)->kindMenu();
        const QPoint away = f.window->mapToGlobal(QPoint(5, f.window->height() - 5));
        QCursor::setPos(away);
        QApplication::processEvents();
        const QImage plain = kinds->grab().toImage();

        QTest::mouseMove(kinds);
        QTRY_VERIFY(kinds->underMouse());
        QCursor::setPos(kinds->mapToGlobal(kinds->rect().center()));
        const QImage framed = kinds->grab().toImage();
        QVERIFY(framed != plain);

        // The menu took the pointer, and a choice below the button closed it.
        QMenu *menu = openMenu(kinds);
        QCursor::setPos(away);
        menu->close();
        kinds->setAttribute(Qt::WA_UnderMouse, true);
        QApplication::processEvents();
        QCOMPARE(kinds->grab().toImage(), plain);
    }
};

QTEST_MAIN(TestFacetMenus)
#include "tst_facetmenus.moc"
