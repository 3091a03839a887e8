#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

#include "Books/Reader/BookPageStyles.hpp"

namespace tolvex {

// How the reader shows a book. The fields may hold any value; `clamped`, the readers and the derived values bring
// them into the ranges below.
struct BookReaderAppearance {
    template <class T>
    struct Range {
        T lowest;
        T highest;
    };
    static constexpr Range<std::int64_t> fontSizes{12, 32};
    static constexpr Range<std::int64_t> marginSteps{0, 4};
    static constexpr Range<std::int64_t> lineSpacingSteps{0, 4};
    static constexpr Range<double> brightnessRange{0.05, 1.0};

    BookReadingView view = BookReadingView::voice;
    BookPageTheme theme = BookPageTheme::standard;
    BookPageFont font = BookPageFont::newYork;
    std::int64_t fontSize = 18;
    std::int64_t margins = 2;
    std::int64_t lineSpacing = 2;
    std::optional<double> brightness;  // absent: the screen's own
    BookPageTurn turn = BookPageTurn::pages;
    bool justify = true;
    bool miniPlayer = true;
    bool hintShown = false;
    BookPageTextChoice pageText = BookPageTextChoice::translation;

    // A copy within the ranges; a brightness that is not finite becomes 1.
    BookReaderAppearance clamped() const;
    // The margin in points: 10, 16, 22, 30 or 40 by step.
    double marginPoints() const;
    // 1.12, 1.22, 1.32, 1.46 or 1.64 by step.
    double lineHeightMultiple() const;

    // Stored bytes read, never failing: absent bytes, bytes that are not a JSON object or are nested too deep give
    // the defaults.
    static BookReaderAppearance load(const std::optional<std::string_view>& bytes);

    friend bool operator==(const BookReaderAppearance&, const BookReaderAppearance&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const BookReaderAppearance& bookReaderAppearance);

// Every field under its own name as it stands (not clamped); "brightness" only when present.
nlohmann::json toJson(const BookReaderAppearance& appearance);
// Each key read on its own: a missing one, a null, a value of another JSON type (a fraction for an integer) or an
// unknown text leaves that field at its default; the result is clamped. Throws BookDecodingError only when the
// value is not an object.
BookReaderAppearance bookReaderAppearanceFromJson(const nlohmann::json& json);

}  // namespace tolvex
