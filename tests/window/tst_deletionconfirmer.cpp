#include "window/sidebar/SidebarFixture.h"
#include "window/DeletionConfirmer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Q_DECLARE_METATYPE(std::optional<QVariant>)

namespace {

enum class Answer { deleteTicked, deleteUnticked, cancelTicked, escapeTicked, none };

// Answers the alert the way a person would: ticks the box when asked to, then clicks a
// button or presses Escape.
std::function<void(QMessageBox *)> answering(Answer answer)
{
    return [answer](QMessageBox *box) {
        const bool tick = answer != Answer::deleteUnticked;
        if (tick)
            QTest::mouseClick(box->checkBox(), Qt::LeftButton, {}, QPoint(8, box->checkBox()->height() / 2));
        switch (answer) {
        case Answer::deleteTicked:
        case Answer::deleteUnticked: QTest::mouseClick(alertButton(box, QStringLiteral("Delete")), Qt::LeftButton); break;
        case Answer::cancelTicked: QTest::mouseClick(alertButton(box, QStringLiteral("Cancel")), Qt::LeftButton); break;
        case Answer::escapeTicked: QTest::keyClick(box, Qt::Key_Escape); break;
        case Answer::none: break;
        }
    };
}

} // namespace

class TestDeletionConfirmer : public QObject
{
    Q_OBJECT

private slots:
    // What is stored decides whether the alert comes; the answer decides the result and
    // whether anything is stored.
    void answerAndStoredFlag_data()
    {
        QTest::addColumn<std::optional<QVariant>>("stored");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("result");
        QTest::addColumn<std::optional<QVariant>>("storedAfter");

        const std::optional<QVariant> absent;
        const std::optional<QVariant> yes = QVariant(true);
        const QList<QPair<const char *, std::optional<QVariant>>> asking = {
            {"absent", absent}, {"false", QVariant(false)}, {"text no", QVariant(QStringLiteral("no"))}};
        for (const auto &[name, stored] : asking) {
            QTest::addRow("%s, Delete ticked", name) << stored << Answer::deleteTicked << true << true << yes;
            QTest::addRow("%s, Delete unticked", name) << stored << Answer::deleteUnticked << true << true << stored;
            QTest::addRow("%s, Cancel ticked", name) << stored << Answer::cancelTicked << true << false << stored;
            QTest::addRow("%s, Escape ticked", name) << stored << Answer::escapeTicked << true << false << stored;
        }
        QTest::addRow("true") << yes << Answer::none << false << true << yes;
        const std::optional<QVariant> textYes = QVariant(QStringLiteral("yes"));
        QTest::addRow("text yes") << textYes << Answer::none << false << true << textYes;
    }

    void answerAndStoredFlag()
    {
        QFETCH(std::optional<QVariant>, stored);
        QFETCH(Answer, answer);
        QFETCH(bool, asked);
        QFETCH(bool, result);
        QFETCH(std::optional<QVariant>, storedAfter);

        PreferencesStore store;
        const QString key = DeletionConfirmer::deleteRenamerKey;
        if (stored)
            store.setValue(key, *stored);
        AlertAnswerer answerer(answering(answer));
        QCOMPARE(DeletionConfirmer::confirm(QStringLiteral("Delete “x”?"), QStringLiteral("Gone."), key, store), result);
        QCOMPARE(answerer.shown, asked ? 1 : 0);
        QCOMPARE(store.contains(key), storedAfter.has_value());
        if (storedAfter)
            QCOMPARE(store.value(key), *storedAfter);
    }

    // "Don't ask again" for one kind of deletion leaves the other kind asking.
    void keysAreIndependent()
    {
        PreferencesStore store;
        {
            AlertAnswerer answerer(answering(Answer::deleteTicked));
            QVERIFY(DeletionConfirmer::confirm(QStringLiteral("Delete action?"),
                                               QStringLiteral("Are you sure you want to delete this action?"),
                                               DeletionConfirmer::deleteActionKey, store));
        }
        AlertAnswerer silent(answering(Answer::cancelTicked));
        QVERIFY(DeletionConfirmer::confirm(QString(), QString(), DeletionConfirmer::deleteActionKey, store));
        QCOMPARE(silent.shown, 0);
        QVERIFY(!DeletionConfirmer::confirm(QString(), QString(), DeletionConfirmer::deleteRenamerKey, store));
        QCOMPARE(silent.shown, 1);
        QVERIFY(!store.contains(DeletionConfirmer::deleteRenamerKey));
    }

    // The alert itself: a warning over the window, the texts as typed (markup shown as
    // text), the box unticked, Delete first and the default, Cancel on Escape.
    void alertShowsTheTextsAsPlainText()
    {
        SidebarFixture f({"<b>x</b> & y"});
        MainWindow &window = f.open();
        // Looked at inside the alert's loop, checked once it is closed.
        QWidget *owner = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<Qt::TextFormat> formats;
        QString boxTitle, defaultButton, escapeButton;
        bool ticked = true;
        int buttons = 0;
        AlertAnswerer answerer([&](QMessageBox *box) {
            owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            icon = box->icon();
            formats.append(box->textFormat());
            if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                formats.append(informative->textFormat());
            if (box->checkBox()) {
                boxTitle = box->checkBox()->text();
                ticked = box->checkBox()->isChecked();
            }
            buttons = int(box->buttons().size());
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
            saveScreenshot(&window, QStringLiteral("sidebar-delete-alert"));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        f.view().confirmDeleteRenamer(QStringLiteral("<b>x</b> & y"));
        QCOMPARE(answerer.shown, 1);
        QCOMPARE(owner, &window);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
        QCOMPARE(boxTitle, QStringLiteral("Don't ask again"));
        QVERIFY(!ticked);
        QCOMPARE(buttons, 2);
        QCOMPARE(defaultButton, QStringLiteral("Delete"));
        QCOMPARE(escapeButton, QStringLiteral("Cancel"));
        QCOMPARE(answerer.text, QStringLiteral("Delete “<b>x</b> & y”?"));
        QCOMPARE(answerer.informativeText, QStringLiteral("The renamer and its actions will be removed."));
        QCOMPARE(f.model->renamers().size(), 1);
    }
};

QTEST_MAIN(TestDeletionConfirmer)
#include "tst_deletionconfirmer.moc"
