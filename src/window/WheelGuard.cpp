#include "window/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// Takes the wheel's own focus from a control that holds a value: a wheel that gave it
// the focus would pass the rule below at once.
void keepFocusFromWheel(QWidget *widget)
{
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

class WheelFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && WheelGuard::stepsValue(widget))
                keepFocusFromWheel(widget);
            return false;
        case QEvent::Wheel: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || !WheelGuard::stepsValue(widget) || widget->hasFocus())
                return false;
            // Ignored and taken: the application hands the wheel on to the parent, and
            // so on up to the scroll area that holds the control.
            event->ignore();
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

namespace WheelGuard {

void install()
{
    static QPointer<WheelFilter> filter;
    if (filter || !qApp)
        return;
    filter = new WheelFilter(qApp);
    qApp->installEventFilter(filter);
    // Controls polished before the rule came into force follow it from now on.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (stepsValue(widget))
            keepFocusFromWheel(widget);
    }
}

bool stepsValue(const QWidget *widget)
{
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QTabBar *>(widget))
        return true;
    // A scroll bar scrolls; every other slider steps its value.
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

} // namespace WheelGuard
