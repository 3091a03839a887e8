#include "Interpreter/TranscriptLines.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>

#include "Interpreter/Patterns.hpp"
#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Normalization.hpp"
#include "Text/Trim.hpp"

namespace tolvex::Interpreter {

namespace {

// One user-perceived character and the Unicode rules for its case: a single scalar answers by its
// own property; a longer character is cased when a case mapping changes it, and then uppercase
// when upper-casing leaves it unchanged (lowercase likewise).
struct Character {
    std::string_view text;

    char32_t first() const { return text::codePointAt(text, 0).value; }
    bool single() const { return text::codePointAt(text, 0).length == text.size(); }
    bool isLetter() const { return text::isLetter(first()); }
    bool isNumber() const { return text::isNumber(first()); }
    bool isWhitespace() const { return text::isWhitespace(first()); }

    bool isCased() const {
        if (single() && u_hasBinaryProperty(static_cast<UChar32>(first()), UCHAR_CASED)) return true;
        return text::uppercased(text) != text || text::lowercased(text) != text;
    }
    bool isUppercase() const {
        if (single() && u_hasBinaryProperty(static_cast<UChar32>(first()), UCHAR_UPPERCASE)) return true;
        return text::uppercased(text) == text && isCased();
    }
    bool isLowercase() const {
        if (single() && u_hasBinaryProperty(static_cast<UChar32>(first()), UCHAR_LOWERCASE)) return true;
        return text::lowercased(text) == text && isCased();
    }
};

std::vector<Character> characters(std::string_view text) {
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(text);
    std::vector<Character> result;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        result.push_back({text.substr(bounds[i], bounds[i + 1] - bounds[i])});
    }
    return result;
}

std::optional<Character> firstCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return Character{text.substr(0, text::graphemeByteOffset(text, 1))};
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether the character is exactly one of the scalars (a mark with a combining sign on it is not).
bool isOneOf(const Character& c, std::u32string_view scalars) {
    return c.single() && scalars.find(c.first()) != std::u32string_view::npos;
}

// Full stop, comma, exclamation and question marks, ellipsis, semicolon, colon and their CJK,
// Devanagari and Arabic forms.
constexpr std::u32string_view punctuationMarks = U".,!?\u2026;:\u3002\u3001\uFF01\uFF1F\u0964\u061F\u060C";
// The marks that end a sentence.
constexpr std::u32string_view sentenceMarks = U".!?\u2026\u3002\uFF01\uFF1F\u0964\u061F";
constexpr std::size_t exampleLength = 200;

std::set<std::string> lowercaseWords(std::string_view text) {
    const std::vector<std::string> words = CJK::words(text::lowercased(text));
    return {words.begin(), words.end()};
}

std::string lettersAndNumbers(std::string_view text) {
    const std::string lower = text::lowercased(text);
    std::string kept;
    for (const Character& c : characters(lower)) {
        if (c.isLetter() || c.isNumber()) kept += c.text;
    }
    return kept;
}

// The last exampleLength characters, starting at a word: the cut-off word at the front goes.
std::string lastCharactersFromAWord(std::string_view text, const std::vector<Character>& chars) {
    auto start = chars.end() - exampleLength;
    if (!start->isWhitespace()) {
        start = std::find_if(start, chars.end(), [](const Character& c) { return c.isWhitespace(); });
        if (start == chars.end()) return {};
    }
    return std::string(text::trimmedHorizontalSpace(text.substr(start->text.data() - text.data())));
}

// A rest that runs on moves up to the last clause boundary with at least four words before it and two
// after it into `ready`, the mark staying with the head.
void cutAtClauseBoundary(ReadySpeech& speech) {
    const std::string rest = speech.rest;
    const std::vector<text::RegexMatch> boundaries = Patterns::clauseBoundary().allMatches(rest);
    for (auto boundary = boundaries.rbegin(); boundary != boundaries.rend(); ++boundary) {
        const std::string_view tail = std::string_view(rest).substr(boundary->end());
        if (wordCount(rest.substr(0, boundary->begin())) < 4 || wordCount(tail) < 2) continue;
        speech.ready = CJK::join({speech.ready, JSCompat::trim(rest.substr(0, boundary->end()))});
        speech.rest = JSCompat::trim(tail);
        return;
    }
}

// More than any word's bytes: a source whose first "word" runs on longer is judged by its start.
constexpr std::size_t firstWordBytes = 4096;

// Where the last character starts, found in the text's tail: a line of any length costs what its end costs.
std::size_t lastCharacterStart(std::string_view text) {
    constexpr std::size_t tail = 64;  // bytes: more than any character but a contrived one
    std::size_t from = text.size() > tail ? text.size() - tail : 0;
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text.substr(from));
    if (from > 0 && boundaries.size() < 3) return text::graphemeByteOffset(text, text::graphemeCount(text) - 1);
    return from + boundaries[boundaries.size() - 2];
}

}  // namespace

std::size_t wordCount(std::string_view text) {
    if (CJK::contains(text)) return CJK::words(text).size();
    return text::whitespaceWords(text).size();
}

double sentenceOverlap(std::string_view a, std::string_view b) {
    const std::set<std::string> wordsA = lowercaseWords(a);
    const std::set<std::string> wordsB = lowercaseWords(b);
    if (wordsA.empty() || wordsB.empty()) return 0;
    const auto shared =
        std::count_if(wordsA.begin(), wordsA.end(), [&](const std::string& word) { return wordsB.contains(word); });
    return static_cast<double>(shared) / static_cast<double>(std::min(wordsA.size(), wordsB.size()));
}

bool sameWords(std::string_view a, std::string_view b) {
    return text::composed(lettersAndNumbers(a)) == text::composed(lettersAndNumbers(b));
}

bool lacksAllMarks(std::string_view text) {
    const std::string trimmed = JSCompat::trim(text);
    const std::vector<Character> chars = characters(trimmed);
    if (chars.empty() || chars.front().isUppercase()) return false;
    if (std::any_of(chars.begin(), chars.end(), [](const Character& c) { return isOneOf(c, punctuationMarks); })) {
        return false;
    }
    return wordCount(trimmed) > 5;
}

std::optional<std::string> markedExample(std::string_view text) {
    const std::string trimmed = JSCompat::trim(text);
    const std::vector<Character> chars = characters(trimmed);
    if (chars.empty() || !isOneOf(chars.back(), sentenceMarks)) return std::nullopt;
    if (std::none_of(chars.begin(), chars.end(), [](const Character& c) { return c.isLetter(); })) return std::nullopt;
    // Every sentence mark is also a punctuation mark, so such a text never lacksAllMarks().
    if (chars.size() <= exampleLength) return trimmed;
    return lastCharactersFromAWord(trimmed, chars);
}

bool continuesPrevious(std::string_view source, std::optional<bool> joins) {
    if (joins == true) return true;
    const std::string trimmed = JSCompat::trim(source);
    // Only the first word is read, so only it is cut into characters, however long the source.
    const std::string_view first = std::string_view(trimmed).substr(0, trimmed.find_first_of(" \t\n\r"));
    const std::vector<Character> chars = characters(first.substr(0, firstWordBytes));
    if (chars.empty() || !chars.front().isLetter() || !chars.front().isLowercase()) return false;
    for (const Character& c : chars) {
        if (c.isWhitespace()) break;
        if (c.isUppercase()) return false;
    }
    return true;
}

std::vector<std::vector<InterpretedSentence>> lines(const std::vector<InterpretedSentence>& sentences) {
    std::vector<std::vector<InterpretedSentence>> groups;
    for (const InterpretedSentence& sentence : sentences) {
        if (groups.empty() || sentence.lost || groups.back().back().lost ||
            !continuesPrevious(sentence.source, sentence.joins))
            groups.emplace_back();
        groups.back().push_back(sentence);
    }
    return groups;
}

std::vector<std::string> linePieces(const std::vector<std::string>& texts) {
    std::vector<std::string> pieces;
    for (const std::string& text : texts) pieces.push_back(JSCompat::trim(text));
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        std::string& piece = pieces[i];
        if (endsWith(piece, "..") || endsWith(piece, "…")) continue;
        const std::optional<Character> next = firstCharacter(pieces[i + 1]);
        if (next && next->isUppercase()) continue;
        if (endsWith(piece, ".")) {
            piece.pop_back();
        } else if (endsWith(piece, "。")) {
            piece.resize(piece.size() - std::string_view("。").size());
        }
    }
    return pieces;
}

std::string lineText(const std::vector<std::string>& texts, bool closed) {
    std::string line;
    for (const std::string& piece : linePieces(texts)) {
        if (piece.empty()) continue;
        if (line.empty()) {
            line = piece;
        } else if (piece.front() == ',' || piece.front() == ';' || piece.front() == ':') {
            line += piece;
        } else {
            line = CJK::join({line, piece});
        }
    }
    if (!closed || line.empty()) return line;
    const std::size_t lastStart = lastCharacterStart(line);
    const Character last{std::string_view(line).substr(lastStart)};
    if (last.isLetter() || last.isNumber()) line += CJK::isCJK(last.first()) ? "。" : ".";
    return line;
}

ReadySpeech completeSentences(std::string_view text) {
    const std::vector<text::RegexMatch> ends = Patterns::sentenceEnd().allMatches(text);
    const std::size_t cut = ends.empty() ? 0 : ends.back().end();
    ReadySpeech speech{JSCompat::trim(text.substr(0, cut)), JSCompat::trim(text.substr(cut))};
    if (wordCount(speech.rest) > localRunOnWords) cutAtClauseBoundary(speech);
    if (wordCount(speech.rest) > localMaxWords) return {CJK::join({speech.ready, speech.rest}), ""};
    return speech;
}

}  // namespace tolvex::Interpreter
