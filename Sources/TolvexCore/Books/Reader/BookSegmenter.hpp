#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/BookText.hpp"

namespace tolvex {

// A short run of whole words of one paragraph, read aloud or translated as one piece.
struct BookSegment {
    std::int64_t id = 0;  // the call's first id plus the segments made before it in that call
    std::int64_t paragraphIndex = 0;
    std::int64_t chapterIndex = 0;
    std::int64_t startWordIndex = 0;
    std::int64_t endWordIndex = 0;  // one past the last word
    std::string sourceText;         // first word to last word, with the paragraph's own spacing
    bool isParagraphEnd = false;    // it ends with the paragraph's last word
    bool isHeading = false;

    friend bool operator==(const BookSegment&, const BookSegment&) = default;
};

// Cuts paragraphs into reading segments. Lengths count user-perceived characters: a segment's length is the sum
// over its words of the word's characters plus 1.
namespace BookSegmenter {

inline constexpr std::int64_t minSentenceChars = 45;   // the shortest segment that may end at a sentence end
inline constexpr std::int64_t maxCharsPerChunk = 210;  // from this length a clause end ends a segment too

// The segments from `startingWord` (clamped to the words) to the paragraph's end. `words`, when given, must be
// this paragraph's words; otherwise they are read from its text. Segments carry the paragraph's id.
std::vector<BookSegment> segments(const BookParagraph& paragraph, std::int64_t startingWord,
                                  const std::optional<std::vector<BookWord>>& words, std::int64_t firstId);

struct Window {
    std::vector<BookSegment> segments;
    std::int64_t nextParagraph = 0;  // the paragraph after the last one visited
};

// The segments of the paragraphs from `fromParagraph` on (from `word` in that paragraph), until at least one
// segment is collected and either `maxParagraphs` paragraphs have been visited or their characters reach
// `maxCharacters`. Segments here carry the paragraph's place in the list.
Window window(const std::vector<BookParagraph>& paragraphs, std::int64_t fromParagraph, std::int64_t word,
              std::int64_t firstId, std::int64_t maxParagraphs, std::int64_t maxCharacters);

struct Place {
    std::int64_t paragraph = 0;
    std::int64_t word = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Place& place);

// Where a skip of `seconds` (negative = backwards) from the segment holding the word lands: the start of a
// segment at least one step away when there is one that way, read at `charsPerSecond` times `tempo` (at least
// 0.5), at most `maxSteps` segments. Nothing when no paragraph has words.
std::optional<Place> skipTarget(const std::vector<BookParagraph>& paragraphs, std::int64_t paragraph, std::int64_t word,
                                double seconds, double tempo, double charsPerSecond, std::int64_t maxSteps);

}  // namespace BookSegmenter

}  // namespace tolvex
