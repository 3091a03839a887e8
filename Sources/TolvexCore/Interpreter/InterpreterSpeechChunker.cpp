#include "Interpreter/InterpreterSpeechChunker.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>

#include "Interpreter/Patterns.hpp"
#include "Interpreter/SpeechChunkerText.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "Text/CJK.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::InterpreterSpeechChunker {

namespace {

// An open clause is long enough with this many words and characters, or with the compact pair; CJK text counts
// its non-space scalars instead.
constexpr std::size_t minOpenClauseWords = 5;
constexpr std::size_t minOpenClauseChars = 28;
constexpr std::size_t minOpenClauseCompactWords = 4;
constexpr std::size_t minOpenClauseCompactChars = 35;
constexpr std::size_t minOpenClauseCjkChars = 12;

// The text left after a cut must be at least this long.
constexpr std::size_t minFinishedTailWords = 4;
constexpr std::size_t minFinishedTailChars = 24;
constexpr std::size_t minFinishedTailCjkChars = 10;

// Lengths in characters: a finished text up to the single-chunk limit is spoken whole; longer ones are cut as near
// to the target as the boundaries allow.
struct ChunkSizes {
    std::size_t target;
    std::size_t singleChunkLimit;
};
constexpr ChunkSizes latinSizes{90, 100};
constexpr ChunkSizes cjkSizes{40, 45};

ChunkSizes chunkSizes(bool cjk) { return cjk ? cjkSizes : latinSizes; }

constexpr std::array<std::string_view, 24> closingBoundaryPunct = {",",  ";",  ":",  ".",  "!",  "?",  "…",  "»",
                                                                   "”",  "’",  ")",  "]",  "、", "，", "；", "：",
                                                                   "。", "！", "？", "」", "』", "）", "،",  "؛"};
constexpr std::array<std::string_view, 3> dashChars = {"—", "–", "-"};
constexpr std::array<std::string_view, 9> clauseMarks = {",", ";", ":", "、", "，", "；", "：", "،", "؛"};
// Marks that may stand between the digits of one number (3.5, 10:30, 1,000).
constexpr std::array<std::string_view, 3> numberSeparators = {",", ".", ":"};

template <std::size_t N>
bool isOneOf(std::string_view character, const std::array<std::string_view, N>& set) {
    return std::find(set.begin(), set.end(), character) != set.end();
}

char32_t firstScalar(std::string_view character) { return text::codePointAt(character, 0).value; }

bool isWhitespaceCharacter(std::string_view character) { return text::isWhitespace(firstScalar(character)); }

bool hasNumericType(char32_t scalar) {
    return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isNumberCharacter(std::string_view character) { return hasNumericType(firstScalar(character)); }

// Whether a scalar of the text is a letter (Alphabetic) or has a numeric type: on one character, whether it is a
// word character.
bool holdsWordScalar(std::string_view text) {
    bool found = false;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        found = found || u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_ALPHABETIC) ||
                hasNumericType(point.value);
    });
    return found;
}

struct WordToken {
    std::string text;  // lower-cased
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The words of a text. CJK text goes through the word breaker; other text, or CJK text in which it finds no word,
// gives its runs of letters and digits, widened to whole characters (runs that then overlap are merged).
std::vector<WordToken> wordTokens(const SpeechChunkerText& text) {
    std::vector<WordToken> tokens;
    if (text.length() == 0) return tokens;
    if (CJK::contains(text.text())) {
        for (const CJK::WordSpan& span : CJK::wordSpans(text.text())) {
            const std::size_t begin = text.characterStart(span.utf16Begin);
            const std::size_t end = text.characterEnd(span.utf16End);
            const std::string_view word = text.slice(begin, end);
            if (begin < end && holdsWordScalar(word)) tokens.push_back({text::lowercased(word), begin, end});
        }
        if (!tokens.empty()) return tokens;
    }
    for (const SpeechChunkerText::Run& run : text.letterRuns())
        tokens.push_back({text::lowercased(text.slice(run.begin, run.end)), run.begin, run.end});
    return tokens;
}

std::size_t wordTokenCount(std::string_view text) { return wordTokens(SpeechChunkerText(text)).size(); }

// The words of [from, to) of a text, taken as a text of its own; `cjk` tells whether the whole text is CJK text.
std::size_t wordCount(const SpeechChunkerText& text, std::size_t from, std::size_t to, bool cjk) {
    return cjk ? wordTokenCount(text.slice(from, to)) : text.letterRunCount(from, to);
}

// The length rules, on [from, to) of a text, trimmed; `cjk` tells whether the whole text is CJK text.
bool meetsMinOpenClause(const SpeechChunkerText& text, std::size_t from, std::size_t to, bool cjk) {
    const auto [begin, end] = text.trimmed(from, to);
    if (cjk) return text.nonSpaceScalars(begin, end) >= minOpenClauseCjkChars;
    const std::size_t words = text.letterRunCount(begin, end);
    const std::size_t characters = text.characters(begin, end);
    return (words >= minOpenClauseWords && characters >= minOpenClauseChars) ||
           (words >= minOpenClauseCompactWords && characters >= minOpenClauseCompactChars);
}

bool meetsMinFinishedTail(const SpeechChunkerText& text, std::size_t from, bool cjk) {
    const auto [begin, end] = text.trimmed(from, text.length());
    if (cjk) return text.nonSpaceScalars(begin, end) >= minFinishedTailCjkChars;
    return text.letterRunCount(begin, end) >= minFinishedTailWords &&
           text.characters(begin, end) >= minFinishedTailChars;
}

// The characters of [from, to) of a text, trimmed.
std::size_t trimmedCharacters(const SpeechChunkerText& text, std::size_t from, std::size_t to) {
    const auto [begin, end] = text.trimmed(from, to);
    return text.characters(begin, end);
}

Boundary classified(std::string_view marks) {
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(marks);
    bool allDashes = !marks.empty();
    bool anyClauseMark = false;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view character = marks.substr(bounds[i], bounds[i + 1] - bounds[i]);
        allDashes = allDashes && isOneOf(character, dashChars);
        anyClauseMark = anyClauseMark || isOneOf(character, clauseMarks);
    }
    if (allDashes) return {.isClauseMark = true, .isDash = true};
    return {.isClauseMark = anyClauseMark};
}

// The boundaries of a text after a start, found one at a time: a search stops as soon as its caller has seen
// enough, and a new one may start anywhere without reading the text again.
class BoundaryScan {
public:
    explicit BoundaryScan(const SpeechChunkerText& text)
        : text_(text), matches_(Interpreter::Patterns::boundary(), text.text()) {}

    void restartAt(std::size_t from) {
        from_ = from;
        matches_.restartAt(text_.byteOffset(from));
    }

    std::optional<Boundary> next() {
        while (const std::optional<text::RegexMatch> match = matches_.next()) {
            if (std::optional<Boundary> boundary = boundaryOf(*match)) return boundary;
        }
        return std::nullopt;
    }

private:
    std::optional<Boundary> boundaryOf(const text::RegexMatch& match) const {
        const std::size_t start = text_.characterStart(match.groups[0]->utf16Begin);
        const std::size_t end = text_.characterEnd(match.groups[0]->utf16End);
        Boundary boundary = classified(text::trimmedHorizontalSpace(text_.slice(start, end)));
        boundary.cutEnd = end;
        while (boundary.cutEnd > start &&
               isWhitespaceCharacter(text_.character(text_.previousCharacter(boundary.cutEnd)))) {
            boundary.cutEnd = text_.previousCharacter(boundary.cutEnd);
        }
        if (boundary.cutEnd <= from_) return std::nullopt;
        boundary.nextStart = end;
        while (boundary.nextStart < text_.length() && isWhitespaceCharacter(text_.character(boundary.nextStart))) {
            boundary.nextStart = text_.nextCharacter(boundary.nextStart);
        }
        return boundary;
    }

    const SpeechChunkerText& text_;
    text::RegexCursor matches_;
    std::size_t from_ = 0;
};

std::vector<Boundary> findBoundaries(const SpeechChunkerText& text, std::size_t from) {
    BoundaryScan scan(text);
    scan.restartAt(from);
    std::vector<Boundary> boundaries;
    while (std::optional<Boundary> boundary = scan.next()) boundaries.push_back(*boundary);
    return boundaries;
}

// The first character from `index` on that begins new content, stepping over white space, closing marks and
// spaced dashes; nothing when only such boundary material remains. A mark between digits (3.5, 10:30) and a
// hyphen inside a word begin new content.
std::optional<std::size_t> advancePastBoundary(const SpeechChunkerText& text, std::size_t index) {
    for (std::size_t at = text.characterEnd(index); at < text.length();) {
        const std::string_view character = text.character(at);
        const std::size_t next = text.nextCharacter(at);
        const bool hasNext = next < text.length();
        if (isOneOf(character, closingBoundaryPunct)) {
            if (isOneOf(character, numberSeparators) && hasNext && isNumberCharacter(text.character(next))) return at;
        } else if (isOneOf(character, dashChars)) {
            const bool spaced = (at > 0 && isWhitespaceCharacter(text.character(text.previousCharacter(at)))) ||
                                (hasNext && isWhitespaceCharacter(text.character(next)));
            if (hasNext && !spaced) return at;
        } else if (!isWhitespaceCharacter(character)) {
            return at;
        }
        at = next;
    }
    return std::nullopt;
}

std::string formatChunkText(std::string_view piece, bool replaceDashWithComma) {
    std::string formatted = text::trimmed(piece);
    if (replaceDashWithComma) formatted = Interpreter::Patterns::trailingDash().replaceAll(formatted, ",");
    return text::trimmed(formatted);
}

std::size_t difference(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// The boundary after about as many words as the `n` spoken ones whose head shares the most words with them.
std::optional<Boundary> boundaryAfterAsManyWords(const SpeechChunkerText& full, std::string_view spoken,
                                                 std::size_t n) {
    const bool cjk = CJK::contains(full.text());
    std::optional<Boundary> best;
    std::size_t bestDistance = 0;
    double bestOverlap = 0;
    BoundaryScan scan(full);
    while (const std::optional<Boundary> boundary = scan.next()) {
        const std::size_t words = wordCount(full, 0, boundary->cutEnd, cjk);
        // Runs of letters only grow with the head; the word breaker's count of CJK text need not.
        if (!cjk && words > n + 3) break;
        const std::size_t distance = difference(words, n);
        if (distance > 3) continue;
        const std::string_view prefix = full.slice(0, boundary->cutEnd);
        const double overlap = Interpreter::sentenceOverlap(prefix, spoken);
        if (overlap < 0.5) continue;
        if (!best || distance < bestDistance || (distance == bestDistance && overlap > bestOverlap)) {
            best = boundary;
            bestDistance = distance;
            bestOverlap = overlap;
        }
    }
    return best;
}

// Where the spoken text, cut off inside a word or revised since, ends in the sentence: by its leading words, by
// its last words found near where it should end, by a boundary after about as many words, or by its word count.
std::optional<std::size_t> cutByWords(const SpeechChunkerText& full, std::string_view spoken) {
    const std::vector<WordToken> fullTokens = wordTokens(full);
    std::vector<std::string> spokenWords;
    for (WordToken& token : wordTokens(SpeechChunkerText(spoken))) spokenWords.push_back(std::move(token.text));
    const std::size_t m = fullTokens.size();
    const std::size_t n = spokenWords.size();
    if (n == 0) return 0;
    if (m == 0) return std::nullopt;

    const auto sameWordsAt = [&](std::size_t fullStart, std::size_t spokenStart, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (fullTokens[fullStart + i].text != spokenWords[spokenStart + i]) return false;
        }
        return true;
    };
    if (m >= n && sameWordsAt(0, 0, n)) return advancePastBoundary(full, fullTokens[n - 1].end);

    const std::size_t k = std::min<std::size_t>(n, 3);
    std::optional<std::size_t> anchorStart;
    std::size_t anchorDistance = 0;
    for (std::size_t s = 0; s + k <= std::min(n + 4, m); ++s) {
        if (!sameWordsAt(s, n - k, k)) continue;
        const std::size_t distance = difference(s + k, n);
        if (!anchorStart || distance < anchorDistance) {
            anchorStart = s;
            anchorDistance = distance;
        }
    }
    if (anchorStart) return advancePastBoundary(full, fullTokens[*anchorStart + k - 1].end);

    if (const std::optional<Boundary> best = boundaryAfterAsManyWords(full, spoken, n))
        return best->nextStart < full.length() ? std::optional(best->nextStart) : std::nullopt;

    const double overlap = Interpreter::sentenceOverlap(full.text(), spoken);
    if (overlap >= 0.85 || (n + 1 >= m && overlap >= 0.7)) return std::nullopt;
    return advancePastBoundary(full, fullTokens[std::min(m, n) - 1].end);
}

// Where the unspoken part of the trimmed sentence begins, given its trimmed, non-empty spoken part; nothing when
// nothing new remains.
std::optional<std::size_t> findCutIndex(const SpeechChunkerText& full, std::string_view spoken) {
    if (!full.text().starts_with(spoken)) return cutByWords(full, spoken);
    const std::size_t p = full.positionOfByte(spoken.size());
    if (!full.isCharacterBoundary(p)) return cutByWords(full, spoken);
    const bool endsInsideWord = p < full.length() && holdsWordScalar(full.character(full.previousCharacter(p))) &&
                                holdsWordScalar(full.character(p));
    if (endsInsideWord) return cutByWords(full, spoken);
    return advancePastBoundary(full, p);
}

// The places where a finished text may be cut: the boundaries whose head is a long enough clause and whose rest
// is long enough to stand alone.
class CutFinder {
public:
    CutFinder(const SpeechChunkerText& text, bool cjk) : text_(text), cjk_(cjk), scan_(text) {}

    // The first one after `from`.
    std::optional<Boundary> first(std::size_t from) {
        scan_.restartAt(from);
        while (std::optional<Boundary> boundary = scan_.next()) {
            if (isCut(from, *boundary)) return boundary;
        }
        return std::nullopt;
    }

    // The one after `from` whose head comes nearest the target among those within the limit (the earlier on a
    // tie); the first one when none is within it. Heads only grow from one boundary to the next, so the search
    // ends at the first head past the limit once one is chosen.
    std::optional<Boundary> nearest(std::size_t from, ChunkSizes sizes) {
        scan_.restartAt(from);
        std::optional<Boundary> chosen;
        std::size_t chosenDistance = 0;
        while (std::optional<Boundary> boundary = scan_.next()) {
            const std::size_t headLength = trimmedCharacters(text_, from, boundary->cutEnd);
            if (headLength > sizes.singleChunkLimit && chosen) break;
            if (!isCut(from, *boundary)) continue;
            if (headLength > sizes.singleChunkLimit) return boundary;
            const std::size_t distance = difference(headLength, sizes.target);
            if (!chosen || distance < chosenDistance) {
                chosen = boundary;
                chosenDistance = distance;
            }
        }
        return chosen;
    }

private:
    bool isCut(std::size_t from, const Boundary& boundary) const {
        return meetsMinOpenClause(text_, from, boundary.cutEnd, cjk_) &&
               meetsMinFinishedTail(text_, boundary.nextStart, cjk_);
    }

    const SpeechChunkerText& text_;
    const bool cjk_;
    BoundaryScan scan_;
};

}  // namespace

std::vector<Boundary> findBoundaries(std::string_view text, std::size_t from) {
    return findBoundaries(SpeechChunkerText(text), from);
}

std::size_t characterStart(std::size_t index, std::string_view text) {
    return SpeechChunkerText(text).characterStart(index);
}

std::size_t characterEnd(std::size_t index, std::string_view text) {
    return SpeechChunkerText(text).characterEnd(index);
}

std::string unspokenTail(std::string_view full, std::string_view spoken) {
    const std::string sentence = text::trimmed(full);
    const std::string said = text::trimmed(spoken);
    if (said.empty()) return sentence;
    if (sentence.empty()) return {};
    const SpeechChunkerText indexed(sentence);
    const std::optional<std::size_t> cut = findCutIndex(indexed, said);
    if (!cut) return {};
    return text::trimmed(indexed.slice(*cut, indexed.length()));
}

OpenClauseEmission chunksForOpen(std::string_view full, std::string_view alreadySpoken) {
    const OpenClauseEmission nothing{{}, std::string(alreadySpoken)};
    const std::string sentence = text::trimmed(full);
    const std::string said = text::trimmed(alreadySpoken);
    if (sentence.empty()) return nothing;
    const SpeechChunkerText indexed(sentence);
    const std::optional<std::size_t> cut = said.empty() ? 0 : findCutIndex(indexed, said);
    if (!cut || text::isBlank(indexed.slice(*cut, indexed.length()))) return nothing;

    const bool cjk = CJK::contains(sentence);
    const std::size_t target = chunkSizes(cjk).target;
    const std::vector<Boundary> boundaries = findBoundaries(indexed, *cut);
    std::vector<SpeechChunk> chunks;
    std::size_t start = *cut;
    std::size_t lastCut = 0;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const Boundary& boundary = boundaries[i];
        if (boundary.cutEnd <= start) continue;
        if (!meetsMinOpenClause(indexed, start, boundary.cutEnd, cjk)) continue;
        // A short clause waits to grow into the next one.
        if (i + 1 < boundaries.size() && trimmedCharacters(indexed, start, boundaries[i + 1].cutEnd) <= target) {
            continue;
        }
        std::string formatted = formatChunkText(indexed.slice(start, boundary.cutEnd), boundary.isDash);
        if (!formatted.empty()) {
            chunks.push_back({std::move(formatted), !said.empty() || !chunks.empty(), boundary.isClauseMark});
            lastCut = boundary.cutEnd;
        }
        start = boundary.nextStart;
    }
    if (chunks.empty()) return nothing;
    return {std::move(chunks), text::trimmed(indexed.slice(0, lastCut))};
}

std::vector<SpeechChunk> chunksForFinished(std::string_view full, std::string_view alreadySpoken,
                                           std::stop_token stop) {
    const std::string tail = unspokenTail(full, alreadySpoken);
    if (tail.empty()) return {};
    const bool continues = !text::isBlank(alreadySpoken);
    const bool cjk = CJK::contains(tail);
    const ChunkSizes sizes = chunkSizes(cjk);
    if (text::graphemeCount(tail) <= sizes.singleChunkLimit) return {{tail, continues, false}};

    const SpeechChunkerText indexed(tail);
    CutFinder cuts(indexed, cjk);
    std::vector<SpeechChunk> chunks;
    for (std::size_t at = 0; at < indexed.length() && !stop.stop_requested();) {
        const bool continuation = continues || !chunks.empty();
        const auto [restBegin, restEnd] = indexed.trimmed(at, indexed.length());
        if (restBegin == restEnd) break;
        const std::optional<Boundary> cut =
            indexed.characters(restBegin, restEnd) <= sizes.singleChunkLimit ? std::nullopt : cuts.nearest(at, sizes);
        if (!cut) {
            chunks.push_back({std::string(indexed.slice(restBegin, restEnd)), continuation, false});
            break;
        }
        std::string head = formatChunkText(indexed.slice(at, cut->cutEnd), cut->isDash);
        if (!head.empty()) chunks.push_back({std::move(head), continuation, cut->isClauseMark});
        at = cut->nextStart;
    }
    return chunks;
}

std::vector<SpeechChunk> voicePieces(std::string_view text, std::stop_token stop) {
    const std::string sentence = text::trimmed(text);
    if (sentence.empty()) return {};
    const SpeechChunkerText indexed(sentence);
    const std::optional<Boundary> cut = CutFinder(indexed, CJK::contains(sentence)).first(0);
    if (!cut) return chunksForFinished(sentence, {}, stop);

    std::string head = formatChunkText(indexed.slice(0, cut->cutEnd), cut->isDash);
    const std::vector<SpeechChunk> rest = chunksForFinished(indexed.slice(cut->nextStart, indexed.length()), {}, stop);
    if (head.empty() || rest.empty()) return chunksForFinished(sentence, {}, stop);

    std::vector<SpeechChunk> chunks{{std::move(head), false, cut->isClauseMark}};
    for (const SpeechChunk& chunk : rest) chunks.push_back({chunk.text, true, chunk.endsMidSentence});
    return chunks;
}

}  // namespace tolvex::InterpreterSpeechChunker

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const OpenClauseEmission& openClauseEmission) {
    return FieldPrinter(out)("chunks", openClauseEmission.chunks)("spokenPrefix", openClauseEmission.spokenPrefix)
        .done();
}

std::ostream& operator<<(std::ostream& out, const SpeechChunk& speechChunk) {
    return FieldPrinter(out)("text", speechChunk.text)("isClauseContinuation", speechChunk.isClauseContinuation)(
               "endsMidSentence", speechChunk.endsMidSentence)
        .done();
}

}  // namespace tolvex
