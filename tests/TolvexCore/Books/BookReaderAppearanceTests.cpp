/*
 * Settles how the reader's appearance settings are loaded, saved, limited and turned into layout
 * numbers. Loading falls back at two levels: a document that is absent, malformed or not an object
 * gives the defaults as a whole, while inside an object an unusable key falls back alone and a
 * number out of range is clamped. Writing does not clamp, so such a number can be stored and is
 * limited when it is read back. The last test covers the enumerations, whose raw strings are the
 * values held in JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Books/BookJSON.hpp"
#include "Books/Reader/BookReaderAppearance.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

TEST(BookReaderAppearance, LoadFallsBackPerKey) {
    const BookReaderAppearance defaults;
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // The font size in this object is valid, yet it is lost with the rest: nesting that is too
    // deep makes the whole document unreadable, not just the key "x".
    const std::string deepObject = R"({"fontSize":20,"x":)" + deep + "}";
    for (const std::optional<std::string_view> bytes :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{"{}"},
          std::optional<std::string_view>{"[]"}, std::optional<std::string_view>{"[{\"fontSize\":20}]"},
          std::optional<std::string_view>{"not json"}, std::optional<std::string_view>{""},
          std::optional<std::string_view>{"{\"fontSize\":20"}, std::optional<std::string_view>{deep},
          std::optional<std::string_view>{deepObject}})
        EXPECT_EQ(BookReaderAppearance::load(bytes), defaults) << bytes.value_or("(absent)");

    struct Case {
        std::string json;
        BookReaderAppearance expected;
    };
    // Builds an expected value from the defaults with only the named fields changed, so a case
    // also checks that the other keys were left alone.
    const auto with = [&](auto change) {
        BookReaderAppearance appearance;
        change(appearance);
        return appearance;
    };
    // Integer settings take only JSON integers, so 20.0 falls back although its value is whole.
    // 18446744073709551615 does not fit a signed 64-bit integer; a plain conversion would turn it
    // into -1 and clamp it to 12 instead of 32. Brightness takes whole numbers and fractions,
    // clamped to 0.05 through 1.0. Flags take only true and false, and names must match in case,
    // so "Sepia" gives the default theme.
    const std::vector<Case> cases{
        {R"({"fontSize":40})", with([](auto& a) { a.fontSize = 32; })},
        {R"({"fontSize":5})", with([](auto& a) { a.fontSize = 12; })},
        {R"({"fontSize":"20"})", defaults},
        {R"({"fontSize":20.5})", defaults},
        {R"({"fontSize":20.0})", defaults},
        {R"({"fontSize":true})", defaults},
        {R"({"fontSize":18446744073709551615})", with([](auto& a) { a.fontSize = 32; })},
        {R"({"fontSize":-9223372036854775808})", with([](auto& a) { a.fontSize = 12; })},
        {R"({"margins":-3,"lineSpacing":9})", with([](auto& a) { a.margins = 0, a.lineSpacing = 4; })},
        {R"({"margins":1})", with([](auto& a) { a.margins = 1; })},
        {R"({"brightness":0})", with([](auto& a) { a.brightness = 0.05; })},
        {R"({"brightness":2.5})", with([](auto& a) { a.brightness = 1.0; })},
        {R"({"brightness":0.5})", with([](auto& a) { a.brightness = 0.5; })},
        {R"({"brightness":null})", defaults},
        {R"({"brightness":"0.5"})", defaults},
        {R"({"theme":"Sepia"})", defaults},
        {R"({"theme":"night","font":"iowan"})",
         with([](auto& a) { a.theme = BookPageTheme::night, a.font = BookPageFont::iowan; })},
        {R"({"view":"page","turn":"scroll","pageText":"both"})", with([](auto& a) {
             a.view = BookReadingView::page, a.turn = BookPageTurn::scroll, a.pageText = BookPageTextChoice::both;
         })},
        {R"({"view":1,"turn":null,"pageText":"Both"})", defaults},
        {R"({"justify":false})", with([](auto& a) { a.justify = false; })},
        {R"({"justify":0,"miniPlayer":"false","hintShown":1})", defaults},
        {R"({"miniPlayer":false,"hintShown":true})", with([](auto& a) { a.miniPlayer = false, a.hintShown = true; })},
        // One bad key leaves the others read.
        {R"({"fontSize":"big","margins":3,"theme":"Night","font":"georgia","justify":"no","hintShown":true,"extra":[1]})",
         with([](auto& a) { a.margins = 3, a.font = BookPageFont::georgia, a.hintShown = true; })},
    };
    for (const Case& c : cases) EXPECT_EQ(BookReaderAppearance::load(c.json), c.expected) << c.json;
    // The function behind a decoded value reports a wrong outer type by throwing, where load gives
    // the defaults; an empty object is fine for both.
    EXPECT_THROW(bookReaderAppearanceFromJson(json::array()), BookDecodingError);
    EXPECT_EQ(bookReaderAppearanceFromJson(json::object()), defaults);
}

TEST(BookReaderAppearance, WritesAsItStandsAndReadsBackClamped) {
    BookReaderAppearance appearance;
    // Brightness has no key here because it is unset by default, so an absent key and an unset
    // value mean the same.
    EXPECT_EQ(toJson(appearance), json::parse(R"({"view":"voice","theme":"standard","font":"newYork","fontSize":18,
        "margins":2,"lineSpacing":2,"turn":"pages","justify":true,"miniPlayer":true,"hintShown":false,
        "pageText":"translation"})"));
    appearance.fontSize = 99;
    appearance.brightness = 0.25;
    appearance.theme = BookPageTheme::graphite;
    appearance.font = BookPageFont::system;
    appearance.view = BookReadingView::page;
    appearance.pageText = BookPageTextChoice::original;
    const json stored = toJson(appearance);
    // The stored size is still 99; only load brings it down to 32, which is why the expected value
    // below differs from the saved one in that field alone.
    EXPECT_EQ(stored["fontSize"], 99);
    EXPECT_EQ(stored["brightness"], 0.25);
    EXPECT_EQ(stored["font"], "system");
    BookReaderAppearance back = appearance;
    back.fontSize = 32;
    EXPECT_EQ(BookReaderAppearance::load(stored.dump()), back);
}

TEST(BookReaderAppearance, ClampsAndDerives) {
    struct Case {
        std::int64_t margins;
        std::int64_t lineSpacing;
        double marginPoints;
        double lineHeight;
    };
    // Margins and line spacing are steps from 0 to 4 that select from a table: 10, 16, 22, 30, 40
    // points and 1.12, 1.22, 1.32, 1.46, 1.64. Steps outside go to the nearest end, so margins of
    // 7 give 40.0 and INT64_MIN gives 10.0.
    const std::vector<Case> cases{
        {7, 2, 40.0, 1.32}, {-1, -1, 10.0, 1.12}, {0, 0, 10.0, 1.12},  {1, 1, 16.0, 1.22},
        {2, 3, 22.0, 1.46}, {3, 4, 30.0, 1.64},   {4, 99, 40.0, 1.64}, {INT64_MIN, INT64_MAX, 10.0, 1.64}};
    for (const Case& c : cases) {
        BookReaderAppearance appearance;
        // The fields are set out of range on purpose and clamped() is not called, so both getters
        // have to limit the step themselves before they look it up.
        appearance.margins = c.margins;
        appearance.lineSpacing = c.lineSpacing;
        EXPECT_EQ(appearance.marginPoints(), c.marginPoints) << c.margins;
        EXPECT_EQ(appearance.lineHeightMultiple(), c.lineHeight) << c.lineSpacing;
    }
    struct BrightnessCase {
        std::optional<double> given;
        std::optional<double> clamped;
    };
    // An unset brightness stays unset. A value that is not finite becomes 1.0 before the range is
    // applied: negative infinity gives 1.0, while -2.0 gives 0.05. NaN needs this step because its
    // comparisons are all false and an ordinary clamp would let it through.
    const std::vector<BrightnessCase> brightness{
        {std::nullopt, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {std::numeric_limits<double>::infinity(), 1.0},
        {-std::numeric_limits<double>::infinity(), 1.0},
        {-2.0, 0.05},
        {0.7, 0.7},
    };
    for (const BrightnessCase& c : brightness) {
        BookReaderAppearance appearance;
        appearance.brightness = c.given;
        appearance.fontSize = -4;
        appearance.margins = 5;
        // Returns a limited copy; the font size of -4 and the margins of 5 must be corrected
        // whatever the brightness is.
        const BookReaderAppearance clamped = appearance.clamped();
        EXPECT_EQ(clamped.brightness, c.clamped) << c.given.value_or(-1);
        EXPECT_EQ(clamped.fontSize, 12);
        EXPECT_EQ(clamped.margins, 4);
    }
}

TEST(BookReaderAppearance, ValueSets) {
    for (const BookPageTheme theme : allBookPageThemes) {
        // Graphite and night are the only dark themes, so a theme added to the list has to be
        // light or be named here.
        EXPECT_EQ(isDark(theme), theme == BookPageTheme::graphite || theme == BookPageTheme::night);
        // The raw value is what gets saved, so it has to lead back to the same case; two themes
        // sharing one string would fail here.
        EXPECT_EQ(caseWithRawValue(allBookPageThemes, rawValue(theme)), theme);
    }
    // Two themes may share their colors and still be separate choices with their own raw values.
    EXPECT_EQ(colorsOf(BookPageTheme::paper), colorsOf(BookPageTheme::standard));
    EXPECT_EQ(colorsOf(BookPageTheme::night).ground, 0x000000U);
    EXPECT_EQ(colorsOf(BookPageTheme::sepia), (BookPageThemeColors{0xEAD9B5, 0x3B2F1E, 0x65553A, 0x6A3F0E}));
    EXPECT_EQ(colorsOf(BookPageTheme::graphite).accent, 0x9ADBB9U);
    EXPECT_EQ(displayName(BookPageFont::system), "San Francisco");
    EXPECT_EQ(displayName(BookPageFont::newYork), "New York");
    for (const BookPageFont font : allBookPageFonts)
        EXPECT_EQ(caseWithRawValue(allBookPageFonts, rawValue(font)), font);
    for (const BookPageTextChoice choice : allBookPageTextChoices)
        EXPECT_EQ(caseWithRawValue(allBookPageTextChoices, rawValue(choice)), choice);
    // Lookup by raw value is exact: "Page" finds nothing although "page" is a case, and the absent
    // result is what lets loading fall back to the default.
    EXPECT_EQ(caseWithRawValue(allBookReadingViews, "Page"), std::nullopt);
    EXPECT_EQ(caseWithRawValue(allBookPageTurns, "scroll"), BookPageTurn::scroll);
}

}  // namespace
}  // namespace tolvex
