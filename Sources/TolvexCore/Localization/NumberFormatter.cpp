/*
 * Formats integers and doubles with an ICU formatter that is set up once per locale and style and
 * then only read. ICU reports errors through a status code, which formatting turns into an empty
 * optional.
 */
#include "Localization/NumberFormatter.hpp"

#include <unicode/numberformatter.h>

#include <type_traits>

namespace tolvex {

namespace number = icu::number;

struct NumberFormatter::Setup {
    number::LocalizedNumberFormatter formatter;
};

namespace {

constexpr int defaultMaximumFraction(NumberFormatter::Style style) {
    return style == NumberFormatter::Style::decimal ? 3 : 0;
}

template <typename Value>
std::optional<std::string> formatWith(const number::LocalizedNumberFormatter& formatter, Value value) {
    UErrorCode status = U_ZERO_ERROR;
    number::FormattedNumber formatted;
    // Integers take ICU's integer call, because a double cannot hold every 64-bit value:
    // 9007199254740993 would lose its last digit.
    if constexpr (std::is_same_v<Value, double>) {
        formatted = formatter.formatDouble(value, status);
    } else {
        formatted = formatter.formatInt(value, status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    auto text = formatted.toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string utf8;
    return text.toUTF8String(utf8);
}

}  // namespace

NumberFormatter::NumberFormatter(std::string_view localeTag, Style style) {
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icu::Locale::forLanguageTag(icu::StringPiece(localeTag.data(), localeTag.size()), status);
    // A malformed tag falls back to the root locale, so construction still yields a usable
    // formatter.
    if (U_FAILURE(status)) locale = icu::Locale::getRoot();
    auto grouping = style == Style::decimal ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF;
    setup_ = std::make_shared<Setup>(Setup{number::NumberFormatter::withLocale(locale).grouping(grouping).precision(
        number::Precision::minMaxFraction(0, defaultMaximumFraction(style)))});
}

NumberFormatter& NumberFormatter::fractionDigits(int minimum, int maximum) {
    // Builds a new Setup instead of changing the shared one, so copies of this formatter made
    // earlier keep their digits. Locale and grouping carry over.
    setup_ = std::make_shared<Setup>(
        Setup{setup_->formatter.precision(number::Precision::minMaxFraction(minimum, maximum))});
    return *this;
}

std::optional<std::string> NumberFormatter::format(std::int64_t value) const {
    return formatWith(setup_->formatter, value);
}

std::optional<std::string> NumberFormatter::format(double value) const { return formatWith(setup_->formatter, value); }

}  // namespace tolvex
