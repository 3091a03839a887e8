#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Text/Normalization.hpp"
#include "TextEngine/WordDiff.hpp"

namespace {

// Allocations made on this thread. The global allocation functions below count them for this test program, so a
// test can tell a remembered diff (a copy of its runs) from one computed again (tokens, matches, a table).
thread_local std::size_t allocationCount = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace tolvex {
namespace {

// The allocations that `work` makes on this thread.
template <class Work>
std::size_t allocationsOf(Work&& work) {
    const std::size_t before = allocationCount;
    work();
    return allocationCount - before;
}

using Kind = DiffOp::Kind;
using Ops = std::vector<DiffOp>;

}  // namespace

// Readable runs in failure messages.
void PrintTo(const DiffOp& op, std::ostream* out) {
    static const char* const kinds[] = {"same", "del", "ins"};
    *out << kinds[static_cast<int>(op.kind)] << " \"" << op.text << "\"";
}

namespace {

std::string spelled(const Ops& ops, Kind other) {
    std::string text;
    for (const auto& op : ops)
        if (op.kind == Kind::same || op.kind == other) text += op.text;
    return text;
}

// The same and del runs spell the original, the same and ins runs the correction (both up to canonical
// equivalence, since a same run keeps the original's spelling); runs are never empty and never share a kind with
// their neighbour.
void expectInvariants(const std::string& original, const std::string& corrected, const Ops& ops) {
    EXPECT_EQ(spelled(ops, Kind::del), original);
    EXPECT_EQ(text::composed(spelled(ops, Kind::ins)), text::composed(corrected));
    for (std::size_t k = 0; k < ops.size(); ++k) {
        EXPECT_FALSE(ops[k].text.empty());
        if (k > 0) {
            EXPECT_NE(ops[k].kind, ops[k - 1].kind);
        }
    }
}

TEST(WordDiff, EdgeCases) {
    struct Case {
        std::string original, corrected;
        Ops ops;
    };
    const std::string cafeDecomposed = "cafe\u0301";
    for (const auto& [original, corrected, ops] : {
             Case{"", "", {}},
             Case{"", "Hello", {{Kind::ins, "Hello"}}},
             Case{"Hello", "", {{Kind::del, "Hello"}}},
             Case{"Hello, world", "Hello, world", {{Kind::same, "Hello, world"}}},
             Case{"a b", "a c", {{Kind::same, "a "}, {Kind::del, "b"}, {Kind::ins, "c"}}},
             Case{"a  b", "a b", {{Kind::same, "a"}, {Kind::del, "  "}, {Kind::ins, " "}, {Kind::same, "b"}}},
             // Apostrophes and hyphens belong to words: the whole word is replaced.
             Case{"I don't know",
                  "I dont know",
                  {{Kind::same, "I "}, {Kind::del, "don't"}, {Kind::ins, "dont"}, {Kind::same, " know"}}},
             Case{"a well-known fact",
                  "a well known fact",
                  {{Kind::same, "a "},
                   {Kind::del, "well-known"},
                   {Kind::ins, "well"},
                   {Kind::same, " "},
                   {Kind::ins, "known "},
                   {Kind::same, "fact"}}},
             Case{"x, y", "x; y", {{Kind::same, "x"}, {Kind::del, ","}, {Kind::ins, ";"}, {Kind::same, " y"}}},
             Case{"a -- b", "a - b", {{Kind::same, "a "}, {Kind::del, "--"}, {Kind::ins, "-"}, {Kind::same, " b"}}},
             Case{"Привет мир", "Привет, мир", {{Kind::same, "Привет"}, {Kind::ins, ","}, {Kind::same, " мир"}}},
             Case{"我爱你。", "我爱他。", {{Kind::del, "我爱你"}, {Kind::ins, "我爱他"}, {Kind::same, "。"}}},
             Case{"ok 👍 done",
                  "ok 🎉 done",
                  {{Kind::same, "ok "}, {Kind::del, "👍"}, {Kind::ins, "🎉"}, {Kind::same, " done"}}},
             // Canonically equivalent tokens are the same; the run keeps the original's spelling.
             Case{"\u00C5 ok", "\u212B ok", {{Kind::same, "\u00C5 ok"}}},
             // Combining marks belong to their word: a decomposed é is still the word café.
             Case{"café", cafeDecomposed, {{Kind::same, "café"}}},
             Case{"मैं नमस्ते कहता",
                  "मैं नमस्कार कहता",
                  {{Kind::same, "मैं "}, {Kind::del, "नमस्ते"}, {Kind::ins, "नमस्कार"}, {Kind::same, " कहता"}}},
             // An emoji sequence or a flag is one token, never cut between its members.
             Case{"hi 👨‍👩‍👧",
                  "hi 👨",
                  {{Kind::same, "hi "}, {Kind::del, "👨‍👩‍👧"}, {Kind::ins, "👨"}}},
             Case{"🇺🇦 ok", "🇺🇸 ok", {{Kind::del, "🇺🇦"}, {Kind::ins, "🇺🇸"}, {Kind::same, " ok"}}},
             Case{"ok 👍🏽", "ok 👍", {{Kind::same, "ok "}, {Kind::del, "👍🏽"}, {Kind::ins, "👍"}}},
         }) {
        SCOPED_TRACE(original + " → " + corrected);
        const Ops found = diffTokens(original, corrected);
        EXPECT_EQ(found, ops);
        expectInvariants(original, corrected, found);
    }
}

TEST(WordDiff, MiddlesBeyondTheTableBoundAreOneDeletionAndOneInsertion) {
    // 2,000 tokens each: the first and the last differ, so neither prefix nor suffix helps.
    std::string body;
    for (int k = 0; k < 999; ++k) body += ",a";
    const std::string original = "x" + body + ",";
    const std::string corrected = "y" + body + ";";
    EXPECT_EQ(diffTokens(original, corrected), (Ops{{Kind::del, original}, {Kind::ins, corrected}}));
}

TEST(WordDiff, LargeInputsKeepTheirCommonSuffix) {
    std::string body;
    for (int k = 0; k < 1500; ++k) body += " w";
    const Ops found = diffTokens("x" + body, "y" + body);
    EXPECT_EQ(found, (Ops{{Kind::del, "x"}, {Kind::ins, "y"}, {Kind::same, body}}));
}

TEST(WordDiff, RepeatedPairGivesTheSameRunsAndAnotherPairReplacesTheMemo) {
    const std::string original = "один два";
    const std::string corrected = "один три";
    const Ops first = diffTokens(original, corrected);
    Ops copy;
    const std::size_t copying = allocationsOf([&] { copy = first; });
    EXPECT_EQ(copy, first);
    Ops again;
    // Remembered: the runs are copied, nothing is tokenised or aligned again.
    EXPECT_LE(allocationsOf([&] { again = diffTokens(original, corrected); }), copying);
    EXPECT_EQ(again, first);
    EXPECT_EQ(diffTokens("a", "b"), (Ops{{Kind::del, "a"}, {Kind::ins, "b"}}));
    // Forgotten for the newer pair: computed again.
    EXPECT_GT(allocationsOf([&] { again = diffTokens(original, corrected); }), copying);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first, (Ops{{Kind::same, "один "}, {Kind::del, "два"}, {Kind::ins, "три"}}));
}

TEST(WordDiff, InvariantsHoldOverRandomPairs) {
    const std::vector<std::string> pieces{"a", "b", "слово", "é",  "e\u0301", " ",      "  ",     "\n",    ",",
                                          "-", "'", "日本",  "。", "😀",       "\u212B", "\u00C5", "don't", "1"};
    std::mt19937 random(27);
    const auto randomText = [&] {
        std::string text;
        const int length = std::uniform_int_distribution(0, 12)(random);
        std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
        for (int k = 0; k < length; ++k) text += pieces[piece(random)];
        return text;
    };
    for (int round = 0; round < 500; ++round) {
        const std::string original = randomText();
        const std::string corrected = randomText();
        SCOPED_TRACE(original + " → " + corrected);
        expectInvariants(original, corrected, diffTokens(original, corrected));
    }
}

}  // namespace
}  // namespace tolvex
