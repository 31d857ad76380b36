#include "window/FilesHostFixture.h"
#include "support/ShownText.h"
#include "window/ColumnPane.h"
#include "window/files/FileTable.h"
#include "window/files/FileTableModel.h"
#include "window/preview/PreviewWindow.h"
#include "window/style/FittedLabel.h"
#include "window/result/RenameResultFailureList.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QToolTip>
#include <QWindow>

namespace {

// Names as another program, a download or a colleague may make them: to a label in its
// default format each is markup (bold, a picture, an entity).
const QString folderName = QStringLiteral("<b>Trip<b> <img src=x.png>");
const QString fileName = QStringLiteral("<i>Day 1<i> &amp; more.txt");
const QString longName = QStringLiteral("<b>Holiday<b> ") + QString(90, u'x') + QStringLiteral(".txt");
const QString renamerName = QStringLiteral("<b>Photos<b> by <i>date<i> ") + QString(60, u'y');

// The labels of every window on screen that take their text for markup although it holds
// one of the names above.
QStringList labelsShowingMarkup()
{
    QStringList found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QLatin1String("<b>"))
                && showsAsMarkup(label->textFormat(), label->text()))
                found.append(label->text());
        }
    }
    return found;
}

// Whether a label on screen shows `text` exactly.
bool labelShows(const QString &text)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisible() && shownText(label) == text)
                return true;
        }
    }
    return false;
}

// The tooltip a pointer resting at `at` of `widget` gets, as the user reads it.
QString toolTipAt(QWidget *widget, QPoint at)
{
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return shownToolTip();
}

} // namespace

// Text that comes from outside (names of files and folders, renamers from a shared file,
// messages that quote them) is shown as it stands wherever the window shows it: in labels,
// in alerts and in tooltips, which all take text that looks like markup for markup.
class TestOutsideText : public QObject
{
    Q_OBJECT

private slots:
    void namesShowAsTheyStand_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("result screen") << "result";
        QTest::newRow("result screen's failures") << "failures";
        QTest::newRow("alert") << "alert";
        QTest::newRow("file list tooltip") << "list";
        QTest::newRow("column title tooltip") << "title";
        QTest::newRow("preview window title") << "preview";
    }
    void namesShowAsTheyStand()
    {
        QFETCH(QString, place);
        FilesHost host;
        const QString folder = host.list.path(folderName);
        makeFiles(folder, {fileName, longName});
        host.list.load(folder);
        host.settle();
        QCOMPARE(host.model().rows().size(), 2);

        if (place == QLatin1String("result")) {
            host.rename();
            QVERIFY(host.resultOnTop());
            QVERIFY(labelShows(QStringLiteral("Your files are renamed in \u201C") + folderName + QStringLiteral("\u201D.")));
        } else if (place == QLatin1String("failures")) {
            QVERIFY(QFile::remove(folder + u'/' + fileName));
            host.rename();
            QListView *rows = host.result->failureList()->rows();
            QVERIFY(rows->isVisible());
            const QRect row = rows->visualRect(rows->model()->index(0, 0));
            QCOMPARE(toolTipAt(rows->viewport(), row.center()), folder);
        } else if (place == QLatin1String("alert")) {
            const QString message = QStringLiteral("\u201C") + fileName + QStringLiteral("\u201D couldn\u2019t be opened.");
            host.model().setStatusMessage(message);
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            QVERIFY(labelShows(message));
        } else if (place == QLatin1String("list")) {
            FileTable *table = host.window->findChild<FileTable *>();
            const int at = host.model().visibleRows().first().oldName == longName ? 0 : 1;
            const QRect cell = table->visualRect(table->fileModel()->index(at, FileTableModel::NameColumn));
            QCOMPARE(toolTipAt(table->viewport(), cell.center()), longName);
        } else if (place == QLatin1String("title")) {
            host.model().renameRenamer(host.model().renamers().first().uuid, renamerName);
            host.settle();
            FittedLabel *title = nullptr;
            for (ColumnPane *column : host.window->findChildren<ColumnPane *>()) {
                for (FittedLabel *label : column->findChildren<FittedLabel *>()) {
                    if (label->text() == renamerName)
                        title = label;
                }
            }
            QVERIFY(title && title->isCut());
            QCOMPARE(toolTipAt(title, title->rect().center()), renamerName);
        } else if (place == QLatin1String("preview")) {
            // A title takes "[*]" for the mark of unsaved changes.
            const QString name = QStringLiteral("Draft [*] <b>v2<b>.txt");
            makeFiles(folder, {name});
            PreviewWindow window;
            window.setUrls({QUrl::fromLocalFile(folder + u'/' + name)}, 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.windowHandle()->title(), name);
            QCOMPARE(labelsShowingMarkup(), QStringList());
        }
        QCOMPARE(labelsShowingMarkup(), QStringList());
        saveScreenshot(host.window.get(), QStringLiteral("window-outside-text-") + place);
    }
};

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
