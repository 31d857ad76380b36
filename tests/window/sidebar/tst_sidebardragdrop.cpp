/*
 * Sends drag events straight to the tree's viewport and checks where the dragged item lands, which
 * drags are refused and which folder header is highlighted. Apart from the payload table, the
 * tests open a window on the library from makeLibrary(), take drag data from the sidebar model or
 * forge it, choose a point with pointIn(), and pass both to hover() or drop(). The outcome is read
 * back from the controller, and for the drop table from the preferences file as well.
 */
#include "window/sidebar/SidebarFixture.h"

#include <QDrag>
#include <QMimeData>

// Lets the optional item serve as a test data column, which stores its values in QVariant.
Q_DECLARE_METATYPE(std::optional<SidebarDragItem>)

namespace {

enum class Zone { top, middle, bottom };

// A point in the row's top edge, its middle or its bottom edge, where Qt draws the line
// above the row, marks the row itself, or draws the line below it.
QPoint pointIn(SidebarTree *tree, const QModelIndex &index, Zone zone)
{
    // The edge points lie one pixel inside the row, so they still belong to it. A row with top 40
    // and height 24 has bottom 63, which gives y = 41 for the top zone and y = 62 for the bottom
    // one.
    const QRect rect = tree->visualRect(index);
    switch (zone) {
    case Zone::top: return {rect.center().x(), rect.top() + 1};
    case Zone::middle: return rect.center();
    case Zone::bottom: return {rect.center().x(), rect.bottom() - 1};
    }
    return rect.center();
}

// Drags `data` over the tree to `at`, as the platform delivers a drag: enter, then move.
// Answers whether the tree would take the drop there.
bool hover(SidebarTree *tree, const QMimeData *data, QPoint at)
{
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    // A refused enter ends the drag for this widget, so no move follows. An accepted enter settles
    // nothing about the position; that is the answer of the move below.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    return move.isAccepted();
}

void drop(SidebarTree *tree, const QMimeData *data, QPoint at)
{
    // The result is ignored on purpose: the drop is sent even after a refusal, so that a test can
    // show that nothing moves then either.
    hover(tree, data, at);
    QDropEvent dropped(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &dropped);
    // Runs whatever the drop left queued before the caller looks at the library.
    QCoreApplication::processEvents();
}

// The library used by the drop table, top to bottom:
//   a, b, F{c, d, e}, G{f}, E{}, g
SidebarFixture *makeLibrary()
{
    auto *f = new SidebarFixture({"a", "b", "c", "d", "e", "f", "g"}, {{"F", {"c", "d", "e"}}, {"G", {"f"}}, {"E", {}}});
    // The constructor leaves g at the top level ahead of the folders, as a, b, g, F, G, E. Moving
    // it to no folder puts it at the end, after E. The caller owns the returned fixture.
    f->model->moveRenamer(QStringLiteral("g"), std::nullopt);
    return f;
}

} // namespace

class TestSidebarDragDrop : public QObject
{
    Q_OBJECT

private slots:
    void payloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<std::optional<SidebarDragItem>>("item");
        // A payload is the kind, a colon and the id in UTF-8.
        QTest::newRow("renamer") << QByteArray("renamer:x") << std::optional(SidebarDragItem::renamer("x"));
        QTest::newRow("folder") << QByteArray("folder:y") << std::optional(SidebarDragItem::folder("y"));
        QTest::newRow("prefix alone") << QByteArray("renamer:") << std::optional(SidebarDragItem::renamer(""));
        // The text after the prefix is taken whole, so later colons remain part of the id.
        QTest::newRow("colon in the id") << QByteArray("renamer:a:b") << std::optional(SidebarDragItem::renamer("a:b"));
        QTest::newRow("no prefix") << QByteArray("junk") << std::optional<SidebarDragItem>();
        QTest::newRow("other case") << QByteArray("Renamer:x") << std::optional<SidebarDragItem>();
        QTest::newRow("empty") << QByteArray() << std::optional<SidebarDragItem>();
        QTest::newRow("not UTF-8") << QByteArray("\xFF\xFE") << std::optional<SidebarDragItem>();
        // The byte C3 opens a two-byte sequence that never gets its second byte. A valid prefix
        // does not rescue the payload.
        QTest::newRow("prefix, then not UTF-8") << QByteArray("folder:\xC3") << std::optional<SidebarDragItem>();
        QTest::newRow("non-ASCII id") << QByteArray("folder:Fotos \xC3\xA9t\xC3\xA9")
                                      << std::optional(SidebarDragItem::folder(QStringLiteral("Fotos été")));
    }

    void payloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(std::optional<SidebarDragItem>, item);
        QCOMPARE(SidebarDragItem::fromPayload(payload), item);
        // Writing the item out again must give the same bytes; rows without an item have nothing
        // to write.
        if (item)
            QCOMPARE(item->payload(), payload);
    }

    // Drops of real drag data at the rows: where the line was drawn is where the item
    // lands, and the file says so too.
    void drops_data()
    {
        QTest::addColumn<QString>("dragged"); // a renamer, or "folder:" and a folder's name
        QTest::addColumn<QString>("target");  // a renamer, "folder:" and a name, "E/" (the empty line) or "" (below the rows)
        QTest::addColumn<Zone>("zone");
        QTest::addColumn<QStringList>("sidebar");

        // The starting order as describe() gives it. The empty folder is a bare "E:" here, while
        // describeTree() adds its placeholder line.
        const QStringList unchanged{"a", "b", "F:", "F/c", "F/d", "F/e", "G:", "G/f", "E:", "g"};
        QTest::newRow("renamer from a folder onto another folder's header")
            << "c" << "folder:G" << Zone::middle << QStringList{"a", "b", "F:", "F/d", "F/e", "G:", "G/f", "G/c", "E:", "g"};
        // The line below b is slot 2 while a still counts as slot 0. Taking a out shifts the rest
        // up by one, so it ends at index 1, giving b, a.
        QTest::newRow("top level, to a later slot")
            << "a" << "b" << Zone::bottom << QStringList{"b", "a", "F:", "F/c", "F/d", "F/e", "G:", "G/f", "E:", "g"};
        QTest::newRow("in a folder, to a later slot")
            << "c" << "d" << Zone::bottom << QStringList{"a", "b", "F:", "F/d", "F/c", "F/e", "G:", "G/f", "E:", "g"};
        // Moving towards the start needs no such shift: above c is slot 0 of the folder, and that
        // is where e ends.
        QTest::newRow("in a folder, to an earlier slot")
            << "e" << "c" << Zone::top << QStringList{"a", "b", "F:", "F/e", "F/c", "F/d", "G:", "G/f", "E:", "g"};
        // With the folder open, the line under its header lies above its first renamer, so the
        // drop goes into the folder and not after it at the top level.
        QTest::newRow("below an open folder's header: first in it")
            << "a" << "folder:F" << Zone::bottom << QStringList{"b", "F:", "F/a", "F/c", "F/d", "F/e", "G:", "G/f", "E:", "g"};
        QTest::newRow("above a folder's header: top level before it")
            << "g" << "folder:F" << Zone::top << QStringList{"a", "b", "g", "F:", "F/c", "F/d", "F/e", "G:", "G/f", "E:"};
        QTest::newRow("out of a folder to the top level")
            << "d" << "a" << Zone::top << QStringList{"d", "a", "b", "F:", "F/c", "F/e", "G:", "G/f", "E:", "g"};
        QTest::newRow("into an empty folder") << "g" << "E/" << Zone::middle
                                              << QStringList{"a", "b", "F:", "F/c", "F/d", "F/e", "G:", "G/f", "E:", "E/g"};
        QTest::newRow("below the rows: end of the top level")
            << "c" << "" << Zone::middle << QStringList{"a", "b", "F:", "F/d", "F/e", "G:", "G/f", "E:", "g", "c"};
        // Folders do not nest. In this row and the next two the place lies on or inside F, so the
        // library stays as it was.
        QTest::newRow("folder onto a header") << "folder:G" << "folder:F" << Zone::middle << unchanged;
        QTest::newRow("folder between a folder's renamers") << "folder:G" << "c" << Zone::bottom << unchanged;
        QTest::newRow("folder below an open header") << "folder:G" << "folder:F" << Zone::bottom << unchanged;
        QTest::newRow("folder to the top") << "folder:G" << "a" << Zone::top
                                           << QStringList{"G:", "G/f", "a", "b", "F:", "F/c", "F/d", "F/e", "E:", "g"};
        // The folder takes its renamers along: F arrives after g with c, d and e in their old
        // order.
        QTest::newRow("folder to a later slot") << "folder:F" << "g" << Zone::bottom
                                                << QStringList{"a", "b", "G:", "G/f", "E:", "g", "F:", "F/c", "F/d", "F/e"};
        // The slot right after b is where b already is, so nothing changes.
        QTest::newRow("renamer onto itself") << "b" << "b" << Zone::bottom << unchanged;
    }

    void drops()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(Zone, zone);
        QFETCH(QStringList, sidebar);
        std::unique_ptr<SidebarFixture> f(makeLibrary());
        f->open();
        SidebarTree *tree = f->tree();
        SidebarModel *rows = f->rows();
        QCOMPARE(f->describeTree(), (QStringList{"a", "b", "F:", "F/c", "F/d", "F/e", "G:", "G/f", "E:", "E/(No renamers)", "g"}));

        // Turns the table's notation into a row: "folder:G" drops its 7-character prefix and looks
        // up G by name, "E/" loses the slash and gives the first line inside E, and other names
        // are renamer ids.
        const auto indexOf = [&](const QString &name) {
            if (name.startsWith(u"folder:"))
                return rows->folderIndex(f->folderID(name.mid(7)));
            if (name.endsWith(u'/'))
                return rows->index(0, 0, rows->folderIndex(f->folderID(name.chopped(1))));
            return rows->renamerIndex(name);
        };
        // The model makes the data itself, so it carries this process's token along with the
        // payload.
        std::unique_ptr<QMimeData> data(rows->mimeData({indexOf(dragged)}));
        QVERIFY(data);
        // An empty target means the free space under the rows: the middle of the viewport, 4
        // pixels above its bottom edge.
        const QPoint at = target.isEmpty() ? QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 4)
                                           : pointIn(tree, indexOf(target), zone);
        drop(tree, data.get(), at);
        QCOMPARE(f->describe(), sidebar);
        // The drop has to clear the highlight that hovering over a header set.
        QCOMPARE(f->view().dropTargetFolderID(), std::nullopt);
        QCOMPARE(f->describeReloaded(), sidebar);
    }

    // Only drags made by this process are taken: another token, or files, find no drop.
    void foreignDragsAreRefused()
    {
        std::unique_ptr<SidebarFixture> f(makeLibrary());
        f->open();
        SidebarTree *tree = f->tree();
        // A place where a renamer dragged from this tree would be accepted, so a refusal below is
        // due to the data and not to the position.
        const QPoint onG = pointIn(tree, f->rows()->folderIndex(f->folderID("G")), Zone::middle);
        const QStringList before = f->describe();

        QMimeData forged;
        forged.setData(SidebarDragItem::mimeType(), "renamer:a");
        // The payload is well formed and names an existing renamer; the wrong token is the sole
        // reason to refuse it.
        forged.setData(SidebarDragItem::tokenMimeType(), "not our token");
        QVERIFY(!hover(tree, &forged, onG));
        drop(tree, &forged, onG);

        QMimeData bare;
        bare.setData(SidebarDragItem::mimeType(), "renamer:a");
        QVERIFY(!hover(tree, &bare, onG));

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(f->dir.path())});
        // Offers copy, move and link, as a file manager might, so the refusal cannot come from a
        // lack of actions.
        QDragEnterEvent enter(onG, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(!enter.isAccepted());

        QCOMPARE(f->describe(), before);
        QCOMPARE(f->view().dropTargetFolderID(), std::nullopt);
    }

    // A renamer over a folder's header highlights it; elsewhere, on leaving, and for a
    // dragged folder, nothing is highlighted.
    void headerUnderADragIsHighlighted()
    {
        std::unique_ptr<SidebarFixture> f(makeLibrary());
        f->open();
        SidebarTree *tree = f->tree();
        SidebarModel *rows = f->rows();
        const QString folderG = f->folderID("G");
        std::unique_ptr<QMimeData> renamer(rows->mimeData({rows->renamerIndex("a")}));
        std::unique_ptr<QMimeData> folder(rows->mimeData({rows->folderIndex(f->folderID("F"))}));

        QVERIFY(hover(tree, renamer.get(), pointIn(tree, rows->folderIndex(folderG), Zone::middle)));
        QCOMPARE(f->view().dropTargetFolderID(), folderG);
        saveScreenshot(f->sidebar(), QStringLiteral("sidebar-drag-over-header"));

        // The drop is accepted here as well, but it goes between two renamers, so no header is its
        // target and the highlight disappears.
        QVERIFY(hover(tree, renamer.get(), pointIn(tree, rows->renamerIndex("d"), Zone::bottom)));
        QCOMPARE(f->view().dropTargetFolderID(), std::nullopt);
        saveScreenshot(f->sidebar(), QStringLiteral("sidebar-drag-between-rows"));
        // Sets the highlight again, so that the leave event has something to clear.
        QVERIFY(hover(tree, renamer.get(), pointIn(tree, rows->folderIndex(folderG), Zone::middle)));
        QDragLeaveEvent leave;
        QApplication::sendEvent(tree->viewport(), &leave);
        QCOMPARE(f->view().dropTargetFolderID(), std::nullopt);

        // A folder cannot go into another one, so the same point that took the renamer refuses it
        // and stays unmarked.
        QVERIFY(!hover(tree, folder.get(), pointIn(tree, rows->folderIndex(folderG), Zone::middle)));
        QCOMPARE(f->view().dropTargetFolderID(), std::nullopt);
    }

    // A real drag started with the mouse carries the pressed row, also a folder header,
    // which takes no selection.
    void pressingAndMovingStartsADrag()
    {
        std::unique_ptr<SidebarFixture> f(makeLibrary());
        f->open();
        SidebarTree *tree = f->tree();
        const QPoint start = pointIn(tree, f->rows()->folderIndex(f->folderID("G")), Zone::middle);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, start);
        // Moves 30 pixels with the left button reported as held, farther than Qt's default start
        // distance of 10, so the view takes it for a drag and not for a shaky click.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 30), tree->viewport()->mapToGlobal(start + QPoint(0, 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        // Without a windowing system the drag ends at once; its object goes on the next turn.
        auto *drag = tree->viewport()->findChild<QDrag *>();
        QVERIFY(drag);
        // Read before the event loop runs again, because the drag object and its data go away on
        // the next turn.
        const QByteArray carried = drag->mimeData()->data(SidebarDragItem::mimeType());
        QVERIFY(SidebarDragItem::isOwnDrag(drag->mimeData()));
        QCOMPARE(carried, QByteArray("folder:") + f->folderID("G").toUtf8());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests, pairing a slot with the
// one of the same name ending in _data.
QTEST_MAIN(TestSidebarDragDrop)
#include "tst_sidebardragdrop.moc"
