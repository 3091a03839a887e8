#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

// The value sets of the reader's appearance. Each value is stored as its text value (rawValue); read one back
// with caseWithRawValue (Text/RawValue.hpp) over the set's list, which gives the values in their order.
namespace tolvex {

enum class BookReadingView { voice, page };
inline constexpr std::array<BookReadingView, 2> allBookReadingViews{BookReadingView::voice, BookReadingView::page};

enum class BookPageTheme { standard, paper, sepia, graphite, night };
inline constexpr std::array<BookPageTheme, 5> allBookPageThemes{
    BookPageTheme::standard, BookPageTheme::paper, BookPageTheme::sepia, BookPageTheme::graphite, BookPageTheme::night};

enum class BookPageFont { newYork, georgia, charter, palatino, iowan, system };
inline constexpr std::array<BookPageFont, 6> allBookPageFonts{BookPageFont::newYork, BookPageFont::georgia,
                                                              BookPageFont::charter, BookPageFont::palatino,
                                                              BookPageFont::iowan,   BookPageFont::system};

enum class BookPageTurn { pages, scroll };
inline constexpr std::array<BookPageTurn, 2> allBookPageTurns{BookPageTurn::pages, BookPageTurn::scroll};

enum class BookPageTextChoice { translation, both, original };
inline constexpr std::array<BookPageTextChoice, 3> allBookPageTextChoices{
    BookPageTextChoice::translation, BookPageTextChoice::both, BookPageTextChoice::original};

std::string_view rawValue(BookReadingView view);
std::string_view rawValue(BookPageTheme theme);
std::string_view rawValue(BookPageFont font);
std::string_view rawValue(BookPageTurn turn);
std::string_view rawValue(BookPageTextChoice choice);

// A theme's colours, each 0xRRGGBB.
struct BookPageThemeColors {
    std::uint32_t ground = 0;     // page background
    std::uint32_t text = 0;       // body text
    std::uint32_t secondary = 0;  // secondary text
    std::uint32_t accent = 0;

    friend bool operator==(const BookPageThemeColors&, const BookPageThemeColors&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookPageThemeColors& bookPageThemeColors);

BookPageThemeColors colorsOf(BookPageTheme theme);
// Light text on a dark ground.
bool isDark(BookPageTheme theme);
// The typeface's name as shown in a menu.
std::string_view displayName(BookPageFont font);

}  // namespace tolvex
