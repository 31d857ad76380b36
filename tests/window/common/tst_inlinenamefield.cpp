#include "window/common/InlineNameField.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// A window with the field, another field to move the focus to and a label that takes no
// focus; every callback of the field is logged.
struct FieldHost
{
    QWidget window;
    QStringList log;
    InlineNameField *field = nullptr;
    QLineEdit *other = nullptr;
    QLabel *label = nullptr;

    // The field appears in a window that is already active, as when an owner puts it
    // in place of a label; it is not set up until the event loop turns.
    explicit FieldHost(const QString &initial)
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit;
        other->setAccessibleName(QStringLiteral("Other"));
        label = new QLabel(QStringLiteral("Label"));
        label->setMinimumHeight(40);
        layout->addWidget(other);
        layout->addWidget(label);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        field = new InlineNameField(
            initial, [this](const QString &text) { log.append(QStringLiteral("commit:") + text); },
            [this] { log.append(QStringLiteral("cancel")); });
        layout->insertWidget(0, field);
        field->show();
    }

    void run(const QString &step)
    {
        if (step == QLatin1String("setUp"))
            QTRY_VERIFY(field->isSetUp());
        else if (step == QLatin1String("return"))
            QTest::keyClick(field, Qt::Key_Return);
        else if (step == QLatin1String("escape"))
            QTest::keyClick(field, Qt::Key_Escape);
        else if (step == QLatin1String("clear"))
            field->clear();
        else if (step == QLatin1String("focusField"))
            field->setFocus(Qt::OtherFocusReason);
        else if (step == QLatin1String("focusOther"))
            QTest::mouseClick(other, Qt::LeftButton);
        else if (step == QLatin1String("clickLabel"))
            QTest::mouseClick(label, Qt::LeftButton);
        else if (step.startsWith(QLatin1String("type:")))
            QTest::keyClicks(field, step.mid(5));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
};

class TestInlineNameField : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheNameSelectedAndFocused()
    {
        FieldHost host(QStringLiteral("Photos"));
        QVERIFY(!host.field->isSetUp());
        QTRY_VERIFY(host.field->isSetUp());
        QCOMPARE(host.field->text(), QStringLiteral("Photos"));
        QVERIFY(host.field->hasFocus());
        QCOMPARE(host.field->selectedText(), QStringLiteral("Photos"));
        QVERIFY(!host.field->hasFrame());
        QCOMPARE(host.field->accessibleName(), QStringLiteral("Name"));
        // Typing replaces the name at once.
        QTest::keyClicks(host.field, QStringLiteral("Trips"));
        QCOMPARE(host.field->text(), QStringLiteral("Trips"));
    }

    // The field ends once, on the first of Return, Escape or leaving it.
    void endsExactlyOnce_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("Return, then focus leaves")
            << QStringList{"setUp", "type:Trips", "return", "focusOther"} << QStringList{"commit:Trips"};
        QTest::newRow("Escape, then focus leaves")
            << QStringList{"setUp", "type:Trips", "escape", "focusOther"} << QStringList{"cancel"};
        QTest::newRow("click on another field")
            << QStringList{"setUp", "type:Trips", "focusOther", "return"} << QStringList{"commit:Trips"};
        QTest::newRow("click on a label that takes no focus")
            << QStringList{"setUp", "type:Trips", "clickLabel", "escape"} << QStringList{"commit:Trips"};
        QTest::newRow("focus leaves before set-up")
            << QStringList{"focusField", "focusOther", "setUp", "escape"} << QStringList{"cancel"};
        QTest::newRow("empty name") << QStringList{"setUp", "clear", "return"} << QStringList{"commit:"};
        QTest::newRow("untouched name") << QStringList{"setUp", "return"} << QStringList{"commit:Photos"};
    }

    void endsExactlyOnce()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, log);
        FieldHost host(QStringLiteral("Photos"));
        for (const QString &step : steps) {
            host.run(step);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(host.log, log);
        QVERIFY(host.field->isFinished());
    }

    // Return and Escape stay with the field while it edits, even inside a dialog with a
    // default button.
    void keysDoNotReachTheWindow()
    {
        FieldHost host(QStringLiteral("Photos"));
        int shortcuts = 0;
        auto *escape = new QAction(&host.window);
        escape->setShortcut(Qt::Key_Escape);
        QObject::connect(escape, &QAction::triggered, [&shortcuts] { ++shortcuts; });
        host.window.addAction(escape);
        QTRY_VERIFY(host.field->isSetUp());
        QTest::keyClick(host.field, Qt::Key_Escape);
        QCOMPARE(host.log, QStringList{"cancel"});
        QCOMPARE(shortcuts, 0);
    }
};

QTEST_MAIN(TestInlineNameField)
#include "tst_inlinenamefield.moc"
