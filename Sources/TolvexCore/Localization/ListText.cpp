/*
 * Writes a list of items as one phrase through ICU's list formatter. Each ICU step that can fail
 * is checked, and a failure leads to the plain comma form, so the caller gets a text either way.
 */
#include "Localization/ListText.hpp"

#include <unicode/listformatter.h>

#include <memory>

namespace tolvex::ListText {

namespace {

std::string commaJoined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

std::string joined(const std::vector<std::string>& items, std::string_view localeTag) {
    UErrorCode status = U_ZERO_ERROR;
    const auto locale = icu::Locale::forLanguageTag(localeTag, status);
    if (U_FAILURE(status)) return commaJoined(items);
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(locale, ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    if (U_FAILURE(status) || formatter == nullptr) return commaJoined(items);
    std::vector<icu::UnicodeString> texts;
    texts.reserve(items.size());
    // ICU works on UTF-16, so the UTF-8 items are converted on the way in and the finished list on
    // the way out.
    for (const auto& item : items) texts.push_back(icu::UnicodeString::fromUTF8(item));
    icu::UnicodeString list;
    formatter->format(texts.data(), static_cast<int32_t>(texts.size()), list, status);
    if (U_FAILURE(status)) return commaJoined(items);
    std::string text;
    return list.toUTF8String(text);
}

}  // namespace tolvex::ListText
