/*
 * Splits UTF-8 text into sentences by running ICU's break iterator over a UTF-16 copy and cutting
 * the original bytes at the offsets recorded for each boundary.
 */
#include "Text/Sentences.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

#include "Text/Utf16.hpp"

namespace tolvex::text {

std::vector<std::string> sentences(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) throw std::runtime_error("ICU sentence break rules unavailable");
    const Utf16WithOffsets utf16 = toUtf16WithOffsets(text);
    const icu::UnicodeString unicode(utf16.units.data(), static_cast<int32_t>(utf16.units.size()));
    // The iterator goes on reading this string while it walks, so the string has to live until the
    // loop ends.
    breaker->setText(unicode);
    std::vector<std::string> found;
    for (int32_t start = breaker->first(), end = breaker->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaker->next()) {
        // The last boundary equals units.size(), which the table also covers, so the final piece
        // ends at the byte length.
        const std::size_t begin = utf16.byteOffsets[static_cast<std::size_t>(start)];
        found.emplace_back(text.substr(begin, utf16.byteOffsets[static_cast<std::size_t>(end)] - begin));
    }
    return found;
}

}  // namespace tolvex::text
