/*
 * Cuts text into words or tokens, and joins pieces of text with spaces where a space belongs.
 * words() takes one of two paths: text without a CJK scalar is matched by a regular expression,
 * and text with one goes to ICU's word breaker through wordSpans(). The breaker runs on a UTF-16
 * copy, so its positions are mapped back to byte offsets and callers can slice the original UTF-8.
 * tokens() uses the same spans but also returns what lies between them.
 */
#include "Text/CJK.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

#include "Text/CodePoints.hpp"
#include "Text/Regex.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::CJK {

namespace {

bool isKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }

bool containsKana(std::string_view text) {
    bool kana = false;
    text::forEachCodePoint(text, [&](text::CodePoint point) { kana = kana || isKana(point.value); });
    return kana;
}

// Ideographs and kana count through the Alphabetic property; the numeric type adds characters such
// as "①" that are not decimal digits.
bool isLetterOrNumber(char32_t c) {
    const auto scalar = static_cast<UChar32>(c);
    return u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool holdsLetterOrNumber(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text, [&](text::CodePoint point) { found = found || isLetterOrNumber(point.value); });
    return found;
}

// The word pieces that ICU's word breaker finds (its rule status says word, not space or punctuation).
std::vector<WordSpan> wordSpans(std::string_view text, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(icu::BreakIterator::createWordInstance(locale, status));
    if (U_FAILURE(status)) throw std::runtime_error("ICU word break rules unavailable");
    const text::Utf16WithOffsets utf16 = text::toUtf16WithOffsets(text);
    const icu::UnicodeString unicode(utf16.units.data(), static_cast<int32_t>(utf16.units.size()));
    // The breaker refers to this string without copying it, so `unicode` has to stay alive and
    // unchanged until the loop is done.
    breaker->setText(unicode);
    std::vector<WordSpan> spans;
    // Each pass looks at the piece between two neighbouring boundaries, and the rule status
    // describes the piece that ends at `end`. Empty text has no second boundary and gives no
    // spans.
    for (int32_t start = breaker->first(), end = breaker->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaker->next()) {
        if (breaker->getRuleStatus() == UBRK_WORD_NONE) continue;
        const auto utf16Begin = static_cast<std::size_t>(start);
        const auto utf16End = static_cast<std::size_t>(end);
        // The end position may equal the number of units, so byteOffsets needs an entry there too.
        // If "日本" is one piece, its span is bytes 0 to 6 and units 0 to 2.
        spans.push_back({utf16.byteOffsets[utf16Begin], utf16.byteOffsets[utf16End], utf16Begin, utf16End});
    }
    return spans;
}

const text::Regex& letterRun() {
    static const text::Regex pattern(R"([\p{L}\p{N}]+)");
    return pattern;
}

}  // namespace

bool isCJK(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool contains(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const text::CodePoint point = text::codePointAt(text, at);
        if (isCJK(point.value)) return true;
        at += point.length;
    }
    return false;
}

std::string join(const std::vector<std::string>& texts) {
    std::string result;
    for (const std::string& piece : texts) {
        // codePointAt() below needs at least one byte to read.
        if (piece.empty()) continue;
        if (!result.empty()) {
            const char32_t last = text::codePointBefore(result, result.size()).value;
            const char32_t first = text::codePointAt(piece, 0).value;
            const bool bothCJK = isCJK(last) && isCJK(first);
            // "你好" and "world" get a space because only one side of the seam is CJK; "你好" and "。"
            // get none.
            if (!bothCJK && !text::isWhitespace(last) && !text::isWhitespace(first)) result += ' ';
        }
        result += piece;
    }
    return result;
}

std::vector<WordSpan> wordSpans(std::string_view text) {
    return wordSpans(text, containsKana(text) ? icu::Locale::getJapanese() : icu::Locale::getRoot());
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> found;
    if (!contains(text)) {
        for (const auto& match : letterRun().allMatches(text)) found.push_back(match.text());
        return found;
    }
    for (const WordSpan& span : wordSpans(text)) {
        const auto word = text.substr(span.begin, span.end - span.begin);
        if (holdsLetterOrNumber(word)) found.emplace_back(word);
    }
    return found;
}

std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> found;
    std::size_t previousEnd = 0;
    for (const WordSpan& span : wordSpans(text, icu::Locale::getJapanese())) {
        // Neighbouring non-word pieces come out as one token: "猫、犬" has spans 0–3 and 6–9, so
        // bytes 3–6 give "、" between the two words.
        if (span.begin > previousEnd) found.emplace_back(text.substr(previousEnd, span.begin - previousEnd));
        found.emplace_back(text.substr(span.begin, span.end - span.begin));
        previousEnd = span.end;
    }
    if (previousEnd < text.size()) found.emplace_back(text.substr(previousEnd));
    return found;
}

}  // namespace tolvex::CJK
