#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Books/BookModel.hpp"
#include "Books/BookText.hpp"
#include "Books/Reader/BookPosition.hpp"
#include "Books/Reader/BookSearch.hpp"
#include "Books/Reader/BookSegmenter.hpp"
#include "Books/Reader/BookTranslationPieces.hpp"
#include "support/BookStoredArguments.hpp"

// The text side of the reader model driven by one fuzz input (see BookStoredInput.hpp): each check runs its
// operations with arguments from the input and returns what broke a promise of theirs, or empty.
namespace tolvex::test {

// One paragraph's text chosen by the arguments, or a text of the arguments' own bytes.
inline std::string storedText(const std::vector<BookParagraph>& paragraphs, BookStoredArguments& args) {
    if (paragraphs.empty() || args.flag()) return std::string(args.text());
    return paragraphs[static_cast<std::uint64_t>(args.integer()) % paragraphs.size()].text;
}

inline std::string storedWordsProblem(const std::string& text, BookStoredArguments& args) {
    const std::vector<BookWord> words = BookText::words(text);
    const auto lastWord = std::max<std::int64_t>(std::ssize(words) - 1, 0);
    const std::int64_t held =
        BookText::wordIndex(args.integer(), text, args.flag() ? std::optional(words) : std::nullopt);
    if (held < 0 || held > lastWord) return "wordIndex outside the words";
    const std::int64_t word = BookPosition::wordAt(args.integer(), text);
    if (word < 0 || word > lastWord) return "wordAt outside the words";
    const std::int64_t offset = BookPosition::utf16OffsetOf(args.integer(), text);
    if (offset < 0) return "a negative word offset";
    const BookPosition position = BookPosition::at(args.integer(), args.integer());
    if (position.word < 0) return "a position with a negative word";
    if (bookPositionFromJson(toJson(position)) != position) return "a position changed through its stored form";
    const std::string narrated = BookText::cleanForNarration(text, args.flag());
    (void)BookText::splitLongParagraph(text, args.integer());
    (void)(BookText::looksLikeHeading(text) || BookText::isFrontMatterTitle(text) ||
           BookText::isCopyrightOrCatalogText(narrated));
    return {};
}

// The segments from the first word asked (clamped) to the paragraph's end, word after word.
inline std::string storedSegmentsProblem(const std::vector<BookSegment>& made, std::int64_t startingWord,
                                         std::int64_t wordCount) {
    if (made.empty()) return wordCount == 0 ? std::string() : "no segments for a paragraph with words";
    std::int64_t next = std::clamp<std::int64_t>(startingWord, 0, wordCount - 1);
    for (const BookSegment& segment : made) {
        if (segment.startWordIndex != next || segment.endWordIndex <= next) return "segments not word after word";
        if (segment.isParagraphEnd != (segment.endWordIndex == wordCount)) return "a wrong paragraph end";
        next = segment.endWordIndex;
    }
    return next == wordCount ? std::string() : "segments stop before the paragraph's end";
}

inline std::string storedSegmenterProblem(const std::vector<BookParagraph>& paragraphs, BookStoredArguments& args) {
    if (!paragraphs.empty()) {
        const BookParagraph& paragraph = paragraphs[static_cast<std::uint64_t>(args.integer()) % paragraphs.size()];
        const std::vector<BookWord> words = BookText::words(paragraph.text);
        const std::int64_t startingWord = args.integer();
        const auto made = BookSegmenter::segments(paragraph, startingWord,
                                                  args.flag() ? std::optional(words) : std::nullopt, args.integer());
        if (std::string problem = storedSegmentsProblem(made, startingWord, std::ssize(words)); !problem.empty())
            return problem;
    }
    const std::int64_t from = args.integer(), word = args.integer(), firstId = args.integer();
    const auto window = BookSegmenter::window(paragraphs, from, word, firstId, args.integer(), args.integer());
    if (window.nextParagraph < 0 || window.nextParagraph > std::ssize(paragraphs)) return "a window ends outside";
    const auto landing = BookSegmenter::skipTarget(paragraphs, args.integer(), args.integer(), args.real(), args.real(),
                                                   args.real(), args.integer());
    if (landing && (landing->paragraph < 0 || landing->paragraph >= std::ssize(paragraphs)))
        return "a skip lands outside the paragraphs";
    return {};
}

inline std::string storedPiecesProblem(const std::vector<BookParagraph>& paragraphs, BookStoredArguments& args) {
    std::vector<std::string> texts;
    std::string joined;
    for (const BookParagraph& paragraph : paragraphs) {
        texts.push_back(paragraph.text);
        if (!paragraph.text.empty()) joined += (joined.empty() ? "" : " ") + paragraph.text;
    }
    std::string rejoined;
    for (const std::string& block : BookTranslationPieces::blocks(texts, args.integer()))
        rejoined += (rejoined.empty() ? "" : " ") + block;
    if (rejoined != joined) return "blocks lost or moved text";
    const std::string translation = storedText(paragraphs, args);
    std::vector<std::int64_t> parts(args.count(40));
    for (std::int64_t& part : parts) part = args.integer();
    const std::int64_t before = args.integer();
    if (BookTranslationPieces::cut(translation, parts, before).size() != parts.size())
        return "cut did not give one piece per part";
    return {};
}

inline std::string storedSearchProblem(const std::vector<BookParagraph>& paragraphs, BookStoredArguments& args) {
    const std::string query = args.flag() ? storedText(paragraphs, args).substr(0, 40) : std::string(args.text());
    const std::int64_t maxHits = args.integer();
    const BookSearch::Result result = BookSearch::find(query, paragraphs, maxHits);
    if (maxHits >= 0 && std::ssize(result.hits) > maxHits) return "more hits than the limit";
    if (result.more && std::ssize(result.hits) != maxHits) return "more before the limit is reached";
    for (const BookSearchHit& hit : result.hits) {
        if (hit.position.paragraph < 0 || hit.position.paragraph >= std::ssize(paragraphs))
            return "a hit outside the paragraphs";
        if (paragraphs[static_cast<std::size_t>(hit.position.paragraph)].text.find(hit.match) == std::string::npos)
            return "a hit's match is not the book's spelling";
    }
    const std::string text = storedText(paragraphs, args);
    (void)BookSearch::aroundUpTo(text, static_cast<std::size_t>(args.integer()));
    (void)BookSearch::aroundFrom(text, static_cast<std::size_t>(args.integer()));
    return {};
}

}  // namespace tolvex::test
