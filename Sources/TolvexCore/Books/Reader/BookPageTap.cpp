/*
 * Decides what a tap does from its place across the page, and whether a language swaps the two
 * sides. The functions share no state; the caller passes the direction to zone.
 */
#include "Books/Reader/BookPageTap.hpp"

#include <algorithm>
#include <array>
#include <ostream>

#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::BookPageTaps {

BookPageTap zone(double x, double width, bool rightToLeft) {
    // Written as a negation so that a NaN width also opens the menu.
    if (!(width > 0)) return BookPageTap::menu;
    const double share = x / width;
    // On a page 400 wide, 100 is a share of 0.25 and turns back, 300 is 0.75 and turns forward. A
    // negative x counts as the left side.
    if (share < 0.3) return rightToLeft ? BookPageTap::next : BookPageTap::previous;
    if (share > 0.7) return rightToLeft ? BookPageTap::previous : BookPageTap::next;
    return BookPageTap::menu;
}

bool isRightToLeft(std::string_view language) {
    constexpr std::array<std::string_view, 4> rightToLeft{"ar", "he", "fa", "ur"};
    // Only the start is compared, in lower case, so "AR-EG" is matched as "ar".
    const std::string start = text::lowercased(text::graphemePrefix(language, 2));
    return std::ranges::find(rightToLeft, start) != rightToLeft.end();
}

}  // namespace tolvex::BookPageTaps

namespace tolvex {

std::ostream& operator<<(std::ostream& out, BookPageTap bookPageTap) {
    switch (bookPageTap) {
        case BookPageTap::previous:
            return out << "previous";
        case BookPageTap::next:
            return out << "next";
        case BookPageTap::menu:
            return out << "menu";
    }
    return out << "BookPageTap " << int(bookPageTap);
}

}  // namespace tolvex
