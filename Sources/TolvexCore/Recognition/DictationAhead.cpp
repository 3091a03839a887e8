#include "Recognition/DictationAhead.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "Text/CJK.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {
namespace {

constexpr std::string_view terminators[] = {".", "!", "?", "\u2026", "\u3002", "\uFF01", "\uFF1F", "\u0964", "\u061F"};
constexpr std::string_view closers[] = {"\"", "'", "\u201C", "\u201D", "\u2019", "\u00BB", ")"};
constexpr std::string_view fullWidthEnders[] = {"\u3002", "\uFF01", "\uFF1F"};

template <std::size_t N>
bool isOneOf(std::string_view character, const std::string_view (&set)[N]) {
    return std::find(std::begin(set), std::end(set), character) != std::end(set);
}

std::vector<std::string_view> characters(std::string_view text) {
    const auto bounds = text::graphemeBoundaries(text);
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) result.push_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
    return result;
}

bool isWhitespace(std::string_view character) {
    return !character.empty() && text::isWhitespace(text::codePointAt(character, 0).value);
}

std::string_view lastCharacter(std::string_view text) {
    if (text.empty()) return {};
    const auto bounds = text::graphemeBoundaries(text);
    return text.substr(bounds[bounds.size() - 2]);
}

// Word tokens of CJK text by the ICU word breaker (Japanese rules when kana are present) that hold a letter or
// a number.
std::size_t cjkWords(std::string_view text) {
    bool kana = false;
    text::forEachCodePoint(text, [&](text::CodePoint point) { kana = kana || (point.value >= 0x3040 && point.value <= 0x30FF); });
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaker(
        icu::BreakIterator::createWordInstance(kana ? icu::Locale::getJapanese() : icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return 0;
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    breaker->setText(unicode);
    std::size_t count = 0;
    for (int32_t start = breaker->first(), end = breaker->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaker->next()) {
        for (int32_t i = start; i < end; i = unicode.moveIndex32(i, 1)) {
            const UChar32 c = unicode.char32At(i);
            if (text::isLetter(static_cast<char32_t>(c)) || text::isNumber(static_cast<char32_t>(c))) {
                ++count;
                break;
            }
        }
    }
    return count;
}

std::size_t words(std::string_view text) {
    if (CJK::contains(text)) return cjkWords(text);
    std::size_t count = 0;
    bool inWord = false;
    for (const auto character : characters(text)) {
        const bool space = isWhitespace(character);
        if (!space && !inWord) ++count;
        inWord = !space;
    }
    return count;
}

}  // namespace

std::vector<std::string> DictationAhead::sentences(std::string_view text) {
    std::vector<std::string> result;
    std::string current;
    bool ended = false;
    for (const auto c : characters(text)) {
        bool keep = false;
        if (ended) {
            const auto last = lastCharacter(current);
            if (isWhitespace(c)) {
                keep = true;  // white space after a sentence end stays with that sentence
            } else if (isOneOf(c, closers) && !isWhitespace(last)) {
                keep = true;  // the closing mark stays with the sentence it closes
            } else if (isWhitespace(last) || isOneOf(last, fullWidthEnders)) {
                result.push_back(std::move(current));
                current.clear();
            }
        }
        current += c;
        ended = isOneOf(c, terminators) || keep;
    }
    if (!current.empty()) result.push_back(std::move(current));
    return result;
}

std::optional<std::string> DictationAhead::remainder(std::string_view transcript) const {
    const std::size_t at = text::graphemeByteOffset(transcript, text::graphemeCount(taken));
    if (!transcript.starts_with(taken) || at != taken.size()) return std::nullopt;
    return std::string(transcript.substr(at));
}

std::optional<std::string> DictationAhead::next(std::string_view transcript,
                                                const std::optional<std::string>& language, int least) const {
    const auto rest = remainder(transcript);
    if (!rest || (started && this->language != language)) return std::nullopt;
    if (text::graphemeCount(*rest) < static_cast<std::size_t>(std::max(least, 0))) return std::nullopt;
    const auto parts = sentences(*rest);
    // The latest boundary whose neighbours both have four words or more is unlikely to move any more.
    for (std::size_t m = parts.size(); m-- > 1;) {
        if (words(parts[m]) < 4 || words(parts[m - 1]) < 4) continue;
        std::string piece;
        for (std::size_t i = 0; i < m; ++i) piece += parts[i];
        if (text::graphemeCount(piece) < static_cast<std::size_t>(std::max(least, 0))) return std::nullopt;
        return piece;
    }
    return std::nullopt;
}

void DictationAhead::take(std::string_view piece, const std::optional<std::string>& cleaned,
                          const std::optional<std::string>& language) {
    started = true;
    this->language = language;
    const auto characters = tolvex::characters(piece);
    std::size_t body = piece.size();
    for (auto it = characters.rbegin(); it != characters.rend() && isWhitespace(*it); ++it) body -= it->size();
    const std::string_view trailing = piece.substr(body);
    taken += piece;
    this->cleaned += cleaned ? text::trimmed(*cleaned) : std::string(piece.substr(0, body));
    this->cleaned += trailing;
}

std::optional<std::string> DictationAhead::rest(std::string_view transcript,
                                                const std::optional<std::string>& language) const {
    if (!started || this->language != language) return std::nullopt;
    return remainder(transcript);
}

}  // namespace tolvex
