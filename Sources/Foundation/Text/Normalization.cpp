/*
 * Converts UTF-8 to UTF-16, composes it with ICU and converts back; an ICU failure becomes a
 * std::runtime_error rather than an unnormalized text.
 */
#include "Text/Normalization.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace tolvex::text {

std::string composed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted here.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU normalization data unavailable");
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString normalized = nfc->normalize(unicode, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU normalization failed");
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

}  // namespace tolvex::text
