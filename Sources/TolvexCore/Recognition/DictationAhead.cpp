/*
 * Splits a growing transcript into sentences and hands out leading pieces that are unlikely to
 * change, so they can be cleaned before the dictation ends. next() proposes a piece, take()
 * records it with its cleaned text, and rest() gives what remains at the end. All three depend on
 * `taken` being an exact prefix of the transcript; remainder() checks this, and a mismatch yields
 * no answer. Text is handled by grapheme, so a piece never ends inside a visible character.
 */
#include "Recognition/DictationAhead.hpp"

#include <algorithm>

#include "Text/CJK.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {
namespace {

constexpr std::string_view terminators[] = {".", "!", "?", "\u2026", "\u3002", "\uFF01", "\uFF1F", "\u0964", "\u061F"};
constexpr std::string_view closingMarks[] = {"\"", "'", "\u201C", "\u201D", "\u2019", "\u00BB", ")"};
// These end a sentence even without white space after them, as Chinese and Japanese put none
// there.
constexpr std::string_view fullWidthEnders[] = {"\u3002", "\uFF01", "\uFF1F"};

template <std::size_t N>
bool isOneOf(std::string_view character, const std::string_view (&set)[N]) {
    return std::find(std::begin(set), std::end(set), character) != std::end(set);
}

// The results are views into `text`, which must outlive them. The boundaries include both 0 and
// the end, so n characters come from n + 1 boundaries.
std::vector<std::string_view> characters(std::string_view text) {
    const auto bounds = text::graphemeBoundaries(text);
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        result.push_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
    return result;
}

bool isWhitespace(std::string_view character) {
    return !character.empty() && text::isWhitespace(text::codePointAt(character, 0).value);
}

std::string_view lastCharacter(std::string_view text) {
    if (text.empty()) return {};
    const auto bounds = text::graphemeBoundaries(text);
    // The last boundary is the end of the text, so the one before it starts the last character.
    return text.substr(bounds[bounds.size() - 2]);
}

// CJK text has few spaces, so its words come from CJK::words(); other text counts runs between
// white space.
std::size_t words(std::string_view text) {
    if (CJK::contains(text)) return CJK::words(text).size();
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
    // True while the text so far ends in a terminator, or in the closing marks and white space
    // kept after one.
    bool ended = false;
    for (const auto c : characters(text)) {
        bool keep = false;
        if (ended) {
            // For `Hi." Go` the quote and the space stay with the first sentence, and G starts the
            // next. After white space a quote opens a new sentence instead. In "3.14" the 1
            // follows the stop directly, so nothing is split.
            const auto last = lastCharacter(current);
            if (isWhitespace(c)) {
                keep = true;  // white space after a sentence end stays with that sentence
            } else if (isOneOf(c, closingMarks) && !isWhitespace(last)) {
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
    // A matching prefix is not enough: if `taken` ends in "e" and the transcript now has a
    // combining accent after it, the bytes still match but the character has changed. Then the
    // offset differs from the size of `taken`.
    const std::size_t at = text::graphemeByteOffset(transcript, text::graphemeCount(taken));
    if (!transcript.starts_with(taken) || at != taken.size()) return std::nullopt;
    return std::string(transcript.substr(at));
}

std::optional<std::string> DictationAhead::next(std::string_view transcript, const std::optional<std::string>& language,
                                                int least) const {
    const auto rest = remainder(transcript);
    if (!rest || (started && this->language != language)) return std::nullopt;
    // A negative `least` is raised to 0 first, since the conversion to an unsigned type would make
    // it huge.
    if (text::graphemeCount(*rest) < static_cast<std::size_t>(std::max(least, 0))) return std::nullopt;
    const auto parts = sentences(*rest);
    // The latest boundary whose neighbours both have four words or more is unlikely to move any more.
    for (std::size_t m = parts.size(); m-- > 1;) {
        // Runs from the back, m being the first sentence left out. With sentences of 6, 5 and 2
        // words, m = 2 fails because of the 2, and m = 1 hands out the first sentence alone.
        if (words(parts[m]) < 4 || words(parts[m - 1]) < 4) continue;
        std::string piece;
        for (std::size_t i = 0; i < m; ++i) piece += parts[i];
        // Earlier boundaries give only shorter pieces, so the search can end here.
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
    // Takes the white space off the end, so that it can be put back unchanged after the cleaned
    // text and keep the next piece apart from it.
    for (auto it = characters.rbegin(); it != characters.rend() && isWhitespace(*it); ++it) body -= it->size();
    const std::string_view trailing = piece.substr(body);
    // `taken` gets the raw piece, not the cleaned one, because it is compared with the raw
    // transcript.
    taken += piece;
    this->cleaned += cleaned ? text::trimmed(*cleaned) : std::string(piece.substr(0, body));
    this->cleaned += trailing;
}

std::optional<std::string> DictationAhead::rest(std::string_view transcript,
                                                const std::optional<std::string>& language) const {
    // Pieces cleaned under another language are not reused.
    if (!started || this->language != language) return std::nullopt;
    return remainder(transcript);
}

}  // namespace tolvex
