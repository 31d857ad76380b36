// The filter bar over a long list: what is typed narrows the table once the rows shown are
// worked out, also while the new names are still being computed.
#include "window/FilesHostFixture.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int fileCount = 2500;
static_assert(fileCount >= RenamePreviewViewModel::filterInBackgroundFrom);

} // namespace

class TestFilterBar : public QObject
{
    Q_OBJECT

private slots:
    void typingNarrowsALongList_data()
    {
        QTest::addColumn<bool>("namesPending");
        QTest::newRow("names known") << false;
        QTest::newRow("names still being computed") << true;
    }

    void typingNarrowsALongList()
    {
        QFETCH(bool, namesPending);
        FilesHost f(numberedNames(fileCount), {partyAction()});
        if (namesPending) {
            ControllerTestAccess::recomputePreview(f.model());
            f.list.t.runner->deliver(f.list.lastJob()); // the first range
            QVERIFY(f.model().isPreviewIncomplete());
        }
        auto *field = f.window->findChild<QLineEdit *>(QStringLiteral("filterField"));
        auto *table = f.window->findChild<FileTable *>();
        QVERIFY(field && table);
        FileTableModel &rows = *table->fileModel();
        QCOMPARE(rows.rowCount(), fileCount);

        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("party"));
        QApplication::processEvents();
        // The table keeps what it showed until the rows for the text are worked out.
        QCOMPARE(rows.rowCount(), fileCount);
        QVERIFY(f.model().isFilteringRows());

        f.settle();
        QVERIFY(!f.model().isPreviewIncomplete());
        QCOMPARE(rows.rowCount(), fileCount / 10);
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QString name = rows.index(row, FileTableModel::NewNameColumn).data().toString();
            QVERIFY2(name.startsWith(QStringLiteral("party_")), qPrintable(name));
        }
        QVERIFY(f.status->fileCount()->text().startsWith(QStringLiteral("250 of ")));
        QCOMPARE(field->text(), QStringLiteral("party"));

        // Cleared with one key press: every file at once.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(rows.rowCount(), fileCount);
    }
};

QTEST_MAIN(TestFilterBar)
#include "tst_filterbar.moc"
