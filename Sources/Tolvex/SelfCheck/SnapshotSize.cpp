/*
 * Turns a size text into a window size: resize() looks the text up, read() splits it and number()
 * reads each piece.
 */
#include "SelfCheck/SnapshotSize.hpp"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace tolvex::SnapshotSize {

std::optional<double> number(const std::string& piece) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l would skip leading white space, so it is refused here; trailing characters fail the
    // end check below.
    if (piece.empty() || std::isspace(static_cast<unsigned char>(piece.front()))) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(piece.c_str(), &end, cLocale);
    if (end != piece.c_str() + piece.size()) return std::nullopt;
    return value;
}

std::optional<QSizeF> read(std::string_view text) {
    std::vector<double> numbers;
    std::size_t start = 0;
    // The `<=` lets the piece after the last x be read too. "1200x800" and "1200xx800" both give
    // 1200 by 800; "1200x800x2" leaves three numbers and so no size.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('x', start), text.size());
        if (const auto value = number(std::string(text.substr(start, end - start)))) numbers.push_back(*value);
        start = end + 1;
    }
    if (numbers.size() != 2) return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

void resize(QWidget* window, const DebugEnvironment::Values& values, std::string_view key) {
    const auto found = values.find(std::string(key));
    if (found == values.end() || !window) return;
    if (const auto size = read(found->second)) window->resize(size->toSize());
}

}  // namespace tolvex::SnapshotSize
