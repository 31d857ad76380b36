/*
 * Drives the rename-from-list sheet through a real window and checks what it shows and what it
 * does to the file list. The usual path is to present the sheet, put text in the editor, advance
 * the fixture's clock past the typing pause and then read the sheet's result, labels and buttons.
 * Time moves only through that clock, so the tests can tell 149 ms from 150 ms. Apply is judged by
 * the model afterwards: its filter, its rows and whether the sheet's flag has dropped. The summary
 * text is tested apart, from counts filled in by hand.
 */
#include "window/panels/PanelFixture.h"
#include "support/AccessibilityAudit.h"
#include "window/panels/RenameFromListSheet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace std::chrono_literals;

// Two names share the start ABC123, so one line can match two files when starts are compared, and
// none when whole names are.
const QStringList shopFiles = {QStringLiteral("ABC123-1.jpg"), QStringLiteral("ABC123-2.jpg"),
                               QStringLiteral("ABC124.jpg"), QStringLiteral("other.txt")};

// A fixture whose list holds the shop's files, with the window shown.
struct SheetFixture : PanelFixture
{
    // The files have to be on disk before the model is given their folder.
    SheetFixture()
    {
        makeFiles(path(QStringLiteral("shop")), shopFiles);
        model->addFiles({QUrl::fromLocalFile(path(QStringLiteral("shop")))});
        settle();
        open();
    }

    // Opens the sheet the way the window does: through the controller's flag.
    RenameFromListSheet *present()
    {
        // Nothing is settled between raising the flag and reading the sheet, so the view has to
        // create it at once. The cast gives null if the view holds no such sheet, which is why
        // callers check the pointer first.
        model->setRenameFromListPresented(true);
        return qobject_cast<RenameFromListSheet *>(view->renameFromListSheet());
    }

    // The pause after typing, and the parse that follows it.
    void pause(std::chrono::milliseconds by = 150ms)
    {
        // Moving the clock replaces a real wait; settling afterwards lets the work that the pause
        // set off finish.
        t.clock->advance(by);
        settle();
    }

    QUuid idOf(const QString &name) const
    {
        // The search goes by the old name, so it still finds a row after Apply has given it a new
        // one. Without a match the id is null.
        for (const RenameRow &row : model->rows()) {
            if (row.oldName == name)
                return row.id;
        }
        return {};
    }
};

} // namespace

// Slots run as separate tests and build their own fixture where they need one, so no sheet or file
// list carries over. A slot ending in _data supplies the rows for the slot of the same name.
class TestRenameFromListSheet : public QObject
{
    Q_OBJECT

private slots:
    // The number of matches is stated even when it is zero; the other parts appear only when their
    // count is above zero.
    void listSummary_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("unmatchedFiles");
        QTest::addColumn<int>("unusedLines");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("noNewName");
        QTest::addColumn<int>("extraColumns");
        QTest::addColumn<QString>("summary");
        QTest::newRow("empty") << 0 << 0 << 0 << 0 << 0 << 0 << "0 files match";
        QTest::newRow("no new names") << 0 << 0 << 0 << 0 << 2 << 0 << "0 files match \u00B7 2 lines have no new name";
        QTest::newRow("one match, one file left")
            << 1 << 1 << 0 << 0 << 0 << 0 << "1 file matches \u00B7 1 file isn\u2019t in the list";
        // Fixes the order of the parts as well as their plural forms, so a reordered summary fails
        // here.
        QTest::newRow("every part, plural")
            << 3 << 2 << 2 << 2 << 2 << 0
            << "3 files match \u00B7 2 files aren\u2019t in the list \u00B7 2 lines match no file \u00B7 2 repeated lines "
               "ignored \u00B7 2 lines have no new name";
        // With a count of one the verbs change too: "matches", "isn't" and "has" in place of
        // "match", "aren't" and "have".
        QTest::newRow("every part, singular")
            << 1 << 1 << 1 << 1 << 1 << 0
            << "1 file matches \u00B7 1 file isn\u2019t in the list \u00B7 1 line matches no file \u00B7 1 repeated line "
               "ignored \u00B7 1 line has no new name";
        // The advice about quotes follows the count as a second sentence, and it stays the same
        // for one line or several.
        QTest::newRow("extra columns with their tail")
            << 2 << 0 << 0 << 0 << 0 << 1
            << "2 files match \u00B7 1 line has more than two columns, so only the first two are used. Put a new name "
               "that contains commas in quotes";
        QTest::newRow("extra columns, plural")
            << 0 << 0 << 0 << 0 << 0 << 3
            << "0 files match \u00B7 3 lines have more than two columns, so only the first two are used. Put a new "
               "name that contains commas in quotes";
    }

    void listSummary()
    {
        QFETCH(int, matches);
        QFETCH(int, unmatchedFiles);
        QFETCH(int, unusedLines);
        QFETCH(int, duplicates);
        QFETCH(int, noNewName);
        QFETCH(int, extraColumns);
        QFETCH(QString, summary);
        // The list's entries stay empty: the summary has to come from the counts alone. Matches
        // have no counter of their own, so they are made as that many names under fresh ids; a
        // repeated id would overwrite an entry and lower the count.
        NameList list;
        list.duplicateCount = duplicates;
        list.unreadableCount = noNewName;
        list.extraColumnCount = extraColumns;
        NameList::Result result;
        for (int i = 0; i < matches; ++i)
            result.names.insert(QUuid::createUuid(), QStringLiteral("n"));
        result.unmatchedFileCount = unmatchedFiles;
        result.unusedLineCount = unusedLines;
        QCOMPARE(RenameFromListSheet::listSummary(list, result), summary);
    }

    // Parsed 150 ms after the last edit, not before; typing on puts it off.
    void parsesAfterThePause()
    {
        SheetFixture f;
        RenameFromListSheet *sheet = f.present();
        QVERIFY(sheet);
        QCOMPARE(sheet->width(), 520);
        QVERIFY(sheet->isVisible());
        // With no text there is neither an outcome to show nor anything to apply.
        QVERIFY(!sheet->outcome()->isVisible());
        QVERIFY(!sheet->applyButton()->isEnabled());

        // The second edit comes at 100 ms and restarts the pause. After another 149 ms the first
        // edit is 249 ms old but the last only 149, so nothing may be parsed yet; one more
        // millisecond makes it 150. The tab is sent as a key press, so the editor must take it as
        // text and not as a move of the focus.
        QTest::keyClicks(sheet->editor(), QStringLiteral("ABC123"));
        f.pause(100ms);
        QTest::keyClicks(sheet->editor(), QStringLiteral("\tBlue Mug"));
        f.pause(149ms);
        QVERIFY(!sheet->outcome()->isVisible());
        QVERIFY(sheet->list().entries.isEmpty());
        f.pause(1ms);
        QVERIFY(sheet->summaryLabel()->isVisible());
        QCOMPARE(sheet->summaryLabel()->text(), QStringLiteral("2 files match \u00B7 2 files aren\u2019t in the list"));
        // Only the matched start is replaced: ABC123 becomes Blue Mug, while "-1.jpg" and "-2.jpg"
        // stay and keep the two names apart.
        QCOMPARE(sheet->exampleTexts(), (QStringList{QStringLiteral("ABC123-1.jpg  \u2192  Blue Mug-1.jpg"),
                                                     QStringLiteral("ABC123-2.jpg  \u2192  Blue Mug-2.jpg")}));
        QVERIFY(sheet->applyButton()->isEnabled());

        // No more than three examples, however many files match.
        sheet->editor()->setPlainText(QStringLiteral("ABC123\tBlue\nABC124\tRed\nother\tOther"));
        f.pause();
        // ABC123 gives two matches, ABC124 and other one each, so four names are found while three
        // examples are shown.
        QCOMPARE(sheet->result().names.size(), 4);
        QCOMPARE(sheet->exampleTexts().size(), 3);
    }

    // The mode is kept in the preferences for the next sheet and the next launch, and a
    // change matches the same text again.
    void matchModeIsRememberedAndRematches()
    {
        SheetFixture f;
        RenameFromListSheet *sheet = f.present();
        QVERIFY(sheet);
        QCOMPARE(sheet->mode(), NameList::MatchMode::startOfName);
        QVERIFY(sheet->modeButton(NameList::MatchMode::startOfName)->isChecked());
        sheet->editor()->setPlainText(QStringLiteral("ABC124\tRed Mug"));
        f.pause();
        QCOMPARE(sheet->result().names.size(), 1);

        QTest::mouseClick(sheet->modeButton(NameList::MatchMode::wholeName), Qt::LeftButton);
        QCOMPARE(sheet->mode(), NameList::MatchMode::wholeName);
        QVERIFY(!sheet->modeButton(NameList::MatchMode::startOfName)->isChecked());
        QCOMPARE(sheet->captionLabel()->text(),
                 QStringLiteral("Each line names one file, with or without its extension."));
        // No file is called just ABC123, so that line now matches nothing. ABC124 equals a whole
        // name without its extension, and the extension is carried over to the new name.
        sheet->editor()->setPlainText(QStringLiteral("ABC123\tBlue Mug\nABC124\tRed Mug"));
        f.pause();
        QCOMPARE(sheet->result().names, (QHash<QUuid, QString>{{f.idOf(QStringLiteral("ABC124.jpg")),
                                                                 QStringLiteral("Red Mug.jpg")}}));
        // The second store is built from the path alone and so sees what has reached the file; the
        // flush has to come first.
        f.store->flush();
        QCOMPARE(PreferencesStore(f.preferencesPath()).value(QStringLiteral("RenameFromListMatchMode")).toString(),
                 QStringLiteral("wholeName"));

        // The flag must have dropped before present() raises it again, or no new sheet would be
        // asked for.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!f.model->isRenameFromListPresented());
        RenameFromListSheet *next = f.present();
        QVERIFY(next);
        QCOMPARE(next->mode(), NameList::MatchMode::wholeName);
        // The mode outlives the sheet, the text does not.
        QVERIFY(next->text().isEmpty());

        // A stored value that names no mode reads as the first one.
        f.store->setValue(QStringLiteral("RenameFromListMatchMode"), QStringLiteral("everything"));
        // Built straight on the model because the sheet in next is still open. The constructor is
        // what reads the stored mode.
        RenameFromListSheet third(*f.model);
        QCOMPARE(third.mode(), NameList::MatchMode::startOfName);
    }

    // Apply gives the matched files their names, shows only them and closes the sheet.
    // Clicked right after an edit, it applies the text as it now stands, not the answer
    // still shown for the text before.
    void applyUsesTheTextAsItStands()
    {
        SheetFixture f;
        RenameFromListSheet *sheet = f.present();
        QVERIFY(sheet);
        sheet->editor()->setPlainText(QStringLiteral("ABC124\tRed Mug"));
        f.pause();
        QVERIFY(sheet->applyButton()->isEnabled());

        // The clock is not moved after this edit, so the answer on show is still the one for
        // ABC124. The button has to stay enabled meanwhile, since a disabled button ignores
        // clicks, and the click itself has to parse the new text.
        sheet->editor()->setPlainText(QStringLiteral("ABC123\tBlue Mug"));
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        f.settle();
        QTRY_VERIFY(!f.model->isRenameFromListPresented());
        const QSet<QUuid> matched{f.idOf(QStringLiteral("ABC123-1.jpg")), f.idOf(QStringLiteral("ABC123-2.jpg"))};
        QCOMPARE(f.model->filterListIDs(), std::optional<QSet<QUuid>>(matched));
        QStringList newNames;
        for (const RenameRow &row : f.model->visibleRows()) {
            QVERIFY(row.isManualName);
            newNames.append(row.newName);
        }
        // Sorted because the order of the visible rows is not what is tested.
        newNames.sort();
        QCOMPARE(newNames, (QStringList{QStringLiteral("Blue Mug-1.jpg"), QStringLiteral("Blue Mug-2.jpg")}));
    }

    // Files that arrive while the sheet is open are matched too: after a pause, and at
    // once when Apply is clicked before it.
    void filesAddedMeanwhileAreMatched()
    {
        SheetFixture f;
        RenameFromListSheet *sheet = f.present();
        QVERIFY(sheet);
        // The line for late matches no file yet, so other.txt is the single match at first.
        sheet->editor()->setPlainText(QStringLiteral("late\tOn Time\nother\tOther"));
        f.pause();
        QCOMPARE(sheet->result().names.size(), 1);

        makeFiles(f.path(QStringLiteral("more")), {QStringLiteral("late.jpg")});
        f.model->addFiles({QUrl::fromLocalFile(f.path(QStringLiteral("more/late.jpg")))});
        f.settle();
        QCOMPARE(sheet->result().names.size(), 1); // not yet: the list is looked at after a pause
        // The clock has not moved since the file arrived, so Apply has to match again by itself.
        // Using the earlier result would leave one id in the filter instead of two.
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        f.settle();
        QTRY_VERIFY(!f.model->isRenameFromListPresented());
        QCOMPARE(f.model->filterListIDs()->size(), 2);
        QVERIFY(f.model->filterListIDs()->contains(f.idOf(QStringLiteral("late.jpg"))));
    }

    // While a result is shown (or files move) the list takes no names.
    void applyWaitsWhileTheListIsLocked()
    {
        SheetFixture f;
        // A finished rename leaves a result in the model, and that result is what locks the list
        // here.
        f.model->rename();
        f.settle();
        QVERIFY(f.model->lastResult());
        RenameFromListSheet sheet(*f.model);
        sheet.editor()->setPlainText(QStringLiteral("ABC124\tRed Mug"));
        f.pause();
        // The lock holds back applying only; text is still parsed and matched.
        QCOMPARE(sheet.result().names.size(), 1);
        QVERIFY(!sheet.applyButton()->isEnabled());
        // Called directly, past the disabled button, to show that apply() checks the lock itself.
        // An unset filter means that no names were given.
        sheet.apply();
        f.settle();
        QVERIFY(!f.model->filterListIDs());
        // Dismissing the result unlocks the list. The button must follow without another edit or
        // pause.
        f.model->keepFilesInList();
        QVERIFY(sheet.applyButton()->isEnabled());
    }

    // Each row fills either the text or the error; an empty error marks the rows where the file
    // replaces the typed text.
    void openFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");  // the text that replaces the typed one
        QTest::addColumn<QString>("error"); // or the message beside the typed text
        // The length is given because the bytes contain zeros, which would otherwise end the array
        // early: two for the mark and two for each of A, tab and B make 8. The literal is split so
        // that the A is not read as a further hex digit of the escape before it.
        QTest::newRow("UTF-16 with its mark") << "file" << QByteArray("\xFF\xFE" "A\0\t\0B\0", 8) << "A\tB" << "";
        // E9 followed by a tab is not valid UTF-8, so the bytes are read as Windows-1252, where E9
        // is é.
        QTest::newRow("Windows-1252") << "file" << QByteArray("Caf\xE9\tCoffee") << "Caf\u00E9\tCoffee" << "";
        // 81 and 8D are invalid here as UTF-8 and stand for no character in Windows-1252, so
        // neither reading works.
        QTest::newRow("not text") << "file" << QByteArray("abc\x81\x8D") << ""
                                  << "\u201Cx.csv\u201D isn\u2019t a text file.";
        // Opening a pipe for reading normally blocks until something writes to it, so it must be
        // refused without waiting.
        QTest::newRow("pipe") << "fifo" << QByteArray() << "" << "Couldn\u2019t read \u201Cx.csv\u201D.";
        QTest::newRow("17 MiB") << "file" << QByteArray(17 * 1024 * 1024, 'a') << ""
                                << "\u201Cx.csv\u201D is too large for a list (more than 16 MB).";
        QTest::newRow("missing") << "missing" << QByteArray() << "" << "Couldn\u2019t read \u201Cx.csv\u201D.";
    }

    void openFile()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, error);
        SheetFixture f;
        RenameFromListSheet *sheet = f.present();
        QVERIFY(sheet);
        const QString path = f.path(QStringLiteral("x.csv"));
        // For "missing" nothing is created, yet the chooser below still answers with the path.
        if (kind == QLatin1String("file"))
            writeFile(path, bytes);
        else if (kind == QLatin1String("fifo"))
            QVERIFY(makeFifo(path));
        QList<FilePanelRequest> requests;
        // Answers at once in place of a dialog. It holds the request list by reference, so it must
        // not be called once this function has returned.
        sheet->setFileChooser([&requests, path](QWidget *, const FilePanelRequest &request, const auto &done) {
            requests.append(request);
            done(path);
        });
        // Text is typed first so that both outcomes show: a readable file replaces it, a failed
        // one leaves it alone.
        sheet->editor()->setPlainText(QStringLiteral("typed\tText"));
        f.pause();

        QTest::mouseClick(sheet->openFileButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().acceptLabel, QStringLiteral("Open"));
        QCOMPARE(requests.first().message, QStringLiteral("Choose a CSV or text file with current and new names."));
        QCOMPARE(requests.first().nameFilters, (QStringList{QStringLiteral("Lists (*.csv *.tsv *.txt *.text)"),
                                                            QStringLiteral("All files (*)")}));
        if (error.isEmpty()) {
            QCOMPARE(sheet->text(), text);
            QVERIFY(!sheet->openError());
            return;
        }
        QCOMPARE(sheet->text(), QStringLiteral("typed\tText"));
        QCOMPARE(sheet->openError(), std::optional<QString>(error));
        QVERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), error);
        // The message takes the place of the summary, although the typed text still has a valid
        // result.
        QVERIFY(!sheet->summaryLabel()->isVisible());
        // Typing on removes the message once the list is parsed again.
        QTest::keyClicks(sheet->editor(), QStringLiteral("s"));
        // The message keeps to the same pause as parsing: it is there at 149 ms and gone at 150.
        f.pause(149ms);
        QVERIFY(sheet->errorLabel()->isVisible());
        f.pause(1ms);
        QVERIFY(!sheet->openError());
        QVERIFY(sheet->summaryLabel()->isVisible());
    }

    void looksRightAndNamesEveryControl()
    {
        SheetFixture f;
        RenameFromListSheet *sheet = f.present();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->editor()->placeholderText(), QStringLiteral("ABC123\tBlue Ceramic Mug\nABC124\tRed Ceramic Mug"));
        QCOMPARE(sheet->captionLabel()->text(), RenameFromListSheet::modeCaption(NameList::MatchMode::startOfName));
        saveDialogScreenshot(sheet, QStringLiteral("rename-from-list-empty"));
        // The first two lines alone give three matches, enough to fill the examples, and ZZZ999
        // starts no file's name, so the picture also shows a line without a match.
        sheet->editor()->setPlainText(
            QStringLiteral("ABC123\tBlue Ceramic Mug\nABC124\tRed Ceramic Mug\nother.txt\tNotes\nZZZ999\tNothing"));
        f.pause();
        QCOMPARE(sheet->exampleTexts().size(), 3);
        // Checked with a result on show, so that the controls that appear with it are looked at
        // too. Comparing with an empty list lets a failure report what was found.
        QCOMPARE(unnamedControls(sheet), QStringList());
        saveDialogScreenshot(sheet, QStringLiteral("rename-from-list"));
    }
};

// The test class is declared in this source file, so the .moc include has to follow it.
QTEST_MAIN(TestRenameFromListSheet)
#include "tst_renamefromlistsheet.moc"
