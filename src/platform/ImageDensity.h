#pragma once

#include <QByteArray>

#include <optional>

// The pixel density of an image in dots per inch, from the JPEG JFIF header or the PNG
// pHYs chunk. Only reads the first bytes of the file.
namespace ImageDensity {

struct Dpi
{
    double width = 0;
    double height = 0;
    bool operator==(const Dpi &) const = default;
};

// None when the file is neither, has no density or gives it without a unit.
std::optional<Dpi> read(const QByteArray &nativePath);

// A per-metre or per-centimetre density is a rounding of a value that was set in dots per
// inch, so a result within 0.05 of a whole number is that number (2835 per metre -> 72).
double snappedDpi(double dpi);

} // namespace ImageDensity
