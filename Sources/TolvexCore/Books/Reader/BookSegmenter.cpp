/*
 * Cuts paragraphs into segments at sentence ends, clause ends or a hard length, and moves over
 * those segments. One function cuts a single paragraph; the window and the walk both call it
 * through a helper that replaces the paragraph's id with its place in the list. A skip walks
 * segment by segment, charging each one an estimated speaking time until the requested seconds are
 * used up. Segments are made afresh on each call and nothing is kept between calls.
 */
#include "Books/Reader/BookSegmenter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <ostream>
#include <string_view>

#include "Books/BookArithmetic.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::BookSegmenter {
namespace {

// A segment ends after any word once it is this long.
constexpr std::int64_t hardLimit = 270;
// A skip counts every segment as at least this many characters, so short ones still take time.
constexpr double shortestSpokenSegment = 12;

using BookArithmetic::added;

// The last user-perceived character of a word.
std::string_view lastCharacterOfWord(std::string_view word) {
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(word);
    if (bounds.size() < 2) return {};
    const std::size_t start = bounds[bounds.size() - 2];
    return word.substr(start, bounds.back() - start);
}

bool wordEndsWithOneOf(std::string_view word, std::initializer_list<std::string_view> ends) {
    // An empty word gives an empty last character, which matches none of the marks.
    const std::string_view last = lastCharacterOfWord(word);
    return std::ranges::find(ends, last) != ends.end();
}

// Whether the segment, `length` long after this word, closes after it when the word is not the paragraph's last.
bool closesSegment(std::string_view word, std::int64_t length) {
    // The tests loosen as the segment grows. With words of 9 characters, each counting 10, a full
    // stop can end it from the 5th word (50), a comma from the 21st (210), and the 27th (270) ends
    // it whatever its last character.
    if (length >= minSentenceChars && wordEndsWithOneOf(word, {".", "!", "?", "…"})) return true;
    if (length >= maxCharsPerChunk && wordEndsWithOneOf(word, {",", ";", ":", "—", "–"})) return true;
    return length >= hardLimit;
}

// The paragraph text between two words, with bounds that a word list not made from this text may put past it.
std::string textBetween(std::string_view text, const BookWord& first, const BookWord& last) {
    const std::size_t from = std::min(first.range.lowerBound, text.size());
    // The lower end of the clamp is `from`, so the length below cannot go negative and wrap
    // around.
    const std::size_t to = std::clamp(last.range.upperBound, from, text.size());
    return std::string(text.substr(from, to - from));
}

std::vector<BookSegment> segmentsAt(const std::vector<BookParagraph>& paragraphs, std::size_t at,
                                    std::int64_t startingWord, std::int64_t firstId) {
    std::vector<BookSegment> made = segments(paragraphs[at], startingWord, std::nullopt, firstId);
    // Replaces the paragraph's own id, because callers here go back to the list by index.
    for (BookSegment& segment : made) segment.paragraphIndex = static_cast<std::int64_t>(at);
    return made;
}

}  // namespace

std::vector<BookSegment> segments(const BookParagraph& paragraph, std::int64_t startingWord,
                                  const std::optional<std::vector<BookWord>>& words, std::int64_t firstId) {
    // Must live as long as `list`, which refers to it when no words were passed in.
    const std::vector<BookWord> own = words ? std::vector<BookWord>{} : BookText::words(paragraph.text);
    const std::vector<BookWord>& list = words ? *words : own;
    std::vector<BookSegment> made;
    if (list.empty()) return made;
    const auto count = std::ssize(list);
    // A start past the end becomes the last word, so a paragraph with words gives at least one
    // segment.
    std::int64_t open = std::clamp<std::int64_t>(startingWord, 0, count - 1);
    std::int64_t length = 0;
    for (std::int64_t at = open; at < count; ++at) {
        const BookWord& word = list[static_cast<std::size_t>(at)];
        length = added(length, added(static_cast<std::int64_t>(text::graphemeCount(word.text)), 1));
        const bool paragraphEnd = at == count - 1;
        // The last word closes the segment at any length, so the final one may be shorter than
        // minSentenceChars.
        if (!paragraphEnd && !closesSegment(word.text, length)) continue;
        made.push_back({.id = added(firstId, std::ssize(made)),
                        .paragraphIndex = paragraph.id,
                        .chapterIndex = paragraph.chapterIndex,
                        .startWordIndex = open,
                        .endWordIndex = at + 1,
                        .sourceText = textBetween(paragraph.text, list[static_cast<std::size_t>(open)], word),
                        .isParagraphEnd = paragraphEnd,
                        .isHeading = paragraph.isHeading});
        // The next segment opens right after this one, so together they cover the words from the
        // start on without gap or overlap.
        open = at + 1;
        length = 0;
    }
    return made;
}

Window window(const std::vector<BookParagraph>& paragraphs, std::int64_t fromParagraph, std::int64_t word,
              std::int64_t firstId, std::int64_t maxParagraphs, std::int64_t maxCharacters) {
    const auto count = std::ssize(paragraphs);
    Window result{.segments = {}, .nextParagraph = count};
    if (fromParagraph >= count) return result;
    std::int64_t characters = 0;
    std::int64_t visited = 0;
    // A negative start begins at paragraph 0, and since no index then equals `fromParagraph`,
    // `word` is ignored and reading starts at word 0.
    for (std::int64_t at = std::max<std::int64_t>(fromParagraph, 0); at < count; ++at) {
        const auto place = static_cast<std::size_t>(at);
        std::vector<BookSegment> made =
            segmentsAt(paragraphs, place, at == fromParagraph ? word : 0, added(firstId, std::ssize(result.segments)));
        std::ranges::move(made, std::back_inserter(result.segments));
        // Counts the whole paragraph, including any text before `word`.
        characters = added(characters, static_cast<std::int64_t>(text::graphemeCount(paragraphs[place].text)));
        ++visited;
        result.nextParagraph = at + 1;
        // Tested after each paragraph, so none is split and one is visited even with a limit of 0.
        // With a limit of 2, two blank paragraphs do not stop the loop; the third, if it has
        // words, does.
        if (!result.segments.empty() && (visited >= maxParagraphs || characters >= maxCharacters)) break;
    }
    return result;
}

namespace {

// A walk over the segments of the paragraphs that have words, one paragraph's segments at a time.
class SegmentWalk {
public:
    explicit SegmentWalk(const std::vector<BookParagraph>& paragraphs) : paragraphs(paragraphs) {}

    // Makes the first paragraph with words from `from` on (step +1) or back (step -1) current.
    bool enter(std::int64_t from, std::int64_t step) {
        // Nothing is changed until a paragraph with words is found, so a failed call leaves the
        // walk where it was.
        for (std::int64_t at = from; at >= 0 && at < std::ssize(paragraphs); at += step) {
            std::vector<BookSegment> made = segmentsAt(paragraphs, static_cast<std::size_t>(at), 0, 0);
            if (made.empty()) continue;
            paragraph = at;
            segments = std::move(made);
            // Going back lands on the paragraph's last segment, the one next to where the walk
            // came from.
            index = step > 0 ? 0 : std::ssize(segments) - 1;
            return true;
        }
        return false;
    }

    // The segment that holds the word, the last one for a word past them and the first for any other.
    void findWord(std::int64_t word) {
        index = word >= segments.back().endWordIndex ? std::ssize(segments) - 1 : 0;
        for (std::int64_t at = 0; at < std::ssize(segments); ++at) {
            const BookSegment& segment = segments[static_cast<std::size_t>(at)];
            if (segment.startWordIndex <= word && word < std::max(segment.startWordIndex + 1, segment.endWordIndex)) {
                index = at;
                return;
            }
        }
    }

    // Moves one segment; false, staying put, when there is none that way.
    bool step(bool forward) {
        if (forward && index + 1 < std::ssize(segments)) {
            ++index;
            return true;
        }
        if (!forward && index > 0) {
            --index;
            return true;
        }
        // Looks ahead in a second walk, so this one stays put on failure. The reference member
        // rules out assigning the whole object, hence the three separate assignments.
        SegmentWalk next(paragraphs);
        if (!next.enter(forward ? paragraph + 1 : paragraph - 1, forward ? 1 : -1)) return false;
        paragraph = next.paragraph;
        segments = std::move(next.segments);
        index = next.index;
        return true;
    }

    // Valid only after `enter` has returned true, since `segments` is empty until then.
    const BookSegment& current() const { return segments[static_cast<std::size_t>(index)]; }
    Place place() const { return {.paragraph = paragraph, .word = current().startWordIndex}; }

    std::int64_t paragraph = 0;

private:
    // Not owned: the list has to outlive the walk.
    const std::vector<BookParagraph>& paragraphs;
    std::vector<BookSegment> segments;
    std::int64_t index = 0;
};

}  // namespace

std::optional<Place> skipTarget(const std::vector<BookParagraph>& paragraphs, std::int64_t paragraph, std::int64_t word,
                                double seconds, double tempo, double charsPerSecond, std::int64_t maxSteps) {
    if (paragraphs.empty()) return std::nullopt;
    const std::int64_t start = std::clamp<std::int64_t>(paragraph, 0, std::ssize(paragraphs) - 1);
    SegmentWalk walk(paragraphs);
    // A paragraph without words gives way to the next one that has some, or else to the last
    // segment of the nearest one before it. In that second case the skip itself is not carried
    // out.
    if (!walk.enter(start, 1)) {
        if (!walk.enter(start, -1)) return std::nullopt;
        return walk.place();
    }
    // The word belongs to the requested paragraph only. If another one was entered, the walk stays
    // at its first segment.
    if (walk.paragraph == paragraph) walk.findWord(word);
    if (seconds == 0 || maxSteps <= 0) return walk.place();
    const bool forward = seconds > 0;
    double remaining = std::abs(seconds);
    // The step comes before the charge, so even a tiny skip moves one segment if there is one. At
    // the end of the book the walk stops at the last place reached.
    for (std::int64_t steps = 0; steps < maxSteps && walk.step(forward);) {
        ++steps;
        const auto characters = static_cast<double>(text::graphemeCount(walk.current().sourceText));
        // At 15 characters a second and tempo 1, a segment of 30 characters takes 2 seconds, so a
        // skip of 5 leaves 3, 1, then -1 and lands three segments on. One of 5 characters is
        // charged as 12, or 0.8 seconds.
        remaining -= std::max(characters, shortestSpokenSegment) / charsPerSecond / std::max(tempo, 0.5);
        if (remaining <= 0) break;
    }
    return walk.place();
}

std::ostream& operator<<(std::ostream& out, const Place& place) {
    return FieldPrinter(out)("paragraph", place.paragraph)("word", place.word).done();
}

}  // namespace tolvex::BookSegmenter
