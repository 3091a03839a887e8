/*
 * Names languages for the interface from ICU's locale data, falling back on the context's own
 * language table and at last on the bare code. The two naming functions share one lookup, which
 * returns an empty string when the locale has no name, and that emptiness is what starts the
 * fallback. The sorted list takes its names from there, and the picker options are built from the
 * list, so both show the same names in the same order.
 */
#include "Kit/Text/LanguageNames.hpp"

#include <unicode/coll.h>
#include <unicode/locdspnm.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "Kit/Base/KitContext.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

icu::Locale interfaceLocale(const KitContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icu::Locale::forLanguageTag(context.localeTag(), status);
    // A tag that ICU cannot parse gives the root locale, so the callers always have a locale to
    // work with.
    return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

// The locale's own name of a language, none when its data has none: an unknown code is not echoed back.
std::string displayName(const icu::Locale& locale, std::string_view code,
                        UDisplayContext capitalization = UDISPCTX_CAPITALIZATION_NONE) {
    // NO_SUBSTITUTE makes ICU report a missing name as a bogus string instead of handing back the
    // code, which the check below relies on.
    UDisplayContext contexts[] = {UDISPCTX_NO_SUBSTITUTE, capitalization};
    std::unique_ptr<icu::LocaleDisplayNames> names(icu::LocaleDisplayNames::createInstance(locale, contexts, 2));
    if (names == nullptr) return {};
    icu::UnicodeString name;
    names->languageDisplayName(std::string(code).c_str(), name);
    if (name.isBogus()) return {};
    std::string result;
    return name.toUTF8String(result);
}

bool dropped(char32_t c) {
    const bool regionalIndicator = c >= 0x1F1E6 && c <= 0x1F1FF;
    return c == U' ' || regionalIndicator || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION);
}

}  // namespace

std::string LanguageNames::plain(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto point = text::codePointAt(text, start);
        // Goes by whole code points: a flag is two regional indicators of 4 bytes each, so for a
        // flag, a space and "French" the start moves 9 bytes and stops at the "F".
        if (!dropped(point.value)) break;
        start += point.length;
    }
    return std::string(text::trimmedHorizontalSpace(text.substr(start)));
}

std::string LanguageNames::inInterface(std::string_view code, const KitContext& context) {
    const std::string tag = context.localeTag();
    const std::string name = displayName(interfaceLocale(context), code);
    if (!name.empty()) {
        // The split is a byte offset after the first grapheme, not after one byte: in "čeština" it
        // is 2, so the whole "č" is upper-cased and the rest is kept as it was.
        const auto split = text::graphemeByteOffset(name, 1);
        return text::uppercased(std::string_view(name).substr(0, split), tag) + name.substr(split);
    }
    const auto& table = context.languages();
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.code == code; });
    if (found != table.end()) return plain(found->flag + " " + found->name);
    return std::string(code);
}

std::string LanguageNames::inSentence(std::string_view code, const KitContext& context) {
    const std::string name =
        displayName(interfaceLocale(context), code, UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE);
    if (!name.empty()) return name;
    // Lower-cases a bare code as well: "XX", found in neither the locale's data nor the table,
    // comes out as "xx".
    return text::lowercased(plain(inInterface(code, context)), context.localeTag());
}

std::vector<LanguageItem> languageItems(const KitContext& context, const std::set<std::string>& except) {
    std::vector<LanguageItem> items;
    for (const auto& language : context.languages()) {
        if (except.count(language.code) > 0) continue;
        items.push_back({language.code, LanguageNames::inInterface(language.code, context), language.flag});
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(interfaceLocale(context), status));
    // Without a collator the list is still complete, but in the table's order.
    if (U_FAILURE(status) || collator == nullptr) return items;
    std::stable_sort(items.begin(), items.end(), [&](const LanguageItem& a, const LanguageItem& b) {
        // A fresh status for each comparison, since ICU functions do nothing when handed one that
        // already holds an error.
        UErrorCode compared = U_ZERO_ERROR;
        return collator->compareUTF8(a.name, b.name, compared) == UCOL_LESS;
    });
    return items;
}

std::vector<DSOption<std::string>> languageOptions(const KitContext& context,
                                                   const std::optional<std::string>& autoTitle,
                                                   const std::set<std::string>& except) {
    std::vector<DSOption<std::string>> options;
    // Being given is what counts: an empty title still adds the choice and its separator, even
    // when no language follows.
    if (autoTitle) {
        options.push_back(DSOption<std::string>::item("auto", *autoTitle, true, "sparkles"));
        options.push_back(DSOption<std::string>::separator());
    }
    for (auto& item : languageItems(context, except)) {
        options.push_back(DSOption<std::string>::item(item.code, item.name, true, {}, {}, item.flag));
    }
    return options;
}

}  // namespace tolvex
