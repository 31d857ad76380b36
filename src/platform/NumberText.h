#pragma once

#include <QString>

// Decimal text of real numbers.
namespace NumberText {

// The shortest text that reads back as the same double, written the way Swift's
// `description` writes it: "48.8566", "-2.35", "12.0" (a whole number keeps ".0"),
// "0.0001", "5e-05" (below 1e-4 and above 2^53 in exponential form, "1e+16"),
// "inf", "-inf", "nan".
QString shortestRoundTrip(double value);

} // namespace NumberText
