#include "window/FileTableFixture.h"
#include "window/files/FilesToolbar.h"
#include "window/files/LoadOverlay.h"

#include <QProgressBar>

namespace {

// What `widget` shows now, or within `area` of it.
QImage picture(QWidget *widget, const QRect &area = {})
{
    return widget->grab(area.isNull() ? widget->rect() : area).toImage();
}

// Whether the picture of `widget` (or of `area` in it) changes by itself, as a spinner
// that turns does within a few of its ticks; a spinner that stands still never does.
bool turns(QWidget *widget, const QRect &area = {})
{
    const QImage first = picture(widget, area);
    return QTest::qWaitFor([&] { return picture(widget, area) != first; }, 2000);
}

} // namespace

// Every spinner of the window turns while it is shown: two pictures of it a tick apart
// differ.
class TestSpinners : public QObject
{
    Q_OBJECT

private slots:
    // The spinner in the badge column of a row whose new name is being computed.
    void aPendingRowsSpinnerTurns()
    {
        TableFixture f;
        f.showNamesPending({0});
        QVERIFY(f.tableModel().rowAt(0).isNamePending);
        const QRect badge = f.table->visualRect(f.tableModel().index(0, FileTableModel::BadgeColumn));
        QVERIFY(turns(f.table->viewport(), badge));
    }

    // The toolbar's busy indicator while a scan runs.
    void theToolbarsBusyIndicatorTurns()
    {
        TableFixture f;
        makeFiles(f.list.path(QStringLiteral("more")), {"f.txt"});
        f.list.add(f.list.path(QStringLiteral("more")));
        QApplication::processEvents();
        QVERIFY(f.model().isBusy());
        QWidget *indicator = f.window->findChild<FilesToolbar *>()->busyIndicator();
        QVERIFY(indicator->isVisible());
        QVERIFY(turns(indicator));
        f.settle();
    }

    // The load card's bar while the count of what is to come is not known.
    void theLoadCardsOpenEndedBarMoves()
    {
        QWidget host;
        host.resize(500, 400);
        auto *overlay = new LoadOverlay([] {}, &host);
        overlay->setGeometry(host.rect());
        RenamePreviewViewModel::LoadStatus scanning;
        scanning.kind = RenamePreviewViewModel::LoadStatus::Kind::scanning;
        scanning.count = 12;
        overlay->setStatus(scanning);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(turns(overlay->progressBar()));
    }
};

QTEST_MAIN(TestSpinners)
#include "tst_spinners.moc"
