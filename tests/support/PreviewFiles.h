#pragma once

#include "support/TestPdf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <sys/stat.h>

// Files to preview, made in a folder: a picture, a PDF, a text, a binary, a FIFO and a PNG
// too large to decode.

namespace PreviewFiles {

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    quint32 length = qToBigEndian(quint32(data.size()));
    chunk.append(reinterpret_cast<const char *>(&length), 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    chunk.append(typed);
    quint32 crc = qToBigEndian(crc32(typed));
    chunk.append(reinterpret_cast<const char *>(&crc), 4);
    return chunk;
}

// A black-and-white PNG of width by height pixels, all black, written without ever holding
// its pixels: a 20,000 by 20,000 picture is a few hundred kilobytes on disk.
inline bool writeBlankPng(const QString &path, quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    const QByteArray row(1 + (width + 7) / 8, '\0');
    QByteArray raw;
    raw.reserve(qsizetype(row.size()) * height);
    for (quint32 y = 0; y < height; ++y)
        raw.append(row);
    // qCompress gives a zlib stream after four bytes of length.
    const QByteArray compressed = qCompress(raw, 9).mid(4);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\x89PNG\r\n\x1a\n", 8);
    file.write(pngChunk("IHDR", header));
    file.write(pngChunk("IDAT", compressed));
    file.write(pngChunk("IEND", {}));
    return true;
}

struct Folder
{
    QString picture, pdf, text, binary, fifo, huge, junkPdf;
};

// Needs a GUI application (the PDF's fonts).
inline Folder make(const QString &folder, int pdfPages = 3)
{
    QDir().mkpath(folder);
    Folder made;
    made.picture = folder + QStringLiteral("/photo.png");
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 180));
    for (int x = 0; x < 640; x += 40)
        for (int y = 0; y < 400; ++y)
            image.setPixel(x, y, qRgb(250, 200, 40));
    image.save(made.picture);

    made.pdf = folder + QStringLiteral("/pages.pdf");
    QStringList pages;
    for (int i = 1; i <= pdfPages; ++i)
        pages.append(QStringLiteral("Page %1 of the test document.").arg(i));
    writeTestPdf(made.pdf, pages, 24);

    made.text = folder + QStringLiteral("/notes.txt");
    QFile text(made.text);
    if (text.open(QIODevice::WriteOnly))
        text.write("Packing list\n- tent\n- caf\xc3\xa9 filter\n");

    made.binary = folder + QStringLiteral("/data.bin");
    QFile binary(made.binary);
    if (binary.open(QIODevice::WriteOnly))
        binary.write(QByteArray("\x01\x02\x00\x03\xff\xfe", 6));

    made.junkPdf = folder + QStringLiteral("/broken.pdf");
    QFile junk(made.junkPdf);
    if (junk.open(QIODevice::WriteOnly))
        junk.write("%PDF-1.7\nthis is not a document\n");

    made.fifo = folder + QStringLiteral("/pipe");
    ::mkfifo(QFile::encodeName(made.fifo).constData(), 0600);

    made.huge = folder + QStringLiteral("/huge.png");
    writeBlankPng(made.huge, 20000, 20000);
    return made;
}

} // namespace PreviewFiles
