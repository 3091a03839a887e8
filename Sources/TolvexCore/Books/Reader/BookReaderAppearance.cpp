/*
 * Turns the reader's display settings into JSON and back, and derives layout measures from them.
 * Stored bytes pass a nesting check and a parse that does not throw, then each key is read over an
 * object that starts out with the defaults, and the result is clamped before it is returned.
 * Writing does no clamping, so the ranges are enforced on reading and again when a margin or line
 * height is looked up.
 */
#include "Books/Reader/BookReaderAppearance.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "Books/BookJSON.hpp"
#include "Settings/SettingsFile.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/JSONNesting.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// Indexed by step, so the length has to match marginSteps, whose 0 to 4 are the five positions
// here.
constexpr std::array<double, 5> marginPointsByStep{10.0, 16.0, 22.0, 30.0, 40.0};
// Tied to lineSpacingSteps in the same way: a higher top step without a new entry would read past
// the end.
constexpr std::array<double, 5> lineHeightByStep{1.12, 1.22, 1.32, 1.46, 1.64};

std::int64_t clampedTo(std::int64_t value, BookReaderAppearance::Range<std::int64_t> range) {
    return std::clamp(value, range.lowest, range.highest);
}

// The pointer leads into `object` itself, so it holds only while that object lives unchanged. A
// missing key gives null, but a key stored as null gives a pointer to a JSON null, which the
// readers' type checks turn down.
const json* appearanceMember(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

void readInteger(const json& object, const char* key, std::int64_t& field) {
    const json* value = appearanceMember(object, key);
    // The library counts unsigned numbers as integers too, so 18 passes; 18.0 is a floating-point
    // value and leaves the field alone.
    if (!value || !value->is_number_integer()) return;
    // An unsigned beyond the signed range is as far above the highest end as any other large value.
    field =
        value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX ? INT64_MAX : value->get<std::int64_t>();
}

void readFlag(const json& object, const char* key, bool& field) {
    if (const json* value = appearanceMember(object, key); value && value->is_boolean()) field = value->get<bool>();
}

template <class Value, std::size_t count>
void readChoice(const json& object, const char* key, const std::array<Value, count>& all, Value& field) {
    const json* value = appearanceMember(object, key);
    // This check has to come before get_ref, which throws on a value of another type.
    if (!value || !value->is_string()) return;
    if (const auto known = caseWithRawValue(all, value->get_ref<const std::string&>())) field = *known;
}

}  // namespace

BookReaderAppearance BookReaderAppearance::clamped() const {
    BookReaderAppearance copy = *this;
    copy.fontSize = clampedTo(fontSize, fontSizes);
    copy.margins = clampedTo(margins, marginSteps);
    copy.lineSpacing = clampedTo(lineSpacing, lineSpacingSteps);
    // NaN has no order, so std::clamp could not bring it into range; hence the finite test. 0
    // becomes 0.05, 3 becomes 1, and an absent brightness stays absent.
    if (brightness)
        copy.brightness = std::isfinite(*brightness)
                              ? std::clamp(*brightness, brightnessRange.lowest, brightnessRange.highest)
                              : brightnessRange.highest;
    return copy;
}

double BookReaderAppearance::marginPoints() const {
    // The field may be out of range here, and a negative step cast to std::size_t would be a huge
    // index. Margins of 9 read entry 4, 40 points; -3 reads entry 0, 10 points.
    return marginPointsByStep[static_cast<std::size_t>(clampedTo(margins, marginSteps))];
}

double BookReaderAppearance::lineHeightMultiple() const {
    return lineHeightByStep[static_cast<std::size_t>(clampedTo(lineSpacing, lineSpacingSteps))];
}

BookReaderAppearance BookReaderAppearance::load(const std::optional<std::string_view>& bytes) {
    // The depth is measured on the raw text, so input nested beyond the limit never reaches the
    // parser.
    if (!bytes || text::nestingOf(*bytes) > SettingsFile::maxNesting) return {};
    // With exceptions off, a syntax error gives a discarded value, which is not an object and so
    // ends in the defaults.
    const json stored = json::parse(*bytes, nullptr, false);
    return stored.is_object() ? bookReaderAppearanceFromJson(stored) : BookReaderAppearance{};
}

json toJson(const BookReaderAppearance& appearance) {
    // Each element is a pair that starts with a string, which is what makes the library build an
    // object and not an array.
    json stored = {{"view", rawValue(appearance.view)},
                   {"theme", rawValue(appearance.theme)},
                   {"font", rawValue(appearance.font)},
                   {"fontSize", appearance.fontSize},
                   {"margins", appearance.margins},
                   {"lineSpacing", appearance.lineSpacing},
                   {"turn", rawValue(appearance.turn)},
                   {"justify", appearance.justify},
                   {"miniPlayer", appearance.miniPlayer},
                   {"hintShown", appearance.hintShown},
                   {"pageText", rawValue(appearance.pageText)}};
    if (appearance.brightness) stored["brightness"] = *appearance.brightness;
    return stored;
}

BookReaderAppearance bookReaderAppearanceFromJson(const json& json) {
    if (!json.is_object()) throw BookDecodingError("the reader appearance is not an object");
    BookReaderAppearance appearance;
    readChoice(json, "view", allBookReadingViews, appearance.view);
    readChoice(json, "theme", allBookPageThemes, appearance.theme);
    readChoice(json, "font", allBookPageFonts, appearance.font);
    readInteger(json, "fontSize", appearance.fontSize);
    readInteger(json, "margins", appearance.margins);
    readInteger(json, "lineSpacing", appearance.lineSpacing);
    // Integers count as numbers too, so a stored 1 is read as 1.0.
    if (const auto* brightness = appearanceMember(json, "brightness"); brightness && brightness->is_number())
        appearance.brightness = brightness->get<double>();
    readChoice(json, "turn", allBookPageTurns, appearance.turn);
    readFlag(json, "justify", appearance.justify);
    readFlag(json, "miniPlayer", appearance.miniPlayer);
    readFlag(json, "hintShown", appearance.hintShown);
    readChoice(json, "pageText", allBookPageTextChoices, appearance.pageText);
    return appearance.clamped();
}

std::ostream& operator<<(std::ostream& out, const BookReaderAppearance& bookReaderAppearance) {
    return FieldPrinter(out)("view", bookReaderAppearance.view)("theme", bookReaderAppearance.theme)(
               "font", bookReaderAppearance.font)("fontSize", bookReaderAppearance.fontSize)(
               "margins", bookReaderAppearance.margins)("lineSpacing", bookReaderAppearance.lineSpacing)(
               "brightness", bookReaderAppearance.brightness)("turn", bookReaderAppearance.turn)(
               "justify", bookReaderAppearance.justify)("miniPlayer", bookReaderAppearance.miniPlayer)(
               "hintShown", bookReaderAppearance.hintShown)("pageText", bookReaderAppearance.pageText)
        .done();
}

}  // namespace tolvex
