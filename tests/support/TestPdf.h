#pragma once

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

// Writes an A4 PDF with one page per text, wrapped in DejaVu Sans of `pointSize`; an empty
// text gives a page with a drawing and no text. Needs a GUI application (fonts).
inline void writeTestPdf(const QString &path, const QStringList &pages, qreal pointSize = 6)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    painter.setFont(font);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        const QRect area = painter.viewport().adjusted(50, 50, -50, -50);
        if (pages[i].isEmpty())
            painter.fillRect(area.adjusted(200, 200, -200, -200), Qt::darkBlue);
        else
            painter.drawText(area, Qt::TextWordWrap, pages[i]);
    }
}
