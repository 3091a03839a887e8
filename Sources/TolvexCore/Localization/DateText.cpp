#include "Localization/DateText.hpp"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace tolvex::DateText {

std::string dayMonth(std::chrono::system_clock::time_point date, std::string_view localeTag) {
    UErrorCode status = U_ZERO_ERROR;
    const auto locale = icu::Locale::forLanguageTag(icu::StringPiece(localeTag.data(), localeTag.size()), status);
    if (U_FAILURE(status)) return "";
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return "";
    const auto pattern = generator->getBestPattern(icu::UnicodeString(u"dMMM"), status);
    if (U_FAILURE(status)) return "";
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return "";
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(static_cast<UDate>(millis), text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

}  // namespace tolvex::DateText
