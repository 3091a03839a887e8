/*
 * Builds one list of unit numbers in order of need: the visible units, headings elsewhere, the
 * units ahead, then those behind. Headings are noted in a set as they are added, and the later
 * passes consult it so that no unit is listed twice.
 */
#include "Books/Reader/BookReadingTranslation.hpp"

#include <algorithm>
#include <unordered_set>

#include "Books/BookArithmetic.hpp"

namespace tolvex::BookReadingTranslation {

std::vector<std::int64_t> order(std::int64_t first, std::int64_t last, std::int64_t count, std::int64_t pagesAhead,
                                const std::vector<std::int64_t>& headings) {
    std::vector<std::int64_t> units;
    if (count < 1) return units;
    const std::int64_t lo = std::clamp<std::int64_t>(std::min(first, last), 0, count - 1);
    const std::int64_t hi = std::clamp<std::int64_t>(std::max(first, last), 0, count - 1);
    const std::int64_t screen = hi - lo + 1;
    for (std::int64_t unit = lo; unit <= hi; ++unit) units.push_back(unit);
    std::unordered_set<std::int64_t> listedHeadings;
    for (const std::int64_t heading : headings) {
        if (heading < 0 || heading >= count || (heading >= lo && heading <= hi)) continue;
        if (listedHeadings.insert(heading).second) units.push_back(heading);
    }
    // With units 10 to 12 of 100 visible, three pages ahead and headings 0 and 14, the screen is 3
    // and the list runs 10, 11, 12, 0, 14, 13, 15 to 21, 9, 8, 7.
    const std::int64_t reach = BookArithmetic::multiplied(std::max<std::int64_t>(pagesAhead, 1), screen);
    const std::int64_t aheadEnd = std::min(BookArithmetic::added(hi, reach), count - 1);
    for (std::int64_t unit = hi + 1; unit <= aheadEnd; ++unit) {
        if (!listedHeadings.contains(unit)) units.push_back(unit);
    }
    const std::int64_t behindEnd = std::max<std::int64_t>(lo - screen, 0);
    for (std::int64_t unit = lo - 1; unit >= behindEnd; --unit) {
        if (!listedHeadings.contains(unit)) units.push_back(unit);
    }
    return units;
}

}  // namespace tolvex::BookReadingTranslation
