/*
 * Picks a parser by the file's leading bytes, then walks the JPEG segments or PNG chunks, seeking
 * over payloads, until the density turns up or the image data begins. Both walks carry on from the
 * position read() leaves just behind the signature, and both give up after a fixed number of
 * steps. A short read, a failed seek or a zero density ends in no result.
 */
#include "platform/ImageDensity.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace ImageDensity {

namespace {

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool readExactly(std::FILE *file, unsigned char *into, size_t count)
{
    return std::fread(into, 1, count, file) == count;
}

quint32 bigEndian32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 bigEndian16(const unsigned char *p)
{
    return quint16((p[0] << 8) | p[1]);
}

// The JFIF APP0 segment: "JFIF\0", version (2), unit, x density (2), y density (2).
std::optional<Dpi> fromJpeg(std::FILE *file)
{
    // Only segments before the image data can hold it; JFIF is normally the first one.
    for (int segments = 0; segments < 32; ++segments) {
        unsigned char marker[4];
        if (!readExactly(file, marker, 4) || marker[0] != 0xFF)
            return std::nullopt;
        const unsigned char type = marker[1];
        const quint16 length = bigEndian16(marker + 2);
        // The length counts its own two bytes, so less than 2 is malformed and would make the seek
        // below go backwards. 0xDA starts the image data, 0xD9 ends the image.
        if (type == 0xDA || type == 0xD9 || length < 2)
            return std::nullopt;
        // 16 is the two length bytes plus the 14 read here; what follows them, such as a
        // thumbnail, is skipped below.
        if (type == 0xE0 && length >= 16) {
            unsigned char body[14];
            if (!readExactly(file, body, 14))
                return std::nullopt;
            // Compares five bytes, the literal's closing NUL included.
            if (std::equal(body, body + 5, "JFIF")) {
                const unsigned char unit = body[7];
                const double x = bigEndian16(body + 8);
                const double y = bigEndian16(body + 10);
                if (x <= 0 || y <= 0)
                    return std::nullopt;
                if (unit == 1)
                    return Dpi{x, y};
                // Dots per centimetre: 50 gives 50 * 2.54 = 127, while 118 gives 299.72, too far
                // from 300 to be snapped.
                if (unit == 2)
                    return Dpi{snappedDpi(x * 2.54), snappedDpi(y * 2.54)};
                return std::nullopt; // unit 0: an aspect ratio only
            }
            if (std::fseek(file, long(length) - 16, SEEK_CUR) != 0)
                return std::nullopt;
            continue;
        }
        if (std::fseek(file, long(length) - 2, SEEK_CUR) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}

// The pHYs chunk: pixels per unit x (4), y (4), unit (1 = metre). It comes before the
// image data when present.
std::optional<Dpi> fromPng(std::FILE *file)
{
    for (int chunks = 0; chunks < 256; ++chunks) {
        unsigned char header[8];
        if (!readExactly(file, header, 8))
            return std::nullopt;
        const quint32 length = bigEndian32(header);
        if (std::equal(header + 4, header + 8, "IDAT") || std::equal(header + 4, header + 8, "IEND"))
            return std::nullopt;
        if (std::equal(header + 4, header + 8, "pHYs") && length == 9) {
            unsigned char body[9];
            if (!readExactly(file, body, 9))
                return std::nullopt;
            const double x = bigEndian32(body);
            const double y = bigEndian32(body + 4);
            if (body[8] != 1 || x <= 0 || y <= 0)
                return std::nullopt;
            // 11811 per metre gives 299.9994, which snaps to 300.
            return Dpi{snappedDpi(x * 0.0254), snappedDpi(y * 0.0254)};
        }
        // A PNG length covers the data alone, so the 4 bytes of CRC are added. Seeking beyond the
        // end of the file succeeds; reading the next header then fails and ends the walk.
        if (length > 0x7FFFFFFF || std::fseek(file, long(length) + 4, SEEK_CUR) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

double snappedDpi(double dpi)
{
    const double whole = std::round(dpi);
    return std::fabs(dpi - whole) <= 0.05 ? whole : dpi;
}

std::optional<Dpi> read(const QByteArray &nativePath)
{
    File file(std::fopen(nativePath.constData(), "rb"));
    if (!file)
        return std::nullopt;
    unsigned char signature[8];
    if (!readExactly(file.get(), signature, 2))
        return std::nullopt;
    if (signature[0] == 0xFF && signature[1] == 0xD8)
        return fromJpeg(file.get());
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Reads on behind the two bytes already taken, which leaves the file at the first chunk
    // header.
    if (readExactly(file.get(), signature + 2, 6) && std::equal(signature, signature + 8, png))
        return fromPng(file.get());
    return std::nullopt;
}

} // namespace ImageDensity
