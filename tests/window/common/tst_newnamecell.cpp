/*
 * Checks how one row of the rename list becomes what its new-name cell shows: state, text, tone,
 * marker, tool tips and spoken text. The table builds rows with craftedRow, sets the flags under
 * test and passes each to newNameCell, which is given nothing else but whether the row is being
 * edited. Rows with several conditions set at once pin down which one wins. The message helpers
 * are tested first, and the table then reuses unusableNameReason for its expected texts.
 */
#include "window/CraftedRow.h"
#include "window/common/NewNameCell.h"

#include <QTest>

// QTest stores table values as QVariant, so the types used as columns must be declared as
// metatypes, outside any namespace and before the first addColumn or QFETCH of them.
Q_DECLARE_METATYPE(RenameRow)
Q_DECLARE_METATYPE(NewNameCell::State)
Q_DECLARE_METATYPE(NewNameCell::Tone)

class TestNewNameCell : public QObject
{
    Q_OBJECT

private slots:
    void missingInfoText_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QStringList{"Year"} << "This file has no Year.";
        QTest::newRow("two") << QStringList{"Year", "Month"} << "This file has no Year or Month.";
        QTest::newRow("three") << QStringList{"Year", "Month", "Day"} << "This file has no Year, Month or Day.";
        // Three labels are the most that get spelled out: with four, the last becomes "1 more" and
        // "or" gives way to "and".
        QTest::newRow("four") << QStringList{"A", "B", "C", "D"} << "This file has no A, B, C and 1 more.";
        QTest::newRow("five") << QStringList{"Artist", "Album", "Title", "Year", "Genre"}
                              << "This file has no Artist, Album, Title and 2 more.";
    }
    void missingInfoText()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::missingInfoText(labels), text);
    }

    void reasons()
    {
        // The texts are spelled out here because the cell table takes its expected reasons from
        // the same function and would not notice a changed wording.
        QCOMPARE(unusableNameReason(RenameEngine::UnusableName::blank),
                 QStringLiteral("This name would be blank, so the file will be skipped."));
        QCOMPARE(unusableNameReason(RenameEngine::UnusableName::hidden),
                 QStringLiteral("This name starts with a dot, which would hide the file, so it will be skipped."));
        QCOMPARE(unusableNameReason(RenameEngine::UnusableName::tooLong),
                 QStringLiteral("This name is longer than Linux allows (255 bytes), so the file will be skipped."));
    }

    // The first state whose condition holds wins; each row names what the cell shows.
    void cell_data()
    {
        QTest::addColumn<RenameRow>("input");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<NewNameCell::State>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<NewNameCell::Tone>("tone");
        QTest::addColumn<bool>("struck");
        QTest::addColumn<bool>("medium");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("markerToolTip");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("accessible");

        using S = NewNameCell::State;
        using T = NewNameCell::Tone;
        const QString missingYear = QStringLiteral("This file has no Year.");

        // The empty new name must not reach the cell while the name is pending; the placeholder
        // text stands there instead.
        RenameRow pending = craftedRow("a.jpg", "");
        pending.isNamePending = true;
        QTest::newRow("pending") << pending << false << S::pending << "Calculating\u2026" << T::secondary << false
                                 << false << "" << "" << "" << "Calculating\u2026";
        // The spoken text is empty while editing, and the text is the old name since no new one is
        // known yet.
        QTest::newRow("editing wins over pending, starts from the old name")
            << pending << true << S::editing << "a.jpg" << T::primary << false << false << "" << "" << "" << "";

        // An empty refused name is a value of its own: rejectedName is set to an empty string
        // here, which shows as an empty cell, whereas the next row resets it to hold nothing.
        RenameRow skippedEmpty = craftedRow("a.jpg", "a.jpg");
        skippedEmpty.isSkippedForMissingInfo = true;
        skippedEmpty.rejectedName = QString();
        skippedEmpty.missingInfo = {"Year"};
        QTest::newRow("skipped, empty refused name shows empty")
            << skippedEmpty << false << S::skippedForMissingInfo << "" << T::secondary << true << false
            << "minus.circle" << missingYear + " It will be skipped." << missingYear + " It will be skipped."
            << "Skipped. " + missingYear;

        // Two reasons to skip apply at once, and the missing information supplies the marker and
        // both tool tips. With no refused name the cell falls back to the new name, "a.jpg".
        RenameRow skippedAndBlank = skippedEmpty;
        skippedAndBlank.rejectedName.reset();
        skippedAndBlank.nameProblem = RenameEngine::UnusableName::blank;
        QTest::newRow("skipped wins over a name problem; no refused name shows the new name")
            << skippedAndBlank << false << S::skippedForMissingInfo << "a.jpg" << T::secondary << true << false
            << "minus.circle" << missingYear + " It will be skipped." << missingYear + " It will be skipped."
            << "Skipped. " + missingYear;

        // Without a refused name to strike out, the cell shows "(blank name)", so the user still
        // sees text there. The new name "a.jpg" does not appear.
        RenameRow blank = craftedRow("a.jpg", "a.jpg");
        blank.nameProblem = RenameEngine::UnusableName::blank;
        const QString blankReason = unusableNameReason(RenameEngine::UnusableName::blank);
        QTest::newRow("blank without refused name") << blank << false << S::unusable << "(blank name)" << T::secondary
                                                    << true << false << "exclamationmark.triangle.fill" << blankReason
                                                    << blankReason << "Skipped. " + blankReason;
        // Here a refused name exists, so it is shown struck through in place of the new name the
        // row holds.
        RenameRow hidden = craftedRow("a.jpg", "a.jpg");
        hidden.nameProblem = RenameEngine::UnusableName::hidden;
        hidden.rejectedName = QStringLiteral(".a.jpg");
        const QString hiddenReason = unusableNameReason(RenameEngine::UnusableName::hidden);
        QTest::newRow("hidden shows the refused name") << hidden << false << S::unusable << ".a.jpg" << T::secondary
                                                       << true << false << "exclamationmark.triangle.fill"
                                                       << hiddenReason << hiddenReason << "Skipped. " + hiddenReason;

        // Three conditions meet in this row. The typed name decides the marker, the duplicate
        // decides the tone and the cell's tool tip, and the missing year shows nowhere, since the
        // one marker is taken by the pencil.
        RenameRow typedNumbered = craftedRow("a.jpg", "Beach 2.jpg");
        typedNumbered.isManualName = true;
        typedNumbered.isDuplicate = true;
        typedNumbered.missingInfo = {"Year"};
        QTest::newRow("typed and numbered: pencil wins, orange name")
            << typedNumbered << false << S::name << "Beach 2.jpg" << T::orange << false << true << "pencil"
            << "You typed this name. Right-click and choose Use Renamer's Name to switch back."
            << "This name was already taken, so a number was added" << "Beach 2.jpg";

        RenameRow missing = craftedRow("a.jpg", "Unknown.jpg");
        missing.missingInfo = {"Year"};
        QTest::newRow("stand-in for missing information")
            << missing << false << S::name << "Unknown.jpg" << T::primary << false << true << "questionmark.circle"
            << missingYear + " The new name uses a stand-in." << "" << "Unknown.jpg";

        // Old and new name are equal, so nothing would change; the tone and the weight are the
        // only differences from the row below.
        QTest::newRow("unchanged name is faint and regular")
            << craftedRow("a.jpg", "a.jpg") << false << S::name << "a.jpg" << T::faint << false << false << "" << "" << ""
            << "a.jpg";
        QTest::newRow("will rename: primary, medium")
            << craftedRow("a.jpg", "b.jpg") << false << S::name << "b.jpg" << T::primary << false << true << "" << "" << ""
            << "b.jpg";
    }
    void cell()
    {
        QFETCH(RenameRow, input);
        QFETCH(bool, editing);
        const NewNameCell cell = newNameCell(input, editing);
        // QTEST compares with the named column of the current row and leaves the function at the
        // first mismatch, so a wrong state is reported before the details that follow from it.
        QTEST(cell.state, "state");
        QTEST(cell.text, "text");
        QTEST(cell.tone, "tone");
        QTEST(cell.struck, "struck");
        QTEST(cell.medium, "medium");
        QTEST(cell.marker, "marker");
        QTEST(cell.markerToolTip, "markerToolTip");
        QTEST(cell.toolTip, "toolTip");
        QTEST(cell.accessibleText, "accessible");
    }

    void markerLabels()
    {
        // markerAccessibleText has no column in the table above, so both markers that sit beside a
        // usable name are checked here.
        RenameRow typed = craftedRow("a.jpg", "b.jpg");
        typed.isManualName = true;
        QCOMPARE(newNameCell(typed, false).markerAccessibleText, QStringLiteral("Typed by hand"));
        RenameRow missing = craftedRow("a.jpg", "b.jpg");
        missing.missingInfo = {"Year", "Month"};
        QCOMPARE(newNameCell(missing, false).markerAccessibleText, QStringLiteral("This file has no Year or Month."));
    }
};

QTEST_APPLESS_MAIN(TestNewNameCell)
#include "tst_newnamecell.moc"
