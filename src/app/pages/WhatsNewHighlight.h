#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One entry of the What's New list: a symbol in its tint, a title and a line of detail.
// Its identity in the list is its title.
struct WhatsNewHighlight
{
    QString symbol;
    QColor tint;
    QString title;
    QString detail;

    bool operator==(const WhatsNewHighlight &) const = default;
};

// The highlights of this version, in the order shown. Menu paths in the details name items
// of our own menu bar.
const QList<WhatsNewHighlight> &whatsNewHighlights();
