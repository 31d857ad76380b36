#pragma once

#include <QFile>
#include <QFont>
#include <QImage>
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

// Writes a PDF of `pages` pages of US Letter that all draw the same content stream,
// `operators` (compressed, kept once in the file), with Helvetica as the font /F1.
inline void writeSharedContentPdf(const QString &path, const QByteArray &operators, int pages)
{
    // A zlib stream, as FlateDecode reads it: qCompress puts the length in front.
    const QByteArray stream = qCompress(operators, 9).mid(4);
    QByteArray kids;
    for (int page = 0; page < pages; ++page)
        kids += QByteArray::number(6 + page) + " 0 R ";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< >>",
        "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (int page = 0; page < pages; ++page)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 "
                       "0 R >> >> >>");
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
}

// Writes a small PDF of `pages` pages (one by default) that each draw the same line of
// text `lines` times, from one compressed content stream that they share: a few hundred
// kilobytes on disk that a PDF reader spends a long time and much memory on.
inline void writeHeavyPdf(const QString &path, int lines, int pages = 1)
{
    QByteArray operators;
    const QByteArray line = "BT /F1 12 Tf 72 720 Td (All work and no play makes Jack a dull boy) Tj ET\n";
    operators.reserve(line.size() * lines);
    for (int i = 0; i < lines; ++i)
        operators += line;
    writeSharedContentPdf(path, operators, pages);
}

// Writes a PDF of `pages` pages that each draw a dark blue rectangle and no text, written
// by hand: QPdfWriter takes minutes for thousands of pages under the address sanitizer.
inline void writeDrawingOnlyPdf(const QString &path, int pages)
{
    writeSharedContentPdf(path, "0 0 0.55 rg 100 150 412 492 re f\n", pages);
}

// How many pixels of a drawn page are dark: its ink.
inline int inkOf(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
}
