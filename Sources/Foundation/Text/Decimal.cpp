/*
 * Formats doubles with std::to_chars into stack buffers.
 */
#include "Text/Decimal.hpp"

#include <charconv>

namespace tolvex::text {

std::string shortestDecimal(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // Finding "e" means an exponent, and "n" catches "inf" and "nan", so of the remaining texts
    // just whole numbers such as "2" gain ".0".
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

std::string shortestScientific(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    return std::string(buffer, end);
}

std::string fixedDecimal(double value, int digits) {
    char buffer[400];  // room for any double written out in full
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits).ptr};
}

}  // namespace tolvex::text
