// The one rule for the mouse wheel over controls that hold a value: over an unfocused one
// the wheel scrolls what holds it and changes nothing; a control focused by Tab or a
// click changes by the wheel. Every kind of such control follows it, wherever it stands.
#include "support/PointerInput.h"
#include "window/WheelGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A column of controls much taller than the scroll area that shows it, with the control
// under test in its middle.
struct Column
{
    QWidget window;
    QScrollArea *area = nullptr;
    QWidget *control = nullptr;
    std::function<QString()> value;

    explicit Column(const QString &kind)
    {
        auto *layout = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        layout->addWidget(area);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addSpacing(600);
        if (kind == "combo box") {
            auto *combo = new QComboBox;
            combo->addItems({"Created", "Modified", "Added", "Photo taken"});
            combo->setCurrentIndex(1);
            value = [combo] { return combo->currentText(); };
            control = combo;
        } else if (kind == "spin box") {
            auto *spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(50);
            value = [spin] { return QString::number(spin->value()); };
            control = spin;
        } else if (kind == "date field") {
            auto *date = new QDateEdit(QDate(2024, 6, 15));
            value = [date] { return date->date().toString(Qt::ISODate); };
            control = date;
        } else if (kind == "slider") {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            value = [slider] { return QString::number(slider->value()); };
            control = slider;
        } else if (kind == "tab bar") {
            auto *tabs = new QTabBar;
            tabs->addTab("One");
            tabs->addTab("Two");
            tabs->addTab("Three");
            tabs->setCurrentIndex(1);
            value = [tabs] { return QString::number(tabs->currentIndex()); };
            control = tabs;
        }
        column->addWidget(control);
        column->addSpacing(600);
        area->setWidget(content);
        window.resize(320, 300);
        window.show();
    }
};

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WheelGuard::install(); }

    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"combo box", "spin box", "date field", "slider", "tab bar"})
            QTest::newRow(kind) << QString::fromUtf8(kind);
    }

    // Unfocused, the control passes the wheel to the column, which scrolls; the wheel does
    // not give it the focus either. Focused, it takes the wheel and the column stays.
    void kinds()
    {
        QFETCH(QString, kind);
        Column c(kind);
        QVERIFY(QTest::qWaitForWindowActive(&c.window));
        QScrollBar *bar = c.area->verticalScrollBar();
        c.area->ensureWidgetVisible(c.control);
        const QString before = c.value();
        QVERIFY(WheelGuard::stepsValue(c.control));
        QVERIFY((c.control->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);

        int from = bar->value();
        turnWheel(c.control, c.control->rect().center(), -1);
        QVERIFY(bar->value() > from);
        QCOMPARE(c.value(), before);
        QVERIFY(!c.control->hasFocus());
        c.area->ensureWidgetVisible(c.control);
        from = bar->value();
        turnWheel(c.control, c.control->rect().center(), 1);
        QVERIFY(bar->value() < from);
        QCOMPARE(c.value(), before);

        c.control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c.control->hasFocus());
        c.area->ensureWidgetVisible(c.control);
        from = bar->value();
        turnWheel(c.control, c.control->rect().center(), 1);
        QVERIFY(c.value() != before);
        QCOMPARE(bar->value(), from);
    }

    // Scroll bars scroll, whatever has the focus.
    void scrollBarsScroll()
    {
        Column c("spin box");
        QVERIFY(QTest::qWaitForWindowActive(&c.window));
        QScrollBar *bar = c.area->verticalScrollBar();
        QVERIFY(!WheelGuard::stepsValue(bar));
        turnWheel(bar, bar->rect().center(), -1);
        QVERIFY(bar->value() > 0);
    }

    // A control follows the rule from the moment it is first shown; installing the rule
    // again changes nothing.
    void controlsFollowOnceShown()
    {
        auto combo = std::make_unique<QComboBox>();
        QCOMPARE(combo->focusPolicy(), Qt::WheelFocus);
        WheelGuard::install();
        combo->show();
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    }
};

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
