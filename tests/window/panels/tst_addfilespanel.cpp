#include "window/panels/PanelFixture.h"
#include "window/WindowFixture.h"
#include "platform/NativePath.h"
#include "platform/StoredBool.h"
#include "support/AccessibilityAudit.h"
#include "window/panels/AddFilesPanel.h"
#include "window/panels/FolderEntriesModel.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace {

// A folder "pick" with files, a subfolder with a file, a pipe, a link to the subfolder, a
// hidden file and a name that is not UTF-8.
struct PickFolder
{
    QString path;
    QByteArray undecodable; // the bytes of that name

    explicit PickFolder(const QString &root)
    {
        path = root + QStringLiteral("/pick");
        makeFiles(path, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral(".hidden")});
        makeFiles(path + QStringLiteral("/sub"), {QStringLiteral("c.txt")});
        makeFifo(path + QStringLiteral("/pipe"));
        QFile::link(path + QStringLiteral("/sub"), path + QStringLiteral("/linked"));
        undecodable = QByteArray("caf\xFF.txt");
        makeFileWithBytes(QFile::encodeName(path) + '/' + undecodable);
    }
    // QDir cannot remove a name it cannot decode.
    ~PickFolder() { ::unlink((QFile::encodeName(path) + '/' + undecodable).constData()); }
};

QStringList rowNames(const RenamePreviewViewModel &model)
{
    QStringList names;
    for (const RenameRow &row : model.rows())
        names.append(row.oldName);
    names.sort();
    return names;
}

QStringList shownNames(AddFilesPanel *panel)
{
    QStringList names;
    for (int row = 0; row < panel->entries()->rowCount(); ++row)
        names.append(panel->entries()->entry(row).displayName);
    return names;
}

} // namespace

class TestAddFilesPanel : public QObject
{
    Q_OBJECT

private:
    // Opens the panel through the window's hook and shows `folder` in it.
    AddFilesPanel *openPanel(PanelFixture &f, const QString &folder)
    {
        if (!f.view)
            f.open();
        f.view->presentAddFilesPanel();
        AddFilesPanel *panel = nullptr;
        for (AddFilesPanel *candidate : f.view->findChildren<AddFilesPanel *>()) {
            if (candidate->isVisible())
                panel = candidate;
        }
        if (!panel)
            return nullptr;
        // The offscreen platform leaves its parent active; keys must reach the panel.
        panel->activateWindow();
        if (!QTest::qWaitFor([panel] { return QApplication::activeWindow() == panel; }))
            return nullptr;
        panel->showFolder(QFile::encodeName(folder));
        f.settle();
        return panel;
    }

    void clickName(AddFilesPanel *panel, const QByteArray &name, Qt::KeyboardModifiers modifiers = {})
    {
        const int row = panel->entries()->rowOfName(name);
        QVERIFY2(row >= 0, name.constData());
        const QModelIndex index = panel->entries()->index(row, FolderEntriesModel::nameColumn);
        panel->fileView()->scrollTo(index);
        QTest::mouseClick(panel->fileView()->viewport(), Qt::LeftButton, modifiers,
                          panel->fileView()->visualRect(index).center());
    }

private slots:
    // Add passes what the boxes say, the greyed "Also list folders" aside when only folders
    // are listed; the controller keeps the options and stores them.
    void addPassesAndStoresTheChosenOptions_data()
    {
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("alsoFolders");
        QTest::addColumn<bool>("onlyFolders");
        QTest::addColumn<bool>("includeFolders");
        QTest::addColumn<bool>("foldersOnly");
        QTest::newRow("all off") << false << false << false << false << false;
        QTest::newRow("subfolders") << true << false << false << false << false;
        QTest::newRow("also folders") << true << true << false << true << false;
        QTest::newRow("only folders, greyed box off") << false << false << true << true << true;
        QTest::newRow("only folders, greyed box on") << true << true << true << true << true;
    }

    void addPassesAndStoresTheChosenOptions()
    {
        QFETCH(bool, subfolders);
        QFETCH(bool, alsoFolders);
        QFETCH(bool, onlyFolders);
        QFETCH(bool, includeFolders);
        QFETCH(bool, foldersOnly);
        PanelFixture f;
        PickFolder pick(f.path());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        panel->subfoldersBox()->setChecked(subfolders);
        panel->alsoFoldersBox()->setChecked(alsoFolders);
        panel->onlyFoldersBox()->setChecked(onlyFolders);
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        f.settle();

        QCOMPARE(f.model->includeSubfolders(), subfolders);
        QCOMPARE(f.model->includeFolders(), includeFolders);
        QCOMPARE(f.model->foldersOnly(), foldersOnly);
        QVERIFY(!f.model->rows().isEmpty());
        // Stored, and read back by the next controller and the next panel.
        f.store->flush();
        SessionTestEnvironment later;
        later.store = std::make_shared<PreferencesStore>(f.preferencesPath());
        RenamePreviewViewModel reread(std::nullopt, later.store, later.env());
        QCOMPARE(reread.includeSubfolders(), subfolders);
        QCOMPARE(reread.includeFolders(), includeFolders);
        QCOMPARE(reread.foldersOnly(), foldersOnly);
        AddFilesPanel *next = openPanel(f, pick.path);
        QVERIFY(next && next != panel);
        QCOMPARE(next->subfoldersBox()->isChecked(), subfolders);
        QCOMPARE(next->alsoFoldersBox()->isChecked(), includeFolders);
        QCOMPARE(next->onlyFoldersBox()->isChecked(), foldersOnly);
        QCOMPARE(next->alsoFoldersBox()->isEnabled(), !foldersOnly);
    }

    // Another window (a second controller on the same preferences file) changes a scan
    // option while the panel is open, or after Add while the chosen folder is being read:
    // the boxes the user leaves alone follow it, and Add keeps it, in this window, in the
    // file and in the other window; only a box the user clicks here is the user's choice.
    void anotherWindowsOptionStandsUnlessChangedHere_data()
    {
        QTest::addColumn<bool>("otherSubfolders"); // what the other window's Add chose
        QTest::addColumn<bool>("otherOnlyFolders");
        QTest::addColumn<bool>("afterAdd");   // the other window chose after this one's Add
        QTest::addColumn<QString>("clicked"); // the box the user clicks, if any
        QTest::addColumn<bool>("subfolders"); // the options after this window's Add
        QTest::addColumn<bool>("includeFolders");
        QTest::addColumn<bool>("foldersOnly");
        QTest::newRow("subfolders off there, nothing touched here")
            << false << false << false << "" << false << false << false;
        QTest::newRow("only folders on there, nothing touched here")
            << true << true << false << "" << true << true << true;
        QTest::newRow("subfolders off there, also folders on here")
            << false << false << false << "also" << false << true << false;
        QTest::newRow("subfolders off there, on again here")
            << false << false << false << "subfolders" << true << false << false;
        QTest::newRow("subfolders off there after Add, nothing touched here")
            << false << false << true << "" << false << false << false;
        QTest::newRow("subfolders off there after Add, also folders on here")
            << false << false << true << "also" << false << true << false;
    }

    void anotherWindowsOptionStandsUnlessChangedHere()
    {
        QFETCH(bool, otherSubfolders);
        QFETCH(bool, otherOnlyFolders);
        QFETCH(bool, afterAdd);
        QFETCH(QString, clicked);
        QFETCH(bool, subfolders);
        QFETCH(bool, includeFolders);
        QFETCH(bool, foldersOnly);
        PanelFixture f;
        PickFolder pick(f.path());
        QVERIFY(f.store->flush().ok());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        QVERIFY(panel->subfoldersBox()->isChecked());
        QVERIFY(!panel->alsoFoldersBox()->isChecked());
        QVERIFY(!panel->onlyFoldersBox()->isChecked());

        SessionTestEnvironment otherEnv;
        otherEnv.store = std::make_shared<PreferencesStore>(f.preferencesPath());
        RenamePreviewViewModel other(std::nullopt, otherEnv.store, otherEnv.env());
        makeFiles(f.path(QStringLiteral("elsewhere")), {QStringLiteral("e.txt")});
        const auto otherChooses = [&] {
            other.addURLs({QUrl::fromLocalFile(f.path(QStringLiteral("elsewhere")))}, otherOnlyFolders,
                          otherOnlyFolders, otherSubfolders);
            QVERIFY(otherEnv.store->flush().ok());
            QTRY_COMPARE_WITH_TIMEOUT(f.model->includeSubfolders(), otherSubfolders, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(f.model->foldersOnly(), otherOnlyFolders, 20000);
        };
        if (!afterAdd) {
            otherChooses();
            // What the user sees before clicking.
            QCOMPARE(panel->subfoldersBox()->isChecked(), otherSubfolders);
            QCOMPARE(panel->onlyFoldersBox()->isChecked(), otherOnlyFolders);
            QCOMPARE(panel->alsoFoldersBox()->isEnabled(), !otherOnlyFolders);
        }

        if (clicked == QLatin1String("also"))
            QTest::mouseClick(panel->alsoFoldersBox(), Qt::LeftButton);
        else if (clicked == QLatin1String("subfolders"))
            QTest::mouseClick(panel->subfoldersBox(), Qt::LeftButton);
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        if (afterAdd) {
            QVERIFY(f.model->rows().isEmpty()); // the urls of the folder are still being made
            otherChooses();
        }
        f.settle();

        QCOMPARE(f.model->includeSubfolders(), subfolders);
        QCOMPARE(f.model->includeFolders(), includeFolders);
        QCOMPARE(f.model->foldersOnly(), foldersOnly);
        // The scan used them.
        QCOMPARE(rowNames(*f.model).contains(QStringLiteral("c.txt")), subfolders && !foldersOnly);
        QVERIFY(f.store->flush().ok());
        const PreferencesStore written(f.preferencesPath());
        QCOMPARE(storedBool(written, QStringLiteral("ScanIncludeSubfolders")).value_or(true), subfolders);
        QCOMPARE(storedBool(written, QStringLiteral("ScanIncludeFolders")).value_or(false), includeFolders);
        QCOMPARE(storedBool(written, QStringLiteral("ScanFoldersOnly")).value_or(false), foldersOnly);
        QTRY_COMPARE_WITH_TIMEOUT(other.includeSubfolders(), subfolders, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(other.includeFolders(), includeFolders, 20000);
        QCOMPARE(other.foldersOnly(), foldersOnly);
    }

    void onlyFoldersGreysAlsoFoldersAndKeepsItsState()
    {
        PanelFixture f;
        AddFilesPanel *panel = openPanel(f, f.path());
        QVERIFY(panel);
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QCOMPARE(panel->subfoldersBox()->toolTip(),
                 QStringLiteral("Also add what\u2019s inside the folders within a folder you add."));
        panel->alsoFoldersBox()->setChecked(true);
        QTest::mouseClick(panel->onlyFoldersBox(), Qt::LeftButton);
        QVERIFY(!panel->alsoFoldersBox()->isEnabled());
        QVERIFY(panel->alsoFoldersBox()->isChecked());
        QTest::mouseClick(panel->onlyFoldersBox(), Qt::LeftButton);
        QVERIFY(panel->alsoFoldersBox()->isEnabled());
        QVERIFY(panel->alsoFoldersBox()->isChecked());
    }

    // Ctrl-click picks files and folders together; Add adds exactly those.
    void addsExactlyTheSelectedEntries()
    {
        PanelFixture f;
        PickFolder pick(f.path());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        clickName(panel, "a.txt");
        clickName(panel, "sub", Qt::ControlModifier);
        QCOMPARE(panel->chosenUrls(), (QList<QUrl>{QUrl::fromLocalFile(pick.path + QStringLiteral("/sub")),
                                                   QUrl::fromLocalFile(pick.path + QStringLiteral("/a.txt"))}));
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        f.settle();
        QTRY_COMPARE(rowNames(*f.model), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    }

    void nothingSelectedAddsTheFolderShown()
    {
        PanelFixture f;
        makeFiles(f.path(QStringLiteral("plain")), {QStringLiteral("x.txt"), QStringLiteral("y.txt")});
        AddFilesPanel *panel = openPanel(f, f.path(QStringLiteral("plain")));
        QVERIFY(panel);
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(f.path(QStringLiteral("plain")))});
        QTest::keyClick(panel->fileView(), Qt::Key_Return); // the default button
        f.settle();
        QTRY_COMPARE(rowNames(*f.model), (QStringList{QStringLiteral("x.txt"), QStringLiteral("y.txt")}));
    }

    // While Add would take the whole folder shown (nothing selected), no row looks chosen:
    // the first row, which has the keyboard's place, is drawn as the second is. Sizes say
    // "1 byte" for one byte.
    void nothingSelectedLooksLikeNothingSelected()
    {
        PanelFixture f;
        const QString folder = f.path(QStringLiteral("plain"));
        makeFiles(folder, {QStringLiteral("x.txt"), QStringLiteral("y.txt"), QStringLiteral("z.txt")});
        for (const QString &name : {QStringLiteral("x.txt"), QStringLiteral("y.txt")}) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1");
        }
        AddFilesPanel *panel = openPanel(f, folder);
        QVERIFY(panel);
        QTreeView *view = panel->fileView();
        // Reached with the keyboard, as the panel opens with it.
        view->clearFocus();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QApplication::processEvents();
        QVERIFY(view->selectionModel()->selection().isEmpty());
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(folder)});
        const auto sizeText = [panel](int row) {
            return panel->entries()->index(row, FolderEntriesModel::sizeColumn).data().toString();
        };
        QCOMPARE(sizeText(0), QStringLiteral("1 byte"));
        QCOMPARE(sizeText(2), QStringLiteral("0 bytes"));

        // The same text in both rows' size cells, so they must look alike.
        const auto sizeCell = [view, panel](int row) {
            return view->viewport()->grab(view->visualRect(panel->entries()->index(row, FolderEntriesModel::sizeColumn)))
                .toImage();
        };
        saveScreenshot(panel, QStringLiteral("add-files-nothing-selected"));
        QCOMPARE(sizeCell(0), sizeCell(1));

        // The first arrow key chooses the first row, which then looks chosen.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/x.txt"))});
        QVERIFY(sizeCell(0) != sizeCell(1));
    }

    // A name that is not UTF-8, and a pipe, which is listed and added without anything
    // waiting to read it.
    void unusualEntriesAreAddedAsTheyAre()
    {
        PanelFixture f;
        PickFolder pick(f.path());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        clickName(panel, pick.undecodable);
        clickName(panel, "pipe", Qt::ControlModifier);
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        f.settle();
        QTRY_COMPARE(f.model->rows().size(), 2);
        QList<QByteArray> paths;
        for (const RenameRow &row : f.model->rows())
            paths.append(NativePath::fromUrl(row.url));
        std::sort(paths.begin(), paths.end());
        const QByteArray folder = QFile::encodeName(pick.path);
        QCOMPARE(paths, (QList<QByteArray>{folder + "/caf\xFF.txt", folder + "/pipe"}));
    }

    // Folders first, then names in the user's collation (numbers by value, case aside);
    // the header turns the order around or sorts by size, folders still first, and the
    // selection stays on its entry.
    void namesSortByCollationFoldersFirst()
    {
        PanelFixture f;
        makeFiles(f.path(QStringLiteral("sorted")),
                  {QStringLiteral("file 10.txt"), QStringLiteral("file 9.txt"), QStringLiteral("B.txt"),
                   QStringLiteral("a.txt")});
        QDir().mkpath(f.path(QStringLiteral("sorted/zeta")));
        writeFile(f.path(QStringLiteral("sorted/a.txt")), QByteArray(11, 'a'));
        writeFile(f.path(QStringLiteral("sorted/B.txt")), QByteArray(10, 'b'));
        writeFile(f.path(QStringLiteral("sorted/file 9.txt")), QByteArray(2, '9'));
        AddFilesPanel *panel = openPanel(f, f.path(QStringLiteral("sorted")));
        QVERIFY(panel);
        QCOMPARE(shownNames(panel), (QStringList{"zeta", "a.txt", "B.txt", "file 9.txt", "file 10.txt"}));
        clickName(panel, "B.txt");
        QHeaderView *header = panel->fileView()->header();
        header->setSortIndicator(FolderEntriesModel::nameColumn, Qt::DescendingOrder);
        QCOMPARE(shownNames(panel), (QStringList{"zeta", "file 10.txt", "file 9.txt", "B.txt", "a.txt"}));
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(f.path(QStringLiteral("sorted/B.txt")))});
        // Sizes a byte apart keep their order.
        header->setSortIndicator(FolderEntriesModel::sizeColumn, Qt::AscendingOrder);
        QCOMPARE(shownNames(panel), (QStringList{"zeta", "file 10.txt", "file 9.txt", "B.txt", "a.txt"}));
        header->setSortIndicator(FolderEntriesModel::sizeColumn, Qt::DescendingOrder);
        QCOMPARE(shownNames(panel), (QStringList{"zeta", "a.txt", "B.txt", "file 9.txt", "file 10.txt"}));
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(f.path(QStringLiteral("sorted/B.txt")))});
    }

    // Ctrl+H shows and hides hidden names; the selection stays on its entries.
    void ctrlHShowsHiddenNames()
    {
        PanelFixture f;
        PickFolder pick(f.path());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        QVERIFY(!shownNames(panel).contains(QStringLiteral(".hidden")));
        clickName(panel, "b.txt");
        QTest::keyClick(panel->fileView(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(panel->showHiddenAction()->isChecked());
        QVERIFY(shownNames(panel).contains(QStringLiteral(".hidden")));
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(pick.path + QStringLiteral("/b.txt"))});
        QTest::keyClick(panel->fileView(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!shownNames(panel).contains(QStringLiteral(".hidden")));
    }

    // Double-click enters a folder and a link to one; Back and Up return.
    void navigatesFoldersAndLinks()
    {
        PanelFixture f;
        PickFolder pick(f.path());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        const QByteArray pickBytes = QFile::encodeName(pick.path);
        for (const char *name : {"linked", "sub"}) {
            const int row = panel->entries()->rowOfName(name);
            QVERIFY(row >= 0);
            QVERIFY(panel->entries()->entry(row).isDirectory);
            const QRect rect = panel->fileView()->visualRect(panel->entries()->index(row, 0));
            QTest::mouseClick(panel->fileView()->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(panel->fileView()->viewport(), Qt::LeftButton, {}, rect.center());
            f.settle();
            QCOMPARE(panel->folder(), pickBytes + '/' + name);
            QCOMPARE(shownNames(panel), QStringList{QStringLiteral("c.txt")});
            QCOMPARE(panel->pathField()->text(), pick.path + u'/' + QLatin1String(name));
            QTest::mouseClick(panel->backButton(), Qt::LeftButton);
            f.settle();
            QCOMPARE(panel->folder(), pickBytes);
        }
        QTest::mouseClick(panel->upButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(panel->folder(), QFile::encodeName(f.path()));
        // The folder just left is the current row, not selected: Add would add the folder shown.
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(f.path())});
        QCOMPARE(panel->fileView()->currentIndex().data().toString(), QStringLiteral("pick"));

        // A typed path: a file opens its folder with the file selected.
        panel->pathField()->setText(pick.path + QStringLiteral("/b.txt"));
        QTest::keyClick(panel->pathField(), Qt::Key_Return);
        f.settle();
        QVERIFY(panel->isVisible()); // Return in the field does not add
        QCOMPARE(panel->folder(), pickBytes);
        QCOMPARE(panel->chosenUrls(), QList<QUrl>{QUrl::fromLocalFile(pick.path + QStringLiteral("/b.txt"))});
        QVERIFY(f.model->rows().isEmpty());
    }

    // A listing that arrives after the user moved on is dropped.
    void listingOfAFolderLeftIsDropped()
    {
        PanelFixture f;
        makeFiles(f.path(QStringLiteral("one")), {QStringLiteral("1.txt")});
        makeFiles(f.path(QStringLiteral("two")), {QStringLiteral("2.txt")});
        AddFilesPanel *panel = openPanel(f, f.path());
        QVERIFY(panel);
        const qsizetype first = f.t.runner->jobCount();
        panel->showFolder(QFile::encodeName(f.path(QStringLiteral("one"))));
        panel->showFolder(QFile::encodeName(f.path(QStringLiteral("two"))));
        f.t.runner->deliver(first + 1);
        QCOMPARE(shownNames(panel), QStringList{QStringLiteral("2.txt")});
        f.t.runner->deliver(first);
        QCOMPARE(shownNames(panel), QStringList{QStringLiteral("2.txt")});
        QCOMPARE(panel->folder(), QFile::encodeName(f.path(QStringLiteral("two"))));
    }

    void unreadableFolderSaysSo()
    {
        PanelFixture f;
        AddFilesPanel *panel = openPanel(f, f.path(QStringLiteral("gone")));
        QVERIFY(panel);
        QVERIFY(panel->messageLabel()->isVisible());
        QCOMPARE(panel->messageLabel()->text(), QStringLiteral("This folder can\u2019t be read."));
        QCOMPARE(panel->entries()->rowCount(), 0);
        panel->showFolder(QFile::encodeName(f.path()));
        f.settle();
        QVERIFY(!panel->messageLabel()->isVisible());
    }

    // Files started moving, or a result appeared, while the panel was open: Add gets the
    // answer files from outside get, never a silent refusal.
    void addWhileTheListIsLocked_data()
    {
        QTest::addColumn<bool>("renameRunning");
        QTest::newRow("rename running") << true;
        QTest::newRow("result shown") << false;
    }

    void addWhileTheListIsLocked()
    {
        QFETCH(bool, renameRunning);
        PanelFixture f;
        makeFiles(f.path(QStringLiteral("earlier")), {QStringLiteral("old.txt")});
        makeFiles(f.path(QStringLiteral("later")), {QStringLiteral("new.txt")});
        f.model->addFiles({QUrl::fromLocalFile(f.path(QStringLiteral("earlier")))});
        f.settle();
        AddFilesPanel *panel = openPanel(f, f.path(QStringLiteral("later")));
        QVERIFY(panel);
        panel->alsoFoldersBox()->setChecked(true);

        f.model->rename();
        if (!renameRunning)
            f.settle();
        QVERIFY(renameRunning ? f.model->isMovingFiles() : f.model->lastResult().has_value());
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        // The urls are made in the background; the rename's job stays where it is.
        f.t.runner->deliver(f.t.runner->jobCount() - 1);
        if (renameRunning) {
            QCOMPARE(f.model->statusMessage(),
                     std::optional<QString>(QStringLiteral("Wait for the current rename to finish, then try again.")));
            QVERIFY(!f.model->includeFolders());
            f.settle();
            QCOMPARE(rowNames(*f.model), QStringList{QStringLiteral("old.txt")});
        } else {
            f.settle();
            QVERIFY(!f.model->lastResult());
            QVERIFY(f.model->includeFolders());
            QCOMPARE(f.model->undoStack().size(), 1);
            QTRY_COMPARE(rowNames(*f.model), (QStringList{QStringLiteral("later"), QStringLiteral("new.txt")}));
        }
    }

    // Removable media and what is mounted under /mnt, each once; blanks in a mount point
    // come escaped in the table.
    void volumesComeFromTheMountTable()
    {
        const QByteArray table = "/dev/sda1 / ext4 rw 0 0\n"
                                 "proc /proc proc rw 0 0\n"
                                 "/dev/sdb1 /media/ann/My\\040Stick vfat rw 0 0\n"
                                 "/dev/sdc1 /run/media/ann/DISK exfat rw 0 0\n"
                                 "server:/share /mnt/share nfs rw 0 0\n"
                                 "/dev/sdb1 /media/ann/My\\040Stick vfat rw 0 0\n"
                                 "tmpfs /mnt2 tmpfs rw 0 0\n";
        const QList<FolderPlace> volumes = FolderPlaces::volumesOf(table);
        QStringList titles;
        QList<QByteArray> paths;
        for (const FolderPlace &place : volumes) {
            titles.append(place.title);
            paths.append(place.path);
        }
        QCOMPARE(titles, (QStringList{"My Stick", "DISK", "share"}));
        QCOMPARE(paths, (QList<QByteArray>{"/media/ann/My Stick", "/run/media/ann/DISK", "/mnt/share"}));
    }

    void everyControlHasAName()
    {
        PanelFixture f;
        PickFolder pick(f.path());
        AddFilesPanel *panel = openPanel(f, pick.path);
        QVERIFY(panel);
        QCOMPARE(unnamedControls(panel), QStringList());
        QVERIFY(panel->placesList()->count() >= 2);
        clickName(panel, "a.txt");
        clickName(panel, "sub", Qt::ControlModifier);
        saveDialogScreenshot(panel, QStringLiteral("add-files-panel"));
    }
};

QTEST_MAIN(TestAddFilesPanel)
#include "tst_addfilespanel.moc"
