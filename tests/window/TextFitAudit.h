#pragma once

#include "window/style/FittedLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace TextFitAudit {

// The text a widget shows, and whether what it draws leaves some of it out.
struct Shown
{
    QString text;
    bool cut = false;
};

inline int textWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

inline std::optional<Shown> shownText(QWidget *widget)
{
    if (auto *fitted = qobject_cast<FittedLabel *>(widget))
        return Shown{fitted->text(), fitted->isCut()};
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return std::nullopt;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (label->wordWrap())
            return Shown{label->text(), label->heightForWidth(label->width()) > label->height() + 1};
        int widest = 0;
        for (const QString &line : label->text().split(u'\n'))
            widest = std::max(widest, textWidth(label->font(), line));
        return Shown{label->text(), widest > room.width()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        // A tool button showing its symbol alone says its text in its tooltip and name only.
        if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return std::nullopt;
        QString text = button->text();
        text.remove(u'&');
        return Shown{text, button->sizeHint().width() > button->width() + 1};
    }
    return std::nullopt;
}

// The tooltip the widget shows when the pointer rests on it.
inline QString toolTipShown(QWidget *widget)
{
    // A tip fades out a moment after it is hidden: wait, so that its text is not taken
    // for the next widget's.
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    const QPoint centre = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &help);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
    return text;
}

// The texts under `root` that are drawn cut (clipped, or shortened with an ellipsis)
// without the whole text in both the tooltip the user gets and the name a screen reader
// reads; each as "Class#objectName: text". Only what is shown counts.
inline QStringList cutWithoutTheWholeText(QWidget *root)
{
    QStringList found;
    // Held weakly: the events handled while a tooltip shows may delete a widget.
    QList<QPointer<QWidget>> widgets;
    for (QWidget *widget : root->findChildren<QWidget *>())
        widgets.append(widget);
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const std::optional<Shown> shown = shownText(widget);
        if (!shown || !shown->cut)
            continue;
        const QString tip = toolTipShown(widget);
        if (!widget)
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (!tip.contains(shown->text) || !name.contains(shown->text))
            found.append(QString::fromLatin1(widget->metaObject()->className()) + u'#' + widget->objectName()
                         + QStringLiteral(": ") + shown->text);
    }
    return found;
}

} // namespace TextFitAudit
