/*
 * Takes the shortest digits that read back as the same double and lays them out by hand. NaN,
 * infinities and zeros return early; other values are reduced to a digit string and a decimal
 * exponent, and these two choose and fill the layout.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace NumberText {

QString shortestRoundTrip(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Negative zero also compares equal to 0, so its sign has to come from the sign bit.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // The shortest round-trip digits come from to_chars in scientific form: d.ddde±x.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.')
            digits.push_back(scientific[i]);
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1); // value = d.ddd × 10^exponent
    const int count = int(digits.size());

    std::string out = std::signbit(value) ? "-" : "";
    // Both limits stay in plain form: 0.0001 has exponent -4, and 2^53 gives 9007199254740992.0.
    if (exponent < -4 || std::fabs(value) > 0x1.0p53) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        out += "0.";
        out.append(std::size_t(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 < count) {
        // For 48.8566 the digits are 488566 and the exponent is 1, so two digits precede the
        // point.
        out += digits.substr(0, std::size_t(exponent + 1));
        out += '.';
        out += digits.substr(std::size_t(exponent + 1));
    } else {
        out += digits;
        // For 1200 the digits are 12 and the exponent is 3, which adds two zeros before ".0".
        out.append(std::size_t(exponent + 1 - count), '0');
        out += ".0";
    }
    return QString::fromLatin1(out);
}

} // namespace NumberText
