/*
 * Follows a correction from two texts to a list the user can accept or skip. The texts go through
 * diffTokens, and its runs feed three functions: changes describes the edits, segments lays them
 * out between unchanged text, and apply writes the result without the skipped ones. The ids link
 * these, since a number counted by changes is the one that segments shows and apply skips.
 * Differences in white space alone get no id and can't be skipped.
 */
#include <gtest/gtest.h>

#include "TextEngine/CorrectionList.hpp"

namespace tolvex {

// GoogleTest finds this by argument type when it prints a failed comparison, so it must stay in
// the namespace of Correction and outside the unnamed one.
void PrintTo(const Correction& correction, std::ostream* out) {
    *out << "{" << correction.id << ", \"" << correction.before << "\" → \"" << correction.after << "\", "
         << rawValue(correction.kind) << ", context \"" << correction.context << "\", next \"" << correction.next
         << "\"}";
}

namespace CorrectionList {
// Segment is a std::variant, and this overload is found through the namespace of its alternatives
// Same and Change. Moved elsewhere, it would no longer be picked up for failure messages.
void PrintTo(const Segment& segment, std::ostream* out) {
    // get_if gives null when the segment holds the other alternative, so the else branch can read
    // it as a Change.
    if (const auto* same = std::get_if<Same>(&segment))
        *out << "same \"" << same->text << "\"";
    else
        *out << "change " << std::get<Change>(segment).id << " \"" << std::get<Change>(segment).before << "\" → \""
             << std::get<Change>(segment).after << "\"";
}
}  // namespace CorrectionList

namespace {

using CorrectionKind = Correction::Kind;
using CorrectionList::Change;
using CorrectionList::Same;
using CorrectionList::Segment;

// Takes the same route as the other tests, from diff to changes, so an expectation here also
// depends on how diffTokens splits the texts.
std::vector<Correction> corrections(const std::string& original, const std::string& corrected) {
    return CorrectionList::changes(diffTokens(original, corrected));
}

TEST(CorrectionList, KindsHaveTheirRawValues) {
    // Goes through all kinds there and back, so one added to allCases without a matching raw value
    // fails here.
    for (const auto kind : CorrectionKinds::allCases) {
        EXPECT_EQ(CorrectionKinds::fromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(rawValue(CorrectionKind::punctuation), "punctuation");
    EXPECT_EQ(CorrectionKinds::fromRawValue("Spelling"), std::nullopt);
    EXPECT_EQ(CorrectionKinds::fromRawValue(""), std::nullopt);
}

TEST(CorrectionList, CorrectionsCarryTheirContextAndTheNextWords) {
    struct Case {
        std::string original, corrected;
        std::vector<Correction> expected;
    };
    // A replaced word has an empty context even with a word before it, as "brwn" after "quick"
    // shows. A pure insertion or removal carries the word before it, as the comma carries "Hello".
    // The next field holds at most two words: after "teh" in "teh foo — bar baz" these are "foo"
    // and the dash, and stripping the dash leaves "foo", not "foo bar".
    for (const auto& [original, corrected, expected] : {
             Case{"The quick brwn fox",
                  "The quick brown fox",
                  {{0, "brwn", "brown", CorrectionKind::spelling, "", "fox"}}},
             Case{"Hello world", "Hello, world", {{0, "", ",", CorrectionKind::punctuation, "Hello", "world"}}},
             // A following change contributes its original wording.
             Case{"teh cta",
                  "the cat",
                  {{0, "teh", "the", CorrectionKind::spelling, "", "cta"},
                   {1, "cta", "cat", CorrectionKind::spelling, "", ""}}},
             // Two words are chosen before punctuation is stripped.
             Case{"teh foo — bar baz", "the foo — bar baz", {{0, "teh", "the", CorrectionKind::spelling, "", "foo"}}},
             Case{"teh (bar), baz", "the (bar), baz", {{0, "teh", "the", CorrectionKind::spelling, "", "bar baz"}}},
             // A removal at the very end is closed by the end of the runs.
             Case{"Hello big world", "Hello big", {{0, " world", "", CorrectionKind::removed, "big", ""}}},
             Case{"Привет мир как дела",
                  "Привет, мир как дела",
                  {{0, "", ",", CorrectionKind::punctuation, "Привет", "мир как"}}},
             Case{"a  b", "a b", {}},
             Case{"same text", "same text", {}},
         }) {
        SCOPED_TRACE(original + " → " + corrected);
        EXPECT_EQ(corrections(original, corrected), expected);
    }
}

TEST(CorrectionList, ChangesAreClassified) {
    struct Case {
        std::string original, corrected;
        CorrectionKind kind;
    };
    // The order of the tests matters. "alot" to "a lot" contains a space but is punctuation,
    // because having the same letters is decided before the rule that makes "going to" wording.
    // For single words the distance decides: two edits are enough for spelling even in "teh", and
    // three are in the ten letters of "recieveing", but three in "cat" to "dog" make it wording.
    for (const auto& [original, corrected, kind] : {
             Case{"I like paris.", "I like Paris.", CorrectionKind::punctuation},  // case only
             Case{"I dont know", "I don't know", CorrectionKind::punctuation},
             Case{"Hello, world", "Hello world", CorrectionKind::punctuation},  // a removed comma
             Case{"It is good.", "It is very good.", CorrectionKind::added},
             Case{"Remove this word please", "Remove word please", CorrectionKind::removed},
             Case{"teh", "the", CorrectionKind::spelling},          // 3 letters, 2 apart
             Case{"recieve", "receive", CorrectionKind::spelling},  // 7 letters, 2 apart
             Case{"houses", "mouse", CorrectionKind::spelling},     // 6 letters, 2 apart: a third
             Case{"beautifull", "beautiful", CorrectionKind::spelling},
             Case{"recieveing", "receiving", CorrectionKind::spelling},  // 10 letters, 3 apart
             Case{"我爱北京", "我爱上海", CorrectionKind::spelling}, Case{"cat", "dog", CorrectionKind::wording},
             Case{"houses", "mice", CorrectionKind::wording},
             Case{"gonna", "going to", CorrectionKind::wording},         // a space in either text
             Case{"alot", "a lot", CorrectionKind::punctuation},         // the same letters
             Case{"I love 😀", "I love 😁", CorrectionKind::punctuation},  // no letters or digits changed
         }) {
        SCOPED_TRACE(original + " → " + corrected);
        const auto found = corrections(original, corrected);
        // Each pair must give exactly one change. A diff that split it in two would otherwise be
        // judged by its first half only.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, kind);
    }
}

TEST(CorrectionList, SegmentsAndApplyKeepSkippedChangesOriginal) {
    const auto runs = diffTokens("teh cat sat  on teh mat", "the cat sat on the mat.");
    // The double space before "on" was reduced to one. It stands as a Same of its own with the
    // corrected space, and the ids run on past it: 0 and 1 for the two "teh", 2 for the period.
    const std::vector<Segment> segments = {Change{0, "teh", "the"}, Same{" cat sat"}, Same{" "},         Same{"on "},
                                           Change{1, "teh", "the"}, Same{" mat"},     Change{2, "", "."}};
    EXPECT_EQ(CorrectionList::segments(runs), segments);
    struct Case {
        std::set<int> skipped;
        std::string text;
    };
    // Skipping is by id and not by wording. With {1} the first "teh" is corrected and the second
    // stays, although both are the same edit.
    for (const auto& [skipped, text] : {
             Case{{}, "the cat sat on the mat."},
             Case{{1}, "the cat sat on teh mat."},
             Case{{7, 42}, "the cat sat on the mat."},  // unknown ids are ignored
             // Every change skipped: the original, but with the corrected white space.
             Case{{0, 1, 2}, "teh cat sat on teh mat"},
         }) {
        EXPECT_EQ(CorrectionList::apply(runs, skipped), text);
    }
}

TEST(CorrectionList, EmptyAndUnchangedRuns) {
    EXPECT_TRUE(CorrectionList::changes({}).empty());
    EXPECT_TRUE(CorrectionList::segments({}).empty());
    // Skipping an id that no run has is harmless, even when there are no runs at all.
    EXPECT_EQ(CorrectionList::apply({}, {0}), "");

    const std::vector<DiffOp> unchanged = {{DiffOp::Kind::same, "Hello "}, {DiffOp::Kind::same, "world"}};
    EXPECT_TRUE(CorrectionList::changes(unchanged).empty());
    EXPECT_EQ(CorrectionList::apply(unchanged, {0, 1}), "Hello world");

    const auto spaces = diffTokens("a  b", "a b");
    EXPECT_EQ(CorrectionList::segments(spaces), (std::vector<Segment>{Same{"a"}, Same{" "}, Same{"b"}}));
    // The shortened space has no id, so skipping 0 doesn't bring the double space back.
    EXPECT_EQ(CorrectionList::apply(spaces, {0}), "a b");
}

TEST(CorrectionList, AddedMarksOnlyForCorrectionsThatOnlyAddPunctuation) {
    struct Case {
        std::string before, after;
        std::optional<std::string> marks;
    };
    // Marks are collected from anywhere in the text, so putting "цитата" in quotation marks gives
    // both "«" and "»". Spaces aren't marks: going from "," to ", ." reports just the period. The
    // result is nullopt, not an empty string, when no mark was added.
    for (const auto& [before, after, marks] : {
             Case{"", ",", ","},
             Case{",", ", .", "."},
             Case{"word", "word,", ","},
             Case{"цитата", "«цитата»", "«»"},
             Case{"Hi", "Hi!?", "!?"},
             Case{"a", "b", std::nullopt},              // a letter changes
             Case{"Hello", "hello!", std::nullopt},     // so does a letter's case
             Case{"hello,", "hello", std::nullopt},     // a mark removed
             Case{"hello, ", "hello ,", std::nullopt},  // marks moved, none added
             Case{"", "", std::nullopt},
         }) {
        SCOPED_TRACE(before + " → " + after);
        // Only the two texts vary here. The id, kind, context and next words are fixed, so the
        // expected marks come from comparing before with after.
        EXPECT_EQ(CorrectionList::addedMarks({0, before, after, CorrectionKind::punctuation, "", ""}), marks);
    }
}

}  // namespace
}  // namespace tolvex
