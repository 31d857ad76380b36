#pragma once

#include "WhatsNewHighlight.h"

#include <QList>
#include <QWidget>

class QPushButton;

// The content of the What's New window: a header with the version, one row per highlight,
// and a "Continue" button, 480 pixels wide. It only shows; the window around it decides
// what Continue does.
class WhatsNewView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 480;

    WhatsNewView(const QString &version, const QList<WhatsNewHighlight> &rows, QWidget *parent = nullptr);

    QPushButton *continueButton() const { return m_continue; }

signals:
    void continueClicked();

private:
    QWidget *makeHeader(const QString &version);
    QWidget *makeHighlights(const QList<WhatsNewHighlight> &rows);
    QWidget *makeFooter();

    QPushButton *m_continue = nullptr;
};
