#pragma once

#include "support/PointerInput.h"

#include <QAbstractButton>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>

#include <utility>

// Checks of a button that opens a menu, as the user sees it.
namespace MenuButtonLook {

// Where the menu's arrow is drawn in `picture` of the button: the last run of columns with
// ink. Empty when it stands beside the text (narrow, its middle on the button's middle);
// otherwise what is wrong, for the failure message.
inline QString arrowBesideText(const QImage &picture)
{
    const QColor ground = picture.pixelColor(1, 1);
    const auto inkIn = [&](int x) {
        std::pair<int, int> rows{picture.height(), -1};
        for (int y = 0; y < picture.height(); ++y) {
            if (contrastRatio(picture.pixelColor(x, y), ground) > 1.6)
                rows = {std::min(rows.first, y), std::max(rows.second, y)};
        }
        return rows;
    };
    int right = picture.width() - 1;
    while (right > 0 && inkIn(right).second < 0)
        --right;
    int left = right;
    while (left > 0 && inkIn(left - 1).second >= 0)
        --left;
    int top = picture.height(), bottom = -1;
    for (int x = left; x <= right; ++x) {
        top = std::min(top, inkIn(x).first);
        bottom = std::max(bottom, inkIn(x).second);
    }
    if (right - left < 14 && bottom > top && std::abs((top + bottom) / 2 - picture.height() / 2) <= 2)
        return {};
    return QStringLiteral("arrow in columns %1-%2, rows %3-%4 of %5x%6")
        .arg(left).arg(right).arg(top).arg(bottom).arg(picture.width()).arg(picture.height());
}

// The button as drawn after the user has pointed at it, opened its menu with a click, and
// closed the menu with the pointer away from the button (as a choice far down the menu
// does). Under X11 the button gets no Leave event while its menu has the pointer, so it
// still counts itself under the mouse: that is kept here on any platform.
inline QImage afterMenuClosedAway(QAbstractButton *button, QMenu *menu, QPoint awayGlobal)
{
    QWidget *window = button->window();
    const QPoint onButton = button->mapTo(window, button->rect().center());
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QTest::mouseMove(window->windowHandle(), onButton);
    QTimer::singleShot(0, menu, [menu, awayGlobal] {
        QTRY_VERIFY(menu->isVisible());
        QCursor::setPos(awayGlobal);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // The press opens the menu and returns once it is closed; the button goes up where the
    // pointer is then.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, onButton);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(awayGlobal));
    // A menu left open gives an empty picture, which no look matches.
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, 5000))
        return {};
    button->setAttribute(Qt::WA_UnderMouse, true);
    QApplication::processEvents();
    return button->grab().toImage();
}

} // namespace MenuButtonLook
