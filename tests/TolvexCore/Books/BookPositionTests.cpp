/*
 * Checks positions in a book and the bookmarks built on them. A position is a paragraph index with
 * a word index. The tests first settle how positions compare and how words map to UTF-16 offsets
 * in a paragraph's text, then rely on that order to cut snippets, keep a bookmark list sorted and
 * pick out the bookmarks of a page. The last test takes a bookmark to JSON and back, then feeds
 * the decoder damaged documents that must end in BookDecodingError.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "Books/BookJSON.hpp"
#include "Books/Reader/BookBookmarks.hpp"
#include "Books/Reader/BookPosition.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

BookParagraph paragraphOf(std::string text) { return BookParagraph{.text = std::move(text)}; }

// The id comes from paragraph * 100 + word, zero-padded to 12 digits, so (2, 7) ends in
// 000000000207. Words have to stay below 100 for different places to get different ids. Time and
// snippet are fixed, so two calls with the same arguments give equal bookmarks.
BookBookmark bookmarkAt(std::int64_t paragraph, std::int64_t word, std::string id = "") {
    return {id.empty()
                ? "00000000-0000-4000-8000-" + std::string(12 - std::to_string(paragraph * 100 + word).size(), '0') +
                      std::to_string(paragraph * 100 + word)
                : id,
            {paragraph, word},
            BookTime(std::chrono::duration<double>(1'000'000'000.5)),
            "s"};
}

TEST(BookPosition, BuildsAndOrders) {
    // A negative word is raised to 0, while a negative paragraph is kept.
    EXPECT_EQ(BookPosition::at(3, -2), (BookPosition{3, 0}));
    EXPECT_EQ(BookPosition::at(-1, 0), (BookPosition{-1, 0}));
    EXPECT_LT((BookPosition{2, 10}), (BookPosition{3, 0}));
    EXPECT_LT((BookPosition{3, 1}), (BookPosition{3, 2}));
    EXPECT_FALSE((BookPosition{3, 2}) < (BookPosition{3, 2}));
    EXPECT_FALSE((BookPosition{3, 2}) > (BookPosition{3, 2}));
    // Equal positions must hash alike for the second {1, 2} to collapse into the first; {2, 1}
    // stays a separate entry.
    const std::unordered_set<BookPosition> set{{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(set.size(), 2U);
}

TEST(BookPosition, WordsAndUtf16Offsets) {
    struct Case {
        std::string text;
        std::int64_t offset;
        std::int64_t word;  // the word at the offset
    };
    // The result equals the number of words that end at or before the offset, held between 0 and
    // the last word. In "ab  cd" the words end at 2 and 6: offset 1 gives 0, offset 2 already
    // gives 1, and offset 6 would give 2 but stays at 1. An emoji takes two units, so offset 2 in
    // the "x🙂 ab" case still falls inside the first word.
    const std::vector<Case> atOffset{
        {"ab  cd", 0, 0},   {"ab  cd", 1, 0},   {"ab  cd", 2, 1},   {"ab  cd", 5, 1},     {"ab  cd", 6, 1},
        {"ab  cd", 99, 1},  {"ab  cd", -4, 0},  {"   ", 0, 0},      {"   ", 2, 0},        {"   ", 9, 0},
        {"", 3, 0},         {"a b c", 2, 1},    {"a b c", 3, 2},    {"🙂 ab cd", 3, 1}, {"🙂 ab cd", 5, 2},
        {"x🙂 ab", 2, 0}, {"x🙂 ab", 3, 1}, {"x🙂 ab", 6, 1}, {"e\u0301 ab", 1, 0}, {"e\u0301 ab", 2, 1},
    };
    for (const Case& c : atOffset)
        EXPECT_EQ(BookPosition::wordAt(c.offset, c.text), c.word) << c.text << " @" << c.offset;
    struct OffsetCase {
        std::string text;
        std::int64_t word;
        std::int64_t offset;  // where the word starts
    };
    // A word past the last one gives the length of the text, 6 for word 5 of "ab  cd". A negative
    // word counts as word 0, which in "  ab" starts at 2, behind the spaces. In blank text word 0
    // is at 0 and word 1 is already at the end, 3.
    const std::vector<OffsetCase> ofWord{
        {"ab  cd", 1, 4},     {"ab  cd", 5, 6},  {"ab  cd", 0, 0}, {"  ab", 0, 2},  {"  ab", -3, 2},
        {"   ", 0, 0},        {"   ", -1, 0},    {"   ", 1, 3},    {"", 0, 0},      {"🙂 ab", 1, 3},
        {"🙂 ab cd", 2, 6}, {"🙂 ab", 9, 5}, {"ab cd", 2, 5},  {"ab cd", 1, 3},
    };
    for (const OffsetCase& c : ofWord)
        EXPECT_EQ(BookPosition::utf16OffsetOf(c.word, c.text), c.offset) << c.text << " #" << c.word;
    // An emoji before a word moves its offsets by 2: its start, and the offsets that fall in it.
    EXPECT_EQ(BookPosition::utf16OffsetOf(1, "x🙂 ab"), BookPosition::utf16OffsetOf(1, "x ab") + 2);
    // Offset 0 is left out because it lies before the emoji; from 1 on, an offset in the plain
    // text has its counterpart two units later. Offset 4 ends "ab", so both sides give word 2.
    for (std::int64_t offset = 1; offset <= 4; ++offset)
        EXPECT_EQ(BookPosition::wordAt(offset + 2, "x🙂 ab cd"), BookPosition::wordAt(offset, "x ab cd")) << offset;
}

TEST(BookBookmarks, SnippetsAddingAndPages) {
    const std::vector<BookParagraph> paragraphs{paragraphOf("one  two\nthree four"), paragraphOf("   "),
                                                paragraphOf("solo")};
    struct Case {
        BookPosition at;
        std::int64_t words;
        std::string snippet;
    };
    // Words are joined by single spaces whatever stood between them, and "…" is added when words
    // are left over, even if none were asked for. The start word is clamped into the paragraph,
    // but a paragraph that is blank or out of range gives an empty string. In the last case the
    // start is clamped to 3, and 3 + INT64_MAX would overflow, so the end cannot be found by a
    // plain sum.
    const std::vector<Case> snippets{
        {{0, 0}, 2, "one two…"},
        {{0, 1}, 2, "two three…"},
        {{0, 2}, 5, "three four"},
        {{0, 9}, 3, "four"},
        {{0, -5}, 4, "one two three four"},
        {{0, 0}, 0, "…"},
        {{0, 3}, -2, "…"},
        {{0, 0}, -2, "…"},
        {{1, 0}, 3, ""},
        {{-1, 0}, 3, ""},
        {{3, 0}, 3, ""},
        {{2, 0}, INT64_MAX, "solo"},
        {{0, INT64_MAX}, INT64_MAX, "four"},
    };
    for (const Case& c : snippets)
        EXPECT_EQ(BookBookmarks::snippet(paragraphs, c.at, c.words), c.snippet)
            << c.at.paragraph << ":" << c.at.word << " ×" << c.words;

    const std::vector<BookBookmark> list{bookmarkAt(1, 0), bookmarkAt(3, 5)};
    const std::vector<BookBookmark> added = BookBookmarks::adding(bookmarkAt(2, 7), list);
    ASSERT_EQ(added.size(), 3U);
    EXPECT_EQ(added[1].position, (BookPosition{2, 7}));
    // The result is a new list; the one passed in keeps its two entries.
    EXPECT_EQ(list.size(), 2U);
    // The same place under another id is dropped, and an unsorted list stays as it was.
    const std::vector<BookBookmark> unsorted{bookmarkAt(3, 5), bookmarkAt(1, 0)};
    EXPECT_EQ(BookBookmarks::adding(bookmarkAt(1, 0, "FFFFFFFF-0000-4000-8000-000000000000"), unsorted), unsorted);
    // Equal places already in a list keep their order when it is sorted.
    std::vector<BookBookmark> twins;
    // Twins 0, 3, 6 and so on share paragraph 4, the next ones 3 and 2, and they share ids too.
    // Many sorts use insertion for short ranges, which keeps ties in order by itself, so the list
    // has to be long enough to tell a stable sort from an unstable one.
    for (std::int64_t twin = 0; twin < 40; ++twin) {
        twins.push_back(bookmarkAt(4 - twin % 3, 0));
        // The snippet holds the original order and is the one field that tells twins of the same
        // place apart.
        twins.back().snippet = std::to_string(twin);
    }
    const std::vector<BookBookmark> sorted = BookBookmarks::adding(bookmarkAt(0, 1), twins);
    ASSERT_EQ(sorted.size(), 41U);
    EXPECT_EQ(sorted[0].position, (BookPosition{0, 1}));
    // Starts at 2 because entry 0 is the bookmark just added and has no twin. The snippets are
    // compared as numbers, since as text "10" would come before "9".
    for (std::size_t at = 2; at < sorted.size(); ++at) {
        ASSERT_LE(sorted[at - 1].position, sorted[at].position);
        if (sorted[at - 1].position == sorted[at].position) {
            EXPECT_LT(std::stoi(sorted[at - 1].snippet), std::stoi(sorted[at].snippet)) << at;
        }
    }

    const std::vector<BookBookmark> page{bookmarkAt(3, 5), bookmarkAt(1, 0), bookmarkAt(2, 0), bookmarkAt(2, 9)};
    // The start of the range is included and the end is not: (1, 0) is on the page, (2, 9) is not.
    const std::vector<BookBookmark> onPage = BookBookmarks::on({1, 0}, BookPosition{2, 9}, page);
    ASSERT_EQ(onPage.size(), 2U);
    EXPECT_EQ(onPage[0].position, (BookPosition{1, 0}));
    EXPECT_EQ(onPage[1].position, (BookPosition{2, 0}));
    // Without an end the range runs to the end of the book, so only (1, 0) is left out.
    EXPECT_EQ(BookBookmarks::on({2, 0}, std::nullopt, page).size(), 3U);
}

TEST(BookBookmarks, StoredFormsRoundTrip) {
    // In JSON "created" is the time since the clock's epoch less 978307200 seconds. The fraction
    // .25 is exact in binary, so the times can be compared for equality after the round trip.
    const BookBookmark bookmark{"0F1E2D3C-4B5A-4978-8867-5A4B3C2D1E0F",
                                {7, 3},
                                BookTime(std::chrono::duration<double>(978307200.0 + 788'000'000.25)),
                                "a b…"};
    const json stored = toJson(bookmark);
    EXPECT_EQ(stored, json::parse(R"({"id":"0F1E2D3C-4B5A-4978-8867-5A4B3C2D1E0F","position":{"paragraph":7,"word":3},
                                      "created":788000000.25,"snippet":"a b…"})"));
    EXPECT_EQ(bookBookmarkFromJson(stored), bookmark);
    EXPECT_EQ(bookBookmarkFromJson(std::string_view(stored.dump())), bookmark);
    // Decoding does not clamp a negative word as BookPosition::at does.
    EXPECT_EQ(bookPositionFromJson(toJson(BookPosition{-1, -9})), (BookPosition{-1, -9}));
    // Ids read in either case and are written in upper case; whole seconds are numbers too; extra keys are ignored.
    const BookBookmark lower = bookBookmarkFromJson(std::string_view(
        R"({"id":"0f1e2d3c-4b5a-4978-8867-5a4b3c2d1e0f","position":{"paragraph":7,"word":3,"x":1},"created":0,
            "snippet":"","more":[1]})"));
    EXPECT_EQ(lower.id, bookmark.id);
    EXPECT_EQ(lower.created.time_since_epoch().count(), 978307200.0);
    // The ids of both bookmarks are equal by now, so the set holds two entries only because the
    // other fields count in equality as well.
    const std::unordered_set<BookBookmark> distinct{bookmark, bookmark, lower};
    EXPECT_EQ(distinct.size(), 2U);
    EXPECT_EQ(toJson(BookBookmark{"abcdef00-0000-4000-8000-000000000000", {}, {}, ""})["id"],
              "ABCDEF00-0000-4000-8000-000000000000");

    std::vector<std::string> broken;
    for (const char* key : {"id", "position", "created", "snippet"}) {
        // Every variant starts from a fresh copy of the valid document, so that it has exactly one
        // defect.
        json missing = stored;
        missing.erase(key);
        broken.push_back(missing.dump());
        json null = stored;
        null[key] = nullptr;
        broken.push_back(null.dump());
        json wrong = stored;
        wrong[key] = json::array();
        broken.push_back(wrong.dump());
    }
    for (const char* key : {"paragraph", "word"}) {
        json missing = stored;
        missing["position"].erase(key);
        broken.push_back(missing.dump());
        json fraction = stored;
        fraction["position"][key] = 1.5;
        broken.push_back(fraction.dump());
    }
    // Empty, without hyphens, with a letter that is not hexadecimal, in braces, and one character
    // too long.
    for (const char* id : {"", "0F1E2D3C4B5A497888675A4B3C2D1E0F", "0F1E2D3C-4B5A-4978-8867-5A4B3C2D1E0G",
                           "{0F1E2D3C-4B5A-4978-8867-5A4B3C2D1E0F}", "0F1E2D3C-4B5A-4978-8867-5A4B3C2D1E0F0"}) {
        json badId = stored;
        badId["id"] = id;
        broken.push_back(badId.dump());
    }
    json positionFlat = stored;
    positionFlat["position"] = 7;
    broken.push_back(positionFlat.dump());
    broken.push_back("[]");
    broken.push_back("not json");
    broken.push_back(std::string(200, '[') + std::string(200, ']'));
    // The required keys are all valid here and an unknown key is otherwise ignored, so only the
    // depth of the nesting can cause the error.
    broken.push_back(R"({"id":"0F1E2D3C-4B5A-4978-8867-5A4B3C2D1E0F","position":{"paragraph":7,"word":3},"created":1,
                        "snippet":"","deep":)" +
                     std::string(200, '[') + std::string(200, ']') + "}");
    // The cast selects the overload that takes text. Errors of the JSON library must arrive as
    // BookDecodingError, as any other exception type fails the check.
    for (const std::string& text : broken)
        EXPECT_THROW(bookBookmarkFromJson(std::string_view(text)), BookDecodingError) << text;
}

}  // namespace
}  // namespace tolvex
