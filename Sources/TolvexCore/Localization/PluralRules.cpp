/*
 * Picks the plural category of a whole number from the number itself and its remainders by 10 and
 * 100, and lists the categories of each language. The two switches must agree: a language added to
 * one with forms beyond "one" and "other" needs its case in the other. The returned names are
 * views of string literals, so they stay valid.
 */
#include "Localization/PluralRules.hpp"

namespace tolvex::PluralRules {

namespace {

using L = UILanguage;

bool between(std::uint64_t value, std::uint64_t low, std::uint64_t high) { return value >= low && value <= high; }

// The East Slavic and Croatian rule; `rest` is the category of everything that is neither one nor few.
std::string_view slavic(std::uint64_t n, std::string_view rest) {
    auto d = n % 10, h = n % 100;
    // 21 is "one" and 22 is "few", but 11 and 12 to 14 take `rest`.
    if (d == 1 && h != 11) return "one";
    if (between(d, 2, 4) && !between(h, 12, 14)) return "few";
    return rest;
}

}  // namespace

std::string_view category(UILanguage language, std::int64_t count) {
    // The magnitude as unsigned, so that the most negative count has one too.
    std::uint64_t n = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    auto d = n % 10, h = n % 100;
    switch (language) {
        case L::ru:
        case L::uk:
            return slavic(n, "many");
        case L::hr:
            return slavic(n, "other");
        case L::pl:
            // Only 1 itself is "one": 21 gives "many", unlike in the Slavic rule above.
            if (n == 1) return "one";
            return between(d, 2, 4) && !between(h, 12, 14) ? "few" : "many";
        case L::cs:
        case L::sk:
            if (n == 1) return "one";
            // Compares the whole number, not its last digit, so 22 is "other".
            return between(n, 2, 4) ? "few" : "other";
        case L::fr:
        case L::hi:
            return n <= 1 ? "one" : "other";
        case L::ar:
            if (n == 0) return "zero";
            if (n == 1) return "one";
            if (n == 2) return "two";
            // From here on the last two digits decide: 103 is "few", 111 is "many", and 100 and
            // 102 are "other".
            if (between(h, 3, 10)) return "few";
            return between(h, 11, 99) ? "many" : "other";
        case L::ro:
            if (n == 0) return "few";
            if (n == 1) return "one";
            // 102 and 119 are "few", while 101 and 120 are "other".
            return between(h, 2, 19) ? "few" : "other";
        case L::sl:
            // The hundreds are ignored: 101 is "one", 102 "two" and 103 "few", but 11 is "other".
            if (h == 1) return "one";
            if (h == 2) return "two";
            return between(h, 3, 4) ? "few" : "other";
        case L::id:
        case L::vi:
        case L::ko:
        case L::ja:
            return "other";
        default:
            return n == 1 ? "one" : "other";
    }
}

std::vector<std::string_view> categories(UILanguage language) {
    switch (language) {
        case L::ru:
        case L::uk:
        case L::pl:
            // category() never gives "other" for these three, as it takes whole numbers only; in
            // the CLDR rules that form serves fractions.
            return {"one", "few", "many", "other"};
        case L::cs:
        case L::sk:
        case L::hr:
        case L::ro:
            return {"one", "few", "other"};
        case L::sl:
            return {"one", "two", "few", "other"};
        case L::ar:
            return {"zero", "one", "two", "few", "many", "other"};
        case L::id:
        case L::vi:
        case L::ko:
        case L::ja:
            return {"other"};
        default:
            return {"one", "other"};
    }
}

}  // namespace tolvex::PluralRules
