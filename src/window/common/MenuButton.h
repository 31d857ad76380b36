#pragma once

#include <QToolButton>
#include <QWidgetAction>

class QMenu;
class QStylePainter;

// A button that opens its menu on a click: its text, then the menu's arrow beside it. It is
// borderless at rest and framed while the pointer is on it or it is held down (its menu open).
// Every button of the window and the editor that only opens a menu is one of these, so all
// of them look and behave alike.
//
// The frame follows the pointer as it is, not the button's own idea of it: under X11 a
// button gets no Leave event while its menu has the pointer, so once a choice far below it
// closes the menu it would still count itself under the mouse and stay framed. Nor is the
// arrow the style's own, which sits in the bottom corner of a tool button.
class MenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MenuButton(QWidget *parent = nullptr);
    // Text, symbol and menu in one.
    MenuButton(const QIcon &icon, const QString &text, QMenu *menu, QWidget *parent = nullptr);

    // Sets the menu the button opens (QToolButton::setMenu), and draws the button again each
    // time the menu closes.
    void setMenu(QMenu *menu);

    // Whether the frame is drawn now: the pointer is on the button, or it is held down.
    bool showsFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The gap between the text and the arrow, and the arrow's width.
    static constexpr int arrowSpacing = 4;
    static constexpr int arrowSize = 7;

protected:
    void paintEvent(QPaintEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    // The frame alone, while showsFrame(); for buttons that draw their label themselves.
    void paintFrame(QStylePainter &painter) const;

private:
    void watchMenu();
};

// A toolbar item with a menu (setMenu), shown in a toolbar as a MenuButton rather than the
// toolbar's own tool button. The button takes text, symbol, tip and enabled state from the
// item and follows the toolbar's icon size and button style; in a menu the item is an
// ordinary submenu.
class MenuButtonAction final : public QWidgetAction
{
    Q_OBJECT

public:
    MenuButtonAction(const QIcon &icon, const QString &text, QObject *parent);

protected:
    QWidget *createWidget(QWidget *parent) override;
};
