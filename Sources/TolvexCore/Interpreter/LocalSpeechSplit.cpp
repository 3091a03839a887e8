#include "Interpreter/LocalSpeechSplit.hpp"

#include <algorithm>
#include <optional>

#include "Interpreter/Patterns.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "Text/CJK.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::Interpreter {

namespace {

// After this long a shorter whole text is taken as an early chunk.
constexpr double patientWaitSeconds = 3.2;

// Least sizes of a clause cut at a boundary: non-space scalars of CJK text, words and characters of other text.
constexpr std::size_t cjkClauseNonSpaces = 12;
constexpr std::size_t clauseWords = 4;
constexpr std::size_t clauseCharacters = 28;

// Least sizes of a whole text taken as one chunk, before and after the patient wait.
struct WholeChunkSize {
    std::size_t cjkNonSpaces;
    std::size_t characters;
    std::size_t words;
};
constexpr WholeChunkSize eagerWholeChunk{22, 52, 6};
constexpr WholeChunkSize patientWholeChunk{10, 24, 4};

struct Chunk {
    std::string text;
    std::string rest;
};

// Scalars without the White_Space property.
std::size_t nonSpaceCount(std::string_view text) {
    std::size_t count = 0;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        if (!text::isWhitespace(point.value)) ++count;
    });
    return count;
}

// An offset inside a user-perceived character moves forward to the end of that character.
std::size_t snapped(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset >= text.size()) return offset;
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(text);
    return *std::lower_bound(bounds.begin(), bounds.end(), offset);
}

bool clauseQualifies(std::string_view head, bool cjk) {
    if (cjk) return nonSpaceCount(head) >= cjkClauseNonSpaces;
    return wordCount(head) >= clauseWords && text::graphemeCount(head) >= clauseCharacters;
}

bool wholeQualifies(std::string_view text, bool cjk, double waitSeconds) {
    const WholeChunkSize& least = waitSeconds >= patientWaitSeconds ? patientWholeChunk : eagerWholeChunk;
    if (cjk) return nonSpaceCount(text) >= least.cjkNonSpaces;
    return text::graphemeCount(text) >= least.characters && wordCount(text) >= least.words;
}

// The longest head up to a clause boundary that is big enough to translate on its own, the mark staying with it;
// failing that, the whole text when it is big enough for the wait.
std::optional<Chunk> extractEarlyChunk(std::string_view text, double waitSeconds) {
    const std::string trimmed = JSCompat::trim(text);
    if (trimmed.empty()) return std::nullopt;
    const bool cjk = CJK::contains(trimmed);
    const std::vector<text::RegexMatch> boundaries = Patterns::localClauseBoundary().allMatches(trimmed);
    for (auto boundary = boundaries.rbegin(); boundary != boundaries.rend(); ++boundary) {
        const std::size_t cut = snapped(trimmed, boundary->end());
        std::string head = JSCompat::trim(std::string_view(trimmed).substr(0, cut));
        if (clauseQualifies(head, cjk)) return Chunk{std::move(head), JSCompat::trim(trimmed.substr(cut))};
    }
    if (wholeQualifies(trimmed, cjk, waitSeconds)) return Chunk{trimmed, {}};
    return std::nullopt;
}

void addClosingSegment(LocalSplit& split, std::string_view piece) {
    std::string text = JSCompat::trim(piece);
    if (!text.empty()) split.segments.push_back({std::move(text), true});
}

// What follows the last sentence end: an early chunk of it goes on at once, the rest waits.
void addTail(LocalSplit& split, std::string_view afterLastEnd) {
    const std::string tail = JSCompat::trim(afterLastEnd);
    if (tail.empty()) return;
    std::optional<Chunk> chunk = extractEarlyChunk(tail, 0);
    if (!chunk) {
        split.rest = tail;
        return;
    }
    split.segments.push_back({std::move(chunk->text), false});
    split.rest = std::move(chunk->rest);
}

}  // namespace

LocalSplit splitLocalSpeech(std::string_view text, bool hasOpenSentence, double waitSeconds, bool finish) {
    const std::string trimmed = JSCompat::trim(text);
    if (trimmed.empty()) return {{}, {}};
    if (finish) return {{{trimmed, true}}, {}};
    const std::string_view pending = trimmed;
    const std::vector<text::RegexMatch> ends = Patterns::sentenceEnd().allMatches(pending);
    if (ends.empty()) {
        std::optional<Chunk> chunk = extractEarlyChunk(pending, waitSeconds);
        if (!chunk) return {{}, trimmed};
        return {{{std::move(chunk->text), false}}, std::move(chunk->rest)};
    }
    LocalSplit split{{}, {}};
    const std::size_t lastEnd = snapped(pending, ends.back().end());
    std::size_t start = 0;
    if (hasOpenSentence && ends.size() >= 2) {
        start = snapped(pending, ends.front().end());
        addClosingSegment(split, pending.substr(0, start));
    }
    addClosingSegment(split, pending.substr(start, lastEnd - start));
    addTail(split, pending.substr(lastEnd));
    return split;
}

}  // namespace tolvex::Interpreter
