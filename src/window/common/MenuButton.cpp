#include "window/common/MenuButton.h"

#include <QActionEvent>
#include <QCursor>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>

MenuButton::MenuButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

MenuButton::MenuButton(const QIcon &icon, const QString &text, QMenu *menu, QWidget *parent) : MenuButton(parent)
{
    setIcon(icon);
    setText(text);
    setMenu(menu);
}

void MenuButton::setMenu(QMenu *menu)
{
    QToolButton::setMenu(menu);
    watchMenu();
}

bool MenuButton::showsFrame() const
{
    if (!isEnabled())
        return false;
    // underMouse() alone stays set after a menu that took the pointer away closes.
    return isDown() || (underMouse() && rect().contains(mapFromGlobal(QCursor::pos())));
}

QSize MenuButton::sizeHint() const
{
    // The style's size for the symbol and the text, and room for the arrow after them.
    const QSize label = QToolButton::sizeHint();
    return {label.width() + arrowSpacing + arrowSize, label.height()};
}

QSize MenuButton::minimumSizeHint() const
{
    return sizeHint();
}

void MenuButton::paintFrame(QStylePainter &painter) const
{
    if (!showsFrame())
        return;
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    paintFrame(painter);

    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    // The label where the style puts it on a button without the arrow, the arrow after it.
    option.rect.setWidth(width() - arrowSpacing - arrowSize);
    if (!showsFrame())
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(option.rect.right() + 1 - arrowSpacing / 2, (height() - arrowSize) / 2, arrowSize, arrowSize);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}

void MenuButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    // A default action brings its menu with it.
    if (event->type() == QEvent::ActionChanged || event->type() == QEvent::ActionAdded)
        watchMenu();
}

void MenuButton::watchMenu()
{
    // The menu had the pointer: the button is drawn again as the pointer finds it now.
    QMenu *items = menu() ? menu() : defaultAction() ? defaultAction()->menu() : nullptr;
    if (items)
        connect(items, &QMenu::aboutToHide, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
}

MenuButtonAction::MenuButtonAction(const QIcon &icon, const QString &text, QObject *parent) : QWidgetAction(parent)
{
    setIcon(icon);
    setText(text);
}

QWidget *MenuButtonAction::createWidget(QWidget *parent)
{
    auto *toolBar = qobject_cast<QToolBar *>(parent);
    if (!toolBar)
        return nullptr;
    auto *button = new MenuButton(parent);
    button->setObjectName(objectName());
    button->setDefaultAction(this);
    // Taking an action with a menu makes a split button of it: a click anywhere opens the menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIconSize(toolBar->iconSize());
    button->setToolButtonStyle(toolBar->toolButtonStyle());
    connect(toolBar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    connect(toolBar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    return button;
}
