#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <utility>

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

// Writes `objects` as a PDF file, numbered from 1 with the catalog first, its cross-
// reference table included; `trailer` adds entries to the trailer's dictionary.
inline void writePdfObjects(const QString &path, const QList<QByteArray> &objects, const QByteArray &trailer = {})
{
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
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R" + trailer +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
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
    writePdfObjects(path, objects);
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

// RC4, as the standard security handler of PDF encrypts with.
inline QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    quint8 state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + quint8(key[i % key.size()])) & 0xFF;
        std::swap(state[i], state[j]);
    }
    QByteArray out(data.size(), '\0');
    for (qsizetype n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        out[n] = char(quint8(data[n]) ^ state[(state[i] + state[j]) & 0xFF]);
    }
    return out;
}

// Writes a one-page PDF encrypted with the standard security handler (revision 2, RC4 of
// 40 bits) that opens only with `userPassword`: what a reader without it finds locked.
inline void writeLockedPdf(const QString &path, const QByteArray &userPassword)
{
    const QByteArray padding = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    const auto padded = [&padding](const QByteArray &password) { return (password + padding).left(32); };
    const auto md5 = [](const QByteArray &data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); };
    const QByteArray id = md5("a locked test document");
    const QByteArray owner = rc4(md5(padded("owner of the test")).left(5), padded(userPassword));
    const qint32 permissions = -4;
    QByteArray p(4, '\0');
    for (int i = 0; i < 4; ++i)
        p[i] = char((quint32(permissions) >> (8 * i)) & 0xFF);
    const QByteArray key = md5(padded(userPassword) + owner + p + id).left(5);
    const QByteArray user = rc4(key, padding);
    // Each object's strings and streams with a key of its own.
    const auto sealed = [&key, &md5](int object, const QByteArray &data) {
        QByteArray salt(5, '\0'); // the object's number in three bytes, its generation (0) in two
        for (int i = 0; i < 3; ++i)
            salt[i] = char((object >> (8 * i)) & 0xFF);
        return rc4(md5(key + salt).left(10), data);
    };
    const QByteArray content = sealed(4, "BT /F1 36 Tf 72 700 Td (Locked) Tj ET");
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Filter /Standard /V 1 /R 2 /O <" + owner.toHex() + "> /U <" + user.toHex() + "> /P " +
            QByteArray::number(permissions) + " >>",
    };
    writePdfObjects(path, objects, " /Encrypt 6 0 R /ID [<" + id.toHex() + "> <" + id.toHex() + ">]");
}
