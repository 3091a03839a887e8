#pragma once

#include <iosfwd>
#include <string_view>

namespace tolvex {

// What a tap on a book page does.
enum class BookPageTap { previous, next, menu };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, BookPageTap bookPageTap);

namespace BookPageTaps {

// The outer 30% of the page's width turn back (left) and forward (right), mirrored for right-to-left text; the
// middle, the boundaries themselves and a page without a width open the menu.
BookPageTap zone(double x, double width, bool rightToLeft);

// Whether a language code (any region or script suffix) names Arabic, Hebrew, Persian or Urdu.
bool isRightToLeft(std::string_view language);

}  // namespace BookPageTaps

}  // namespace tolvex
