/*
 * Maps each appearance value to its stored text, and themes and fonts also to what the reader
 * shows. The functions are plain lookups without state, and the switches have no default, so a
 * compiler can warn when a new enumerator lacks a case. A value outside an enumeration falls
 * through to an empty result.
 */
#include "Books/Reader/BookPageStyles.hpp"

#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

// Two-way choice: a value other than voice reads as "page", so a third view would need its own
// branch.
std::string_view rawValue(BookReadingView view) { return view == BookReadingView::voice ? "voice" : "page"; }

// These texts are what saved settings hold, so changing one leaves earlier saved values unmatched,
// while renaming an enumerator does not.
std::string_view rawValue(BookPageTheme theme) {
    switch (theme) {
        case BookPageTheme::standard:
            return "standard";
        case BookPageTheme::paper:
            return "paper";
        case BookPageTheme::sepia:
            return "sepia";
        case BookPageTheme::graphite:
            return "graphite";
        case BookPageTheme::night:
            return "night";
    }
    return {};
}

std::string_view rawValue(BookPageFont font) {
    switch (font) {
        case BookPageFont::newYork:
            return "newYork";
        case BookPageFont::georgia:
            return "georgia";
        case BookPageFont::charter:
            return "charter";
        case BookPageFont::palatino:
            return "palatino";
        case BookPageFont::iowan:
            return "iowan";
        case BookPageFont::system:
            return "system";
    }
    return {};
}

std::string_view rawValue(BookPageTurn turn) { return turn == BookPageTurn::pages ? "pages" : "scroll"; }

std::string_view rawValue(BookPageTextChoice choice) {
    switch (choice) {
        case BookPageTextChoice::translation:
            return "translation";
        case BookPageTextChoice::both:
            return "both";
        case BookPageTextChoice::original:
            return "original";
    }
    return {};
}

// Values stand in the order ground, text, secondary, accent. Standard and paper share one set, so
// a change to it alters both.
BookPageThemeColors colorsOf(BookPageTheme theme) {
    switch (theme) {
        case BookPageTheme::standard:
        case BookPageTheme::paper:
            return {0xF7F2E7, 0x2B2620, 0x6E6553, 0x1F6B4C};
        case BookPageTheme::sepia:
            return {0xEAD9B5, 0x3B2F1E, 0x65553A, 0x6A3F0E};
        case BookPageTheme::graphite:
            return {0x3A3D44, 0xE4E2DC, 0xB5B2AA, 0x9ADBB9};
        case BookPageTheme::night:
            return {0x000000, 0xB8B4AA, 0x85827A, 0x6FBF98};
    }
    // Every colour is 0 here, so text and ground would both be black.
    return {};
}

// Lists the themes by name rather than measuring their colours, so a new theme with a dark ground
// has to be added here too.
bool isDark(BookPageTheme theme) { return theme == BookPageTheme::graphite || theme == BookPageTheme::night; }

// For display only and not interchangeable with the stored text: the system font is stored as
// "system" but shown as "San Francisco".
std::string_view displayName(BookPageFont font) {
    switch (font) {
        case BookPageFont::newYork:
            return "New York";
        case BookPageFont::georgia:
            return "Georgia";
        case BookPageFont::charter:
            return "Charter";
        case BookPageFont::palatino:
            return "Palatino";
        case BookPageFont::iowan:
            return "Iowan";
        case BookPageFont::system:
            return "San Francisco";
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, const BookPageThemeColors& bookPageThemeColors) {
    return FieldPrinter(out)("ground", bookPageThemeColors.ground)("text", bookPageThemeColors.text)(
               "secondary", bookPageThemeColors.secondary)("accent", bookPageThemeColors.accent)
        .done();
}

}  // namespace tolvex
