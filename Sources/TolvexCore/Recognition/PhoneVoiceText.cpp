/*
 * Measures text in code points of its NFKD form and cuts what is too long. Text is first split
 * into grapheme clusters, so a cut never parts a letter from its combining marks, and cut
 * positions are indexes into that list, not bytes. splitForBucket() takes pieces off the front at
 * cutPoint() until the rest fits, while halves() searches outward from the middle for a single
 * cut. Both trim their pieces, so white space at a cut disappears.
 */
#include "Recognition/PhoneVoiceText.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cmath>

#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::PhoneVoiceText {
namespace {

// Preferred cut points inside a sentence: comma, semicolon, colon, em dash, en dash, ideographic and
// full-width comma.
constexpr std::u32string_view breaks = U",;:\u2014\u2013\u3001\uFF0C";

bool isBreak(char32_t scalar) { return breaks.find(scalar) != std::u32string_view::npos; }

std::vector<std::string> characters(std::string_view text) {
    const auto bounds = text::graphemeBoundaries(text);
    std::vector<std::string> result;
    // Two neighbouring boundaries enclose one character. Adding 1 to `i` rather than subtracting
    // from size() keeps an empty list from wrapping around.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        result.emplace_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
    }
    return result;
}

std::string joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
    std::string result;
    for (std::size_t i = from; i < to; ++i) result += characters[i];
    return result;
}

char32_t firstScalar(const std::string& character) { return text::codePointAt(character, 0).value; }

bool isSingleBreak(const std::string& character) {
    const auto scalar = text::codePointAt(character, 0);
    // The length test refuses a break that carries a combining mark, since its cluster is longer
    // than the first code point.
    return scalar.length == character.size() && isBreak(scalar.value);
}

bool allBreaks(const std::string& character) {
    bool all = true;
    text::forEachCodePoint(character, [&](text::CodePoint point) { all = all && isBreak(point.value); });
    return all;
}

// Where to cut a rest whose characters exceed the limit: after the last break of the head, else at its last
// space or tab, else at the end of the head (the most characters whose units stay within the limit, at least
// one).
std::size_t cutPoint(const std::vector<std::string>& characters, std::int64_t maxUnits) {
    // For "ab, cd ef" and a limit of 6 the head is 6 characters long; the comma at index 2 gives
    // cut 3, so "ab," leaves and "cd ef" stays.
    std::size_t head = 0;
    for (std::int64_t sum = 0; head < characters.size(); ++head) {
        sum += units(characters[head]);
        if (sum > maxUnits) break;
    }
    // One character can exceed the limit alone: U+FDFA has 18 units. Without this minimum the cut
    // would be 0 and splitForBucket() would never get past it.
    head = std::max<std::size_t>(head, 1);
    std::size_t cut = head;
    bool found = false;
    for (std::size_t i = head; i-- > 0 && !found;) {
        if (isSingleBreak(characters[i])) cut = i + 1, found = true;
    }
    for (std::size_t i = head; i-- > 0 && !found;) {
        const char32_t scalar = firstScalar(characters[i]);
        // The cut lies before the space, which moves to the rest and is trimmed there; a break
        // above is cut after and stays with its piece.
        if (text::isWhitespace(scalar) && !text::isNewline(scalar)) cut = i, found = true;
    }
    return cut == 0 ? head : cut;
}

}  // namespace

// An accented "é" counts 2, a letter and its accent, and the single ligature U+FB01 counts 2 as
// well. If ICU reports an error the count is 0.
std::int64_t units(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status)) return 0;
    const auto decomposed = nfkd->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    return U_SUCCESS(status) ? decomposed.countChar32() : 0;
}

int bucket(std::int64_t count) { return count <= buckets[0] ? buckets[0] : buckets[1]; }

std::int64_t latentFrames(double seconds, std::int64_t sampleRate, std::int64_t chunkSize) {
    // The finite test also protects the conversion below, which is undefined for NaN or infinity.
    // Half a second at 16000 Hz with chunks of 3000 is 8000 samples, so 3 frames.
    if (sampleRate <= 0 || chunkSize <= 0 || !std::isfinite(seconds) || seconds <= 0) return 0;
    const auto count = static_cast<std::int64_t>(seconds * static_cast<double>(sampleRate));
    return (count + chunkSize - 1) / chunkSize;
}

bool fits(std::int64_t textUnits, std::int64_t latentFrames) {
    return textUnits <= largestBucket && latentFrames <= largestBucket;
}

std::vector<std::string> splitForBucket(std::string_view text, std::int64_t maxUnits) {
    std::vector<std::string> pieces;
    std::string rest = text::trimmed(text);
    // cutPoint() returns at least 1, so a pass always shortens the rest.
    while (units(rest) > maxUnits) {
        const auto characters = PhoneVoiceText::characters(rest);
        const std::size_t cut = cutPoint(characters, maxUnits);
        if (auto piece = text::trimmed(joined(characters, 0, cut)); !piece.empty()) pieces.push_back(std::move(piece));
        rest = text::trimmed(joined(characters, cut, characters.size()));
    }
    if (!rest.empty()) pieces.push_back(std::move(rest));
    return pieces;
}

std::vector<std::string> halves(std::string_view text) {
    const auto characters = PhoneVoiceText::characters(text::trimmed(text));
    const std::size_t n = characters.size();
    if (n < 2) return {};
    const std::size_t h = n / 2;
    std::size_t cut = h;
    bool found = false;
    for (std::size_t d = 0; d < n && !found; ++d) {
        // The left position is tried first and wins a tie. In "one two, three" the middle, index
        // 7, is the comma, so the cut is 8: "one two," and "three".
        for (const std::size_t position : {h - d, h + d}) {  // h - d wraps to a huge value past the start
            if (position < 1 || position > n - 1) continue;
            if (text::isWhitespace(firstScalar(characters[position]))) {
                cut = position, found = true;
            } else if (allBreaks(characters[position])) {
                cut = position + 1, found = true;
            }
            if (found) break;
        }
    }
    std::vector<std::string> result;
    for (auto half : {text::trimmed(joined(characters, 0, cut)), text::trimmed(joined(characters, cut, n))}) {
        // A break at the very end puts the cut behind the last character: "ab," gives just one
        // piece, so callers cannot count on two.
        if (!half.empty()) result.push_back(std::move(half));
    }
    return result;
}

}  // namespace tolvex::PhoneVoiceText
