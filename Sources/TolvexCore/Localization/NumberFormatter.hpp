#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// Numbers written for people, by the locale data (digits, separators, grouping) of a locale
// identifier such as "de-DE" or "ar", over ICU. A formatter is immutable after its setup and may
// be used from any thread.
class NumberFormatter {
public:
    enum class Style {
        plain,    // no grouping separators, no fraction digits unless set
        decimal,  // grouping as the locale groups, at most three fraction digits unless set
    };

    explicit NumberFormatter(std::string_view localeTag, Style style = Style::decimal);

    // At least `minimum` and at most `maximum` fraction digits; values are rounded half to even.
    NumberFormatter& fractionDigits(int minimum, int maximum);

    // The formatted number; none when ICU cannot format it.
    std::optional<std::string> format(std::int64_t value) const;
    std::optional<std::string> format(double value) const;

private:
    struct Setup;
    std::shared_ptr<Setup> setup_;
};

}  // namespace tolvex
