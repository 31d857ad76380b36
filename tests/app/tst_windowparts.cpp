// The main window as the application assembles it from the libraries above the window.
#include "app/WindowParts.h"
#include "editor/TemplateGallery.h"
#include "window/SidebarActions.h"
#include "window/WindowFixture.h"

#include <QAction>
#include <QTreeView>

class TestWindowParts : public QObject
{
    Q_OBJECT

private slots:
    // "New Renamer from Template…" opens the editor's gallery as the window's sheet;
    // adding a template adds its renamer, selected, and closes the sheet.
    void templateGalleryAddsARenamer()
    {
        WindowFixture f;
        RenamerViewParts parts = applicationWindowParts();
        parts.fileIntake = &f.intake;
        parts.menuBridge = &f.bridge;
        f.open(std::move(parts));
        f.view().sidebarActions()->newFromTemplate()->trigger();
        QVERIFY(f.view().showTemplates());
        auto *gallery = qobject_cast<TemplateGallery *>(f.view().templateGallerySheet());
        QVERIFY(gallery);
        QVERIFY(gallery->isVisible());

        auto *list = gallery->findChild<QTreeView *>(QStringLiteral("templateList"));
        QVERIFY(list);
        QModelIndex first;
        for (int row = 0; row < list->model()->rowCount() && !first.isValid(); ++row) {
            if (list->model()->flags(list->model()->index(row, 0)) & Qt::ItemIsSelectable)
                first = list->model()->index(row, 0);
        }
        QVERIFY(first.isValid());
        list->setCurrentIndex(first);
        const std::optional<RenamerTemplate> chosen = gallery->selectedTemplate();
        QVERIFY(chosen);
        gallery->addSelected();

        QTRY_VERIFY(!f.view().showTemplates());
        QVERIFY(!f.view().templateGallerySheet());
        QCOMPARE(f.model().renamers().size(), 2);
        QCOMPARE(f.model().selectedRenamer()->name, chosen->name);
    }
};

QTEST_MAIN(TestWindowParts)
#include "tst_windowparts.moc"
