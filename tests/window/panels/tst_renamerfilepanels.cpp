/*
 * Tests the panels that export renamers to a property list and import them again. A path comes
 * either from a scripted chooser, which answers at once, or from Qt's own file dialog driven by
 * key presses. The panel then does its work, and the tests wait for the file or the alert before
 * they look at the outcome. What counts is the file on disk, the wording of the alert, the model's
 * renamers and the folder kept in the preferences. Several cases use awkward targets, such as a
 * full disk, a link, a pipe or an oversized file, and check that existing files survive.
 */
#include "window/panels/PanelFixture.h"
#include "support/SharedFolder.h"
#include "support/SmallVolume.h"
#include "model/RenamersFile.h"
#include "window/panels/FilePanel.h"
#include "window/panels/RenamerFilePanels.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// Stands in for the file dialog: keeps each request and answers with a path at once.
struct ScriptedChooser
{
    // Left unset, the answer is no path at all, which is enough for a test that looks only at the
    // request.
    std::optional<QString> answer;
    QList<FilePanelRequest> requests;

    FileChooser chooser()
    {
        // The function keeps a pointer to this object, so the chooser has to stay in place and
        // alive for as long as a panel may call it.
        return [this](QWidget *, const FilePanelRequest &request,
                      const std::function<void(const std::optional<QString> &)> &done) {
            // Recorded before the answer is given, because the answer may set the panel's work
            // going right away.
            requests.append(request);
            done(answer);
        };
    }
};

// Builds a renamer with a single prefix action, so name, identity and prefix are all that can
// differ between two of them.
RenameSequence renamer(const QString &name, const QString &uuid, const QString &prefix)
{
    return {name, uuid, {prefixAction(prefix)}};
}

// The renamer of the fixture as another program's file holds it: equal by name and
// actions, another identity.
LegacyStore::PortableRenamer existing()
{
    return {renamer(QStringLiteral("r"), QStringLiteral("elsewhere"), QStringLiteral("x_")), std::nullopt};
}

// The number goes into the name, the identity and the prefix: fresh(1) is "New 1", "new-1" and
// "n1_". Different numbers therefore never count as the same renamer, nor as the fixture's own.
LegacyStore::PortableRenamer fresh(int n)
{
    return {renamer(QStringLiteral("New %1").arg(n), QStringLiteral("new-%1").arg(n), QStringLiteral("n%1_").arg(n)),
            std::nullopt};
}

// Holds copies of what the message box showed, so a test can compare them without keeping hold of
// the box.
struct AlertSeen
{
    QMessageBox::Icon icon;
    QString text;
    QString informative;
};

// The one alert on the view, once it has come.
std::optional<AlertSeen> waitForAlert(PanelFixture &f)
{
    // Settling comes first, then up to five seconds of waiting for an alert.
    f.settle();
    if (!QTest::qWaitFor([&f] { return !f.alerts().isEmpty(); }, 5000))
        return std::nullopt;
    // A second alert counts as a failure just as a missing one does, so a test that checks for a
    // value here rules out both.
    if (f.alerts().size() != 1)
        return std::nullopt;
    QMessageBox *box = f.alerts().first();
    return AlertSeen{box->icon(), box->text(), box->informativeText()};
}

// The file dialog on the view, once it is shown.
QFileDialog *shownDialog(PanelFixture &f)
{
    // Looked up again on each try, since the dialog may not exist at first. The search takes
    // whichever file dialog it finds on the view, so a test that opens several has to wait until
    // the earlier one is gone.
    QFileDialog *dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = f.view->findChild<QFileDialog *>()) && dialog->isVisible(); }))
        return nullptr;
    return dialog;
}

} // namespace

// Slots build their own fixture, and data-driven ones do so for each row, so an alert left open by
// one case is not counted in the next.
class TestRenamerFilePanels : public QObject
{
    Q_OBJECT

private slots:
    // What one controller exports, another imports: the same renamers, in their folders.
    void exportThenImportGivesTheSameRenamers()
    {
        // The slash in a renamer's name has to come through the file unchanged; only file names
        // have it replaced.
        PanelFixture from({renamer("Dates", "d", "date_"), renamer("Trip/2024", "t", "trip_"),
                           renamer("Plain", "p", "p_")});
        from.model->moveRenamer(QStringLiteral("t"), from.model->newFolder(QStringLiteral("Travel")));
        from.open();
        ScriptedChooser save;
        save.answer = from.path(QStringLiteral("out.plist"));
        // With no set of identities given, all renamers are exported, which the message confirms
        // with its count of three.
        presentExportPanel(from.view.get(), *from.model, std::nullopt, true, defaultExportName(), save.chooser());
        from.settle();
        // The file may appear some time after the call. A successful export raises no alert,
        // unlike an import, which reports what it added.
        QTRY_VERIFY(QFile::exists(*save.answer));
        QVERIFY(from.alerts().isEmpty());
        QCOMPARE(save.requests.size(), 1);
        const FilePanelRequest &request = save.requests.first();
        QCOMPARE(request.mode, FilePanelRequest::Mode::save);
        QCOMPARE(request.acceptLabel, QStringLiteral("Export"));
        QCOMPARE(request.suggestedName, QStringLiteral("Quorvantile Renamers.plist"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("plist"));
        QCOMPARE(request.message,
                 QStringLiteral("Export 3 renamers. Use File \u2192 Import Renamers\u2026 to add them on another computer."));

        // The second fixture starts with its one default renamer, which equals none of the three,
        // so all of them are imported and none is skipped.
        PanelFixture into;
        into.open();
        ScriptedChooser open;
        open.answer = *save.answer;
        presentImportPanel(into.view.get(), *into.model, open.chooser());
        const std::optional<AlertSeen> alert = waitForAlert(into);
        QVERIFY(alert);
        QCOMPARE(alert->text, QStringLiteral("Imported 3 renamers"));
        QCOMPARE(alert->informative, QString());
        QCOMPARE(open.requests.first().message, QStringLiteral("Choose a renamers file exported from Quorvantile."));
        QCOMPARE(open.requests.first().nameFilters, QStringList{QStringLiteral("Renamers (*.plist)")});
        // Looking each one up by its identity shows that import keeps it; the comparison after
        // that covers the name and the actions.
        for (const RenameSequence &sent : from.model->renamers()) {
            const auto found = std::find_if(into.model->renamers().cbegin(), into.model->renamers().cend(),
                                            [&sent](const RenameSequence &got) { return got.uuid == sent.uuid; });
            QVERIFY(found != into.model->renamers().cend());
            QCOMPARE(*found, sent);
        }
        // Checked first because a failed comparison leaves the test, so the next line never reads
        // a folder that is not there.
        QCOMPARE(into.model->folderOfRenamer(QStringLiteral("t")).has_value(), true);
        QCOMPARE(into.model->folderName(*into.model->folderOfRenamer(QStringLiteral("t"))), QStringLiteral("Travel"));
    }

    // One renamer, under its own name; nothing to export asks nothing.
    void exportsOneRenamerUnderItsName()
    {
        PanelFixture f({renamer("Trip/2024", "t", "trip_")});
        f.open();
        ScriptedChooser save;
        // The set names an identity that no renamer has. Nothing is left to export, so the chooser
        // must not be called.
        presentExportPanel(f.view.get(), *f.model, QSet<QString>{QStringLiteral("nobody")}, false, QStringLiteral("x"),
                           save.chooser());
        QVERIFY(save.requests.isEmpty());
        // The request is looked at without settling first, so the chooser has to be asked before
        // this call returns.
        presentExportPanel(f.view.get(), *f.model, QSet<QString>{QStringLiteral("t")}, false, QStringLiteral("Trip/2024"),
                           save.chooser());
        QCOMPARE(save.requests.size(), 1);
        // A slash would split the name into a folder and a file, so a colon stands in for it.
        QCOMPARE(save.requests.first().suggestedName, QStringLiteral("Trip:2024.plist"));
        QCOMPARE(save.requests.first().message,
                 QStringLiteral("Export 1 renamer. Use File \u2192 Import Renamers\u2026 to add it on another computer."));
    }

    // The limit is 255 bytes of UTF-8, not characters. The suffix ".plist" takes 6 of them, which
    // leaves 249 for the name itself.
    void exportFileNameFitsTheSystem_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("fileName");
        const QString e = QStringLiteral("\u00E9");
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("slash") << "Trips/2024" << "Trips:2024.plist";
        QTest::newRow("ASCII, long") << QString(300, u'a') << QString(249, u'a') + ".plist";
        // 130 letters take 260 bytes. 124 of them take 248, or 254 with the suffix; one more would
        // make 256, so a byte is left unused rather than a letter split.
        QTest::newRow("two-byte letters, cut between them") << e.repeated(130) << e.repeated(124) + ".plist";
        // Each symbol is four bytes in UTF-8 but two units in a QString, so cutting by units could
        // leave half of one. 62 symbols take 248 bytes, and a 63rd would take the name to 252,
        // past 249.
        QTest::newRow("four-byte symbols, never halved") << face.repeated(70) << face.repeated(62) + ".plist";
        // The 248 letters and the two bytes of é make 250, one over the 249 that are free, so é is
        // dropped whole. Counted in characters the name would have fitted.
        QTest::newRow("fits exactly") << QString(248, u'a') + e << QString(248, u'a') + ".plist";
    }

    void exportFileNameFitsTheSystem()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, fileName);
        QCOMPARE(exportFileName(suggested), fileName);
        QVERIFY(exportFileName(suggested).toUtf8().size() <= 255);
    }

    // A folder that is gone: the alert with the system's reason, and no file.
    void exportIntoAMissingFolderSaysWhy()
    {
        PanelFixture f;
        f.open();
        ScriptedChooser save;
        // The folder "gone" is never created, so the file cannot be written.
        save.answer = f.path(QStringLiteral("gone/out.plist"));
        presentExportPanel(f.view.get(), *f.model, std::nullopt, true, defaultExportName(), save.chooser());
        const std::optional<AlertSeen> alert = waitForAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->icon, QMessageBox::Warning);
        QCOMPARE(alert->text, QStringLiteral("Couldn't export the renamers"));
        // Only checked for being there, because the reason comes from the system.
        QVERIFY(!alert->informative.isEmpty());
        QVERIFY(!QFile::exists(*save.answer));
        // Also rules out a file that landed in the parent folder instead of the missing one.
        QVERIFY(QDir(f.path()).entryList({QStringLiteral("*.plist")}, QDir::Files).filter("out").isEmpty());
    }

    // A disk that fills up during the export: the alert says so, and an earlier export at
    // that path stays whole (it was once replaced by an empty file without a word).
    void exportOntoAFullDiskSaysWhyAndKeepsTheOldFile()
    {
        // Declared before the volume so that it is destroyed after it: the folder has to outlast
        // what is set up inside it.
        QTemporaryDir dir;
        QV_SMALL_VOLUME(volume, dir.filePath("stick"));
        PanelFixture f({renamer("Dates", "d", "date_")});
        f.open();
        const QString path = volume.filePath("out.plist");
        // The earlier export is written while there is still room; filling the volume comes after
        // it.
        writeFile(path, "an earlier export");
        QVERIFY(volume.fill());
        ScriptedChooser save;
        save.answer = path;
        presentExportPanel(f.view.get(), *f.model, std::nullopt, true, defaultExportName(), save.chooser());
        const std::optional<AlertSeen> alert = waitForAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->icon, QMessageBox::Warning);
        QCOMPARE(alert->text, QStringLiteral("Couldn't export the renamers"));
        // The last part is the system's own text for a full disk, in English, so the test depends
        // on the language of system messages.
        QCOMPARE(alert->informative, QStringLiteral("\u201Cout.plist\u201D could not be written: No space left on device."));
        // The old bytes can only survive if the export does not empty the target before the new
        // content is safely written.
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier export"));
    }

    // An export into a shared folder (/tmp) under a name that another user made a link to
    // one of the user's files: nothing is written, the file stays, and the alert says why.
    void exportOntoAnotherUsersLinkSaysWhy()
    {
        if (!SharedFolder::canActAsOthers())
            QSKIP("making another user's link needs root");
        PanelFixture f({renamer("Dates", "d", "date_")});
        f.open();
        const QString target = f.path(QStringLiteral(".bashrc"));
        writeFile(target, "export PATH");
        const QString shared = f.path(QStringLiteral("shared"));
        // Writable by everyone with the sticky bit set, the same mode that /tmp has.
        QVERIFY(SharedFolder::makeFolder(shared, 01777));
        const QString link = shared + QStringLiteral("/Quorvantile Renamers.plist");
        // The link belongs to the other user but points at a file of this one. Writing through it
        // would overwrite .bashrc with the export.
        QVERIFY(SharedFolder::makeLink(target, link, SharedFolder::otherUser));
        ScriptedChooser save;
        save.answer = link;
        presentExportPanel(f.view.get(), *f.model, std::nullopt, true, defaultExportName(), save.chooser());
        const std::optional<AlertSeen> alert = waitForAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->icon, QMessageBox::Warning);
        QCOMPARE(alert->text, QStringLiteral("Couldn't export the renamers"));
        QCOMPARE(alert->informative, QStringLiteral("\u201CQuorvantile Renamers.plist\u201D is a link made by another "
                                                    "user; choose another name or folder."));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("export PATH"));
        // Hidden and system entries are listed too, so a temporary file left beside the link would
        // show up.
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"Quorvantile Renamers.plist"});
    }

    // An export into a folder of the user's touches nothing there but its own file: a file
    // of the user's named like the new file of a killed export, hours old, stays.
    void exportLeavesTheUsersLookAlikeFile()
    {
        PanelFixture f({renamer("Dates", "d", "date_")});
        f.open();
        const QString folder = f.path(QStringLiteral("chosen"));
        QVERIFY(QDir().mkdir(folder));
        // A dot, the export's name and eight more characters: a clean-up that went by the name
        // alone would take this file for its own.
        const QString lookAlike = folder + QStringLiteral("/.Quorvantile Renamers.plist.1234abcd");
        writeFile(lookAlike, "the user's own");
        // The first entry is the access time, the second the modification time.
        struct timespec hoursAgo[2] {};
        QCOMPARE(::clock_gettime(CLOCK_REALTIME, &hoursAgo[0]), 0);
        // Both times are set 7200 seconds back, so a clean-up that also went by age would still
        // consider the file abandoned.
        hoursAgo[0].tv_sec -= 2 * 3600;
        hoursAgo[1] = hoursAgo[0];
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(lookAlike).constData(), hoursAgo, 0), 0);
        ScriptedChooser save;
        save.answer = folder + QStringLiteral("/Quorvantile Renamers.plist");
        presentExportPanel(f.view.get(), *f.model, std::nullopt, true, defaultExportName(), save.chooser());
        f.settle();
        QTRY_VERIFY(QFile::exists(*save.answer));
        QVERIFY(f.alerts().isEmpty());
        // Hidden has to be asked for or the look-alike would not be listed, and sorting by name
        // fixes the order for the comparison. Exactly two entries also means that the export left
        // no temporary file of its own.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{".Quorvantile Renamers.plist.1234abcd", "Quorvantile Renamers.plist"}));
        QFile kept(lookAlike);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own"));
    }

    // The added column is how far the model's list must grow; it is zero in the rows where nothing
    // is new or the file is refused.
    void importSaysWhatItFound_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<int>("added");
        const auto information = int(QMessageBox::Information);
        const auto warning = int(QMessageBox::Warning);
        const QString notOurs = QStringLiteral("\u201Cx.plist\u201D isn't a Quorvantile renamers file.");
        // The known renamer stands between the two new ones in the file, so skipping it must not
        // stop the import. It has another identity than the fixture's and is recognised by its
        // name and actions.
        QTest::newRow("3, 1 of them known") << "known+2" << information << "Imported 2 renamers"
                                            << "1 was already in your list, so it was skipped." << 2;
        QTest::newRow("1 new") << "1" << information << "Imported 1 renamer" << "" << 1;
        // The two entries have different identities, and one of them lies in a folder, yet both
        // equal the fixture's single renamer. Neither difference makes a renamer new.
        QTest::newRow("2, both known") << "known x2" << information << "Nothing new to import"
                                       << "All 2 renamers in \u201Cx.plist\u201D are already in your list." << 0;
        QTest::newRow("1, known") << "known" << information << "Nothing new to import"
                                  << "The renamer in \u201Cx.plist\u201D is already in your list." << 0;
        QTest::newRow("text file") << "text" << warning << "No renamers found" << notOurs << 0;
        // Reading a pipe that nobody writes to could wait forever, so an alert has to come without
        // that.
        QTest::newRow("pipe named x.plist") << "fifo" << warning << "No renamers found" << notOurs << 0;
        // The content begins with the same list that imports well in the row "1 new" and is padded
        // with spaces to 17 MiB, so it is the size that gets it refused.
        QTest::newRow("17 MiB") << "large" << warning << "No renamers found" << notOurs << 0;
    }

    void importSaysWhatItFound()
    {
        QFETCH(QString, content);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        QFETCH(int, added);
        PanelFixture f;
        f.open();
        const QString path = f.path(QStringLiteral("x.plist"));
        if (content == QLatin1String("known+2"))
            writeFile(path, LegacyStore::renamersPropertyList({fresh(1), existing(), fresh(2)}));
        else if (content == QLatin1String("1"))
            writeFile(path, LegacyStore::renamersPropertyList({fresh(1)}));
        else if (content == QLatin1String("known x2"))
            writeFile(path, LegacyStore::renamersPropertyList(
                                {existing(), {renamer("r", "again", "x_"), QStringLiteral("Folder")}}));
        else if (content == QLatin1String("known"))
            writeFile(path, LegacyStore::renamersPropertyList({existing()}));
        else if (content == QLatin1String("text"))
            writeFile(path, "These are not renamers.\n");
        else if (content == QLatin1String("fifo"))
            QVERIFY(makeFifo(path));
        else if (content == QLatin1String("large"))
            writeFile(path, LegacyStore::renamersPropertyList({fresh(1)}).leftJustified(17 * 1024 * 1024, ' '));
        // Counted before the import, so the checks below do not depend on how many renamers the
        // fixture starts with.
        const qsizetype before = f.model->renamers().size();

        ScriptedChooser open;
        open.answer = path;
        presentImportPanel(f.view.get(), *f.model, open.chooser());
        const std::optional<AlertSeen> alert = waitForAlert(f);
        QVERIFY(alert);
        QCOMPARE(int(alert->icon), icon);
        QCOMPARE(alert->text, text);
        QCOMPARE(alert->informative, informative);
        QCOMPARE(f.model->renamers().size(), before + added);
        // The layout has to grow by the same number, so a new renamer gets its place in it. For
        // "known x2" it must not grow at all, even though one of the skipped renamers comes with a
        // folder.
        QCOMPARE(f.model->layout().size(), before + added);
    }

    // A name that looks like markup is shown as it is.
    void alertShowsAFileNameAsText()
    {
        PanelFixture f;
        f.open();
        // Contains tags that Qt would take for rich text if the label were left to guess the
        // format, and the name would then be shown without them.
        const QString path = f.path(QStringLiteral("<b>Trip<br>.plist"));
        writeFile(path, "not a list");
        ScriptedChooser open;
        open.answer = path;
        presentImportPanel(f.view.get(), *f.model, open.chooser());
        const std::optional<AlertSeen> alert = waitForAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->informative, QStringLiteral("\u201C<b>Trip<br>.plist\u201D isn't a Quorvantile renamers file."));
        // The text of the box is the same string whichever way it is drawn, so the comparison
        // above cannot tell. The label's format decides, and it is found by the object name that
        // Qt gives it.
        auto *label = f.alerts().first()->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // Qt's own dialog, driven as a user would: the message is there, and a pipe that
    // passes the name filter is refused without anything waiting on it.
    void theRealDialogImports()
    {
        PanelFixture f;
        f.open();
        const QString pipe = f.path(QStringLiteral("x.plist"));
        QVERIFY(makeFifo(pipe));
        // Without a chooser the panel opens a QFileDialog.
        presentImportPanel(f.view.get(), *f.model);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = f.view->findChild<QFileDialog *>()) && dialog->isVisible());
        // The platform's native dialog has no child widgets to find, so the name field and the
        // message label can be reached only in Qt's own.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Import"));
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("filePanelMessage"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("Choose a renamers file exported from Quorvantile."));
        saveDialogScreenshot(dialog, QStringLiteral("import-dialog"));
        // The bare file name typed next is looked up in the dialog's current folder, so the folder
        // is set first.
        dialog->setDirectory(f.path());
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("x.plist"));
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        const std::optional<AlertSeen> alert = waitForAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->text, QStringLiteral("No renamers found"));
        // The refused pipe leaves the fixture's one renamer as the only one.
        QCOMPARE(f.model->renamers().size(), 1);

        // The save dialog proposes the name with its suffix.
        FilePanelRequest request;
        request.mode = FilePanelRequest::Mode::save;
        request.acceptLabel = QStringLiteral("Export");
        request.defaultSuffix = QStringLiteral("plist");
        request.suggestedName = exportFileName(defaultExportName());
        request.message = QStringLiteral("Export 2 renamers.");
        // The dialog is inspected without being shown. It has the view as parent but is owned here
        // too; it is destroyed before the fixture and takes itself off its parent, so it is not
        // deleted twice.
        std::unique_ptr<QFileDialog> save(FilePanel::makeDialog(f.view.get(), request));
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->defaultSuffix(), QStringLiteral("plist"));
        // The name already carries its suffix when it reaches the dialog, and the default suffix
        // must not be added to it a second time.
        QCOMPARE(save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(),
                 QStringLiteral("Quorvantile Renamers.plist"));
        QCOMPARE(save->labelText(QFileDialog::Accept), QStringLiteral("Export"));
    }

    // The import and export dialogs open in the folder the last one ended in; that folder
    // is kept in the preferences, so the next launch starts there too.
    void dialogsOpenInTheFolderUsedLast()
    {
        PanelFixture f;
        f.open();
        const QString exports = f.path(QStringLiteral("exports"));
        QVERIFY(QDir().mkpath(exports));
        presentExportPanel(f.view.get(), *f.model, std::nullopt, true, defaultExportName());
        QFileDialog *dialog = shownDialog(f);
        QVERIFY(dialog);
        dialog->setDirectory(exports);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("Mine.plist"));
        QTest::keyClick(name, Qt::Key_Return);
        // Every try settles first, so the export can move on while the test waits. The extra
        // parentheses keep the comma from splitting the macro's argument.
        QTRY_VERIFY((f.settle(), QFile::exists(exports + QStringLiteral("/Mine.plist"))));
        // The closed dialog has to be gone before the next is opened, or shownDialog() could
        // return the old one.
        QTRY_VERIFY(!f.view->findChild<QFileDialog *>());
        QCOMPARE(f.store->value(QString::fromLatin1(FilePanel::lastFolderKey)).toString(), exports);

        presentImportPanel(f.view.get(), *f.model);
        QVERIFY((dialog = shownDialog(f)));
        QCOMPARE(dialog->directory().absolutePath(), exports);
        dialog->reject();
        QTRY_VERIFY(!f.view->findChild<QFileDialog *>());

        // As a later launch finds it: the kept folder, whatever this process saw last.
        const QString earlier = f.path(QStringLiteral("earlier"));
        QVERIFY(QDir().mkpath(earlier));
        // Changing the stored value behind the dialog's back stands for a new launch. The panel
        // has to read it each time it opens, because Qt also remembers a last folder within the
        // process and would offer that one.
        f.store->setValue(QString::fromLatin1(FilePanel::lastFolderKey), earlier);
        presentImportPanel(f.view.get(), *f.model);
        QVERIFY((dialog = shownDialog(f)));
        QCOMPARE(dialog->directory().absolutePath(), earlier);
        dialog->reject();
    }

    // A path typed in the name field chooses a file in another folder than the one the
    // dialog shows: the next dialog opens where that file is, not where the user browsed.
    // A cancelled dialog leaves the folder as it was.
    void dialogsRememberTheFolderOfATypedPath()
    {
        PanelFixture f;
        f.open();
        // Types into the name field and confirms with Return. An absolute path there counts as it
        // is, whatever folder the dialog shows.
        const auto typeAndConfirm = [](QFileDialog *dialog, const QString &text) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(text);
            QTest::keyClick(name, Qt::Key_Return);
        };
        const QString browsed = f.path(QStringLiteral("browsed"));
        const QString exports = f.path(QStringLiteral("exports"));
        const QString cancelled = f.path(QStringLiteral("cancelled"));
        for (const QString &folder : {browsed, exports, cancelled})
            QVERIFY(QDir().mkpath(folder));
        const QString key = QString::fromLatin1(FilePanel::lastFolderKey);

        presentExportPanel(f.view.get(), *f.model, std::nullopt, true, defaultExportName());
        QFileDialog *dialog = shownDialog(f);
        QVERIFY(dialog);
        // The dialog shows one folder while the typed path lies in another, so the two can be told
        // apart when the stored value is read.
        dialog->setDirectory(browsed);
        typeAndConfirm(dialog, exports + QStringLiteral("/Typed.plist"));
        QTRY_VERIFY((f.settle(), QFile::exists(exports + QStringLiteral("/Typed.plist"))));
        QTRY_VERIFY(!f.view->findChild<QFileDialog *>());
        QCOMPARE(f.store->value(key).toString(), exports);

        presentImportPanel(f.view.get(), *f.model);
        QVERIFY((dialog = shownDialog(f)));
        QCOMPARE(dialog->directory().absolutePath(), exports);
        // Browsing alone must not count: after the cancel the stored folder is still the one of
        // the exported file.
        dialog->setDirectory(cancelled);
        dialog->reject();
        QTRY_VERIFY(!f.view->findChild<QFileDialog *>());
        QCOMPARE(f.store->value(key).toString(), exports);

        // Importing by a typed path from the browsed folder: that file's folder is kept.
        QVERIFY(QFile::copy(exports + QStringLiteral("/Typed.plist"), browsed + QStringLiteral("/Again.plist")));
        presentImportPanel(f.view.get(), *f.model);
        QVERIFY((dialog = shownDialog(f)));
        QCOMPARE(dialog->directory().absolutePath(), exports);
        typeAndConfirm(dialog, browsed + QStringLiteral("/Again.plist"));
        // The file holds the fixture's own renamer, so there is nothing new to import, but the
        // alert still comes and the folder is kept all the same.
        QVERIFY(waitForAlert(f));
        QCOMPARE(f.store->value(key).toString(), browsed);
    }
};

// Supplies the main function and the QApplication that the widgets and dialogs need.
QTEST_MAIN(TestRenamerFilePanels)
#include "tst_renamerfilepanels.moc"
