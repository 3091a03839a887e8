/*
 * Changes letter case and builds comparison forms by converting UTF-8 to ICU's UnicodeString,
 * working there and converting back. The two comparison forms start from lowerFolded() and end
 * composed; folded() also drops nonspacing marks on the way.
 */
#include "Text/CaseMapping.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <stdexcept>

#include "Text/Graphemes.hpp"

namespace tolvex::text {

namespace {

icu::Locale localeNamed(std::string_view name) {
    if (name.empty()) return icu::Locale::getRoot();
    // ICU wants zero-terminated text, which a string_view does not promise, hence the copy.
    return icu::Locale(std::string(name).c_str());
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The instance belongs to ICU and is shared, so it must not be deleted. With the "nfc" data the
// mode chooses between NFC and NFD.
const icu::Normalizer2& normalizer(UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getInstance(nullptr, "nfc", mode, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU normalization data unavailable");
    return *instance;
}

icu::UnicodeString withoutNonspacingMarks(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    // moveIndex32 steps over both halves of a surrogate pair, so no character is split.
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        UChar32 c = text.char32At(at);
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
    }
    return out;
}

icu::UnicodeString normalized(const icu::UnicodeString& text, UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = normalizer(mode).normalize(text, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU normalization failed");
    return result;
}

// Lowercased by the locale's rules when one is given, then case-folded.
icu::UnicodeString lowerFolded(std::string_view text, std::string_view locale) {
    icu::UnicodeString value = unicode(text);
    // This has to precede foldCase(), which turns "I" into "i" and would lose the Turkish "ı".
    if (!locale.empty()) value.toLower(localeNamed(locale));
    value.foldCase();
    return value;
}

}  // namespace

std::string lowercased(std::string_view text, std::string_view locale) {
    return utf8(unicode(text).toLower(localeNamed(locale)));
}

std::string uppercased(std::string_view text, std::string_view locale) {
    return utf8(unicode(text).toUpper(localeNamed(locale)));
}

std::string capitalized(std::string_view text, std::string_view locale) {
    return utf8(unicode(text).toTitle(nullptr, localeNamed(locale)));
}

std::string withFirstUppercased(std::string_view text, std::string_view locale) {
    // For empty text the offset is 0 and both parts are empty. The mapped part may grow: "ßa"
    // becomes "SSa".
    const std::size_t first = graphemeByteOffset(text, 1);
    return uppercased(text.substr(0, first), locale).append(text.substr(first));
}

std::string withFirstLowercased(std::string_view text, std::string_view locale) {
    const std::size_t first = graphemeByteOffset(text, 1);
    return lowercased(text.substr(0, first), locale).append(text.substr(first));
}

std::string folded(std::string_view text, std::string_view locale) {
    // Marks can only be dropped once they stand alone: "é" decomposes to "e" and U+0301, and the
    // mark goes. Composing afterwards rebuilds what was split without losing anything, such as
    // Hangul syllables.
    const icu::UnicodeString decomposed = normalized(lowerFolded(text, locale), UNORM2_DECOMPOSE);
    return utf8(normalized(withoutNonspacingMarks(decomposed), UNORM2_COMPOSE));
}

std::string caseFolded(std::string_view text, std::string_view locale) {
    return utf8(normalized(lowerFolded(text, locale), UNORM2_COMPOSE));
}

}  // namespace tolvex::text
