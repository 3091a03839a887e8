#pragma once

#include <string>

namespace tolvex::text {

// The shortest text that reads back as the same double, always with a decimal point unless it has an exponent or
// is not finite: "2.0", "0.8421", "1e+21", "inf". Independent of the locale.
std::string shortestDecimal(double value);

// The fewest significant digits that read back as the same double, always in exponent form: "2e+00", "5e-01",
// "1.2345678901234568e+20" (where shortestDecimal writes the exact "123456789012345683968"). Independent of the
// locale.
std::string shortestScientific(double value);

// As "%.*f" writes it, but always with a full stop: "0.81" for 0.8123 with two digits. Independent of the locale.
std::string fixedDecimal(double value, int digits);

}  // namespace tolvex::text
