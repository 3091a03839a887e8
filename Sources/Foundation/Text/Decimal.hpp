#pragma once

#include <string>

namespace tolvex::text {

// The shortest text that reads back as the same double, always with a decimal point unless it has an exponent or
// is not finite: "2.0", "0.8421", "1e+21", "inf". Independent of the locale.
std::string shortestDecimal(double value);

}  // namespace tolvex::text
