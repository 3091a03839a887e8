#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Text/Normalization.hpp"
#include "TextEngine/CorrectionList.hpp"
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

using DiffKind = DiffOp::Kind;
using Ops = std::vector<DiffOp>;

}  // namespace

// Readable runs in failure messages.
void PrintTo(const DiffOp& op, std::ostream* out) {
    static const char* const kinds[] = {"same", "del", "ins"};
    *out << kinds[static_cast<int>(op.kind)] << " \"" << op.text << "\"";
}

namespace {

std::string spelled(const Ops& ops, DiffKind other) {
    std::string text;
    for (const auto& op : ops)
        if (op.kind == DiffKind::same || op.kind == other) text += op.text;
    return text;
}

// The same and del runs spell the original, the same and ins runs the correction (both up to canonical
// equivalence, since a same run keeps the original's spelling); runs are never empty and never share a kind with
// their neighbour.
void expectInvariants(const std::string& original, const std::string& corrected, const Ops& ops) {
    EXPECT_EQ(spelled(ops, DiffKind::del), original);
    EXPECT_EQ(text::composed(spelled(ops, DiffKind::ins)), text::composed(corrected));
    for (std::size_t k = 0; k < ops.size(); ++k) {
        EXPECT_FALSE(ops[k].text.empty());
        if (k > 0) {
            EXPECT_NE(ops[k].kind, ops[k - 1].kind);
        }
    }
}

// Texts made from a few words of one script, the same on every platform (the generator's raw numbers only).
struct Script {
    std::vector<std::string> words;
    std::string space;          // between words
    std::string end;            // after a sentence
    std::string misspelt;       // added to a word to misspell it
    std::string between = " ";  // between sentences of a paragraph
};

const Script latin{
    {"the",   "river",  "old",    "station", "rain",   "train",   "nobody", "platform", "knew",    "when",
     "next",  "would",  "come",   "we",      "walked", "along",   "mill",   "bridge",   "evening", "light",
     "quiet", "street", "window", "letter",  "friend", "morning", "coffee", "table",    "garden",  "winter"},
    " ",
    ".",
    "x"};
const Script cyrillic{
    {"река",   "старый", "вокзал", "дождь", "поезд",    "никто", "платформа", "знал", "когда", "следующий",
     "придёт", "мы",     "шли",    "вдоль", "мельница", "мост",  "вечер",     "свет", "тихий", "улица"},
    " ",
    ".",
    "ы"};
const Script cjk{
    {"我们", "火车", "下雨", "车站", "朋友", "早上", "咖啡", "桌子", "花园", "冬天", "河"}, "，", "。", "的", ""};
const Script emoji{
    {"ok", "😀", "👍🏽", "🇺🇦", "👨‍👩‍👧", "🎉", "да", "日本", "go", "❤️"}, " ", "!", "\u0301"};
const Script pair{{"a", "b"}, " ", ".", "x"};

struct Pair {
    std::string original, corrected;
    std::vector<std::pair<std::string, std::string>> misspellings;  // (original word, corrected word), in order
};

// A text of about `bytes` and its correction, with an edit every `period` words when `period` is not 0: a
// misspelt word, a word dropped or added, a changed sentence mark (only misspellings with `misspellOnly`). With
// `numbered`, every sentence starts with its number, so that the text has words that occur once.

Pair generated(const Script& script, std::size_t bytes, unsigned seed, int period, bool numbered = false,
               bool misspellOnly = false) {
    std::mt19937 random(seed);
    const auto below = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    Pair made;
    int word = 0;
    for (int sentence = 0; made.original.size() < bytes; ++sentence) {
        const std::string gap = sentence == 0 ? "" : sentence % 6 == 0 ? "\n\n" : script.between;
        made.original += gap;
        made.corrected += gap;
        const std::size_t length = 6 + below(9);
        for (std::size_t k = 0; k < length; ++k, ++word) {
            std::string text = numbered && k == 0 ? std::to_string(sentence) : script.words[below(script.words.size())];
            const std::string space = k == 0 ? "" : script.space;
            const bool edit = period > 0 && word % period == period - 1;
            const std::size_t kind = edit ? (misspellOnly ? 0 : below(3)) : 3;
            if (kind == 0) {
                made.original += space + text + script.misspelt;
                made.corrected += space + text;
                made.misspellings.emplace_back(text + script.misspelt, text);
            } else if (kind == 1) {
                made.original += space + text;
            } else if (kind == 2) {
                made.original += space + text;
                made.corrected += space + text + script.space + script.words[below(script.words.size())];
            } else {
                made.original += space + text;
                made.corrected += space + text;
            }
        }
        made.original += script.end;
        made.corrected += period > 0 && !misspellOnly && below(period) == 0 ? "?" : script.end;
    }
    return made;
}

// The runs as their kinds and byte lengths ("=12 -3 +4"): with the two texts, enough to spell them out.
std::string encoded(const Ops& ops) {
    std::string code;
    for (const auto& op : ops) {
        if (!code.empty()) code += ' ';
        code += op.kind == DiffKind::same ? '=' : op.kind == DiffKind::del ? '-' : '+';
        code += std::to_string(op.text.size());
    }
    return code;
}

// Pairs of the sizes that the table aligns whole.
std::vector<std::pair<std::string, Pair>> tableSizedPairs() {
    std::vector<std::pair<std::string, Pair>> pairs{
        {"latin", generated(latin, 3000, 1, 23)},       {"latin numbered", generated(latin, 2500, 2, 11, true)},
        {"cyrillic", generated(cyrillic, 4500, 3, 19)}, {"cjk", generated(cjk, 3500, 4, 17)},
        {"emoji", generated(emoji, 2500, 5, 13)},       {"two words", generated(pair, 1100, 6, 29)},
    };
    // Beyond the table as a whole, within it once the common end is trimmed.
    Pair head = generated(latin, 2500, 7, 31);
    const std::string tail = "\n\n" + generated(latin, 3500, 8, 0).original;
    pairs.push_back({"common end", {head.original + tail, head.corrected + tail, {}}});
    std::mt19937 random(9);
    const std::vector<std::string> pieces{"a", "b", "слово", "é", " ", "  ", "\n", ",", "-", "日本", "😀", "don't"};
    for (int round = 0; round < 12; ++round) {
        std::string texts[2];
        for (auto& text : texts)
            for (std::size_t k = 0, length = random() % 40; k < length; ++k) text += pieces[random() % pieces.size()];
        pairs.push_back({"random " + std::to_string(round), {texts[0], texts[1], {}}});
    }
    return pairs;
}

TEST(WordDiff, EdgeCases) {
    struct Case {
        std::string original, corrected;
        Ops ops;
    };
    const std::string cafeDecomposed = "cafe\u0301";
    for (const auto& [original, corrected, ops] : {
             Case{"", "", {}},
             Case{"", "Hello", {{DiffKind::ins, "Hello"}}},
             Case{"Hello", "", {{DiffKind::del, "Hello"}}},
             Case{"Hello, world", "Hello, world", {{DiffKind::same, "Hello, world"}}},
             Case{"a b", "a c", {{DiffKind::same, "a "}, {DiffKind::del, "b"}, {DiffKind::ins, "c"}}},
             Case{"a  b",
                  "a b",
                  {{DiffKind::same, "a"}, {DiffKind::del, "  "}, {DiffKind::ins, " "}, {DiffKind::same, "b"}}},
             // Apostrophes and hyphens belong to words: the whole word is replaced.
             Case{"I don't know",
                  "I dont know",
                  {{DiffKind::same, "I "},
                   {DiffKind::del, "don't"},
                   {DiffKind::ins, "dont"},
                   {DiffKind::same, " know"}}},
             Case{"a well-known fact",
                  "a well known fact",
                  {{DiffKind::same, "a "},
                   {DiffKind::del, "well-known"},
                   {DiffKind::ins, "well"},
                   {DiffKind::same, " "},
                   {DiffKind::ins, "known "},
                   {DiffKind::same, "fact"}}},
             Case{"x, y",
                  "x; y",
                  {{DiffKind::same, "x"}, {DiffKind::del, ","}, {DiffKind::ins, ";"}, {DiffKind::same, " y"}}},
             Case{"a -- b",
                  "a - b",
                  {{DiffKind::same, "a "}, {DiffKind::del, "--"}, {DiffKind::ins, "-"}, {DiffKind::same, " b"}}},
             Case{"Привет мир",
                  "Привет, мир",
                  {{DiffKind::same, "Привет"}, {DiffKind::ins, ","}, {DiffKind::same, " мир"}}},
             Case{"我爱你。",
                  "我爱他。",
                  {{DiffKind::del, "我爱你"}, {DiffKind::ins, "我爱他"}, {DiffKind::same, "。"}}},
             Case{"ok 👍 done",
                  "ok 🎉 done",
                  {{DiffKind::same, "ok "}, {DiffKind::del, "👍"}, {DiffKind::ins, "🎉"}, {DiffKind::same, " done"}}},
             // Canonically equivalent tokens are the same; the run keeps the original's spelling.
             Case{"\u00C5 ok", "\u212B ok", {{DiffKind::same, "\u00C5 ok"}}},
             // Combining marks belong to their word: a decomposed é is still the word café.
             Case{"café", cafeDecomposed, {{DiffKind::same, "café"}}},
             Case{"मैं नमस्ते कहता",
                  "मैं नमस्कार कहता",
                  {{DiffKind::same, "मैं "},
                   {DiffKind::del, "नमस्ते"},
                   {DiffKind::ins, "नमस्कार"},
                   {DiffKind::same, " कहता"}}},
             // An emoji sequence or a flag is one token, never cut between its members.
             Case{"hi 👨‍👩‍👧",
                  "hi 👨",
                  {{DiffKind::same, "hi "}, {DiffKind::del, "👨‍👩‍👧"}, {DiffKind::ins, "👨"}}},
             Case{"🇺🇦 ok", "🇺🇸 ok", {{DiffKind::del, "🇺🇦"}, {DiffKind::ins, "🇺🇸"}, {DiffKind::same, " ok"}}},
             Case{"ok 👍🏽", "ok 👍", {{DiffKind::same, "ok "}, {DiffKind::del, "👍🏽"}, {DiffKind::ins, "👍"}}},
         }) {
        SCOPED_TRACE(original + " → " + corrected);
        const Ops found = diffTokens(original, corrected);
        EXPECT_EQ(found, ops);
        expectInvariants(original, corrected, found);
    }
}

TEST(WordDiff, TableSizedPairsKeepTheirRuns) {
    // The runs these pairs had before texts beyond one table were aligned part by part.
    const std::map<std::string, std::string> runs{
        {"latin",
         "=127 +5 =146 +6 =23 -1 +1 =114 -7 +2 =139 -5 =135 -6 +5 =147 +4 =153 +8 =136 -9 +3 =140 -7 +6 =145 -8 =129 "
         "-6 +5 =138 -7 +6 =128 -7 =152 +7 =141 +7 =130 -7 =137 +4 =136 -8 +7 =138 -7 +6 =141 +4 =141 -6 +5 =1"},
        {"latin numbered",
         "=57 +8 =56 -4 =59 -6 +5 =59 -7 +6 =61 -2 +1 =60 -7 +6 =60 -8 =67 +6 =55 -7 =66 +6 =12 -1 +1 =49 +6 =60 -4 +3 "
         "=66 -7 +6 =68 -6 +5 =66 +7 =69 +9 =58 -5 =61 -8 =63 -4 +3 =66 +6 =61 -7 =59 -5 +4 =61 -8 =57 -6 =56 -7 =67 "
         "+7 =60 -8 +7 =49 -1 +1 =4 -5 =53 -3 +2 =77 +7 =56 -7 =65 -6 =60 -7 +6 =65 +6 =57 -7 =61 -5 =62 -6 =57 -4 +2 "
         "=55"},
        {"cyrillic",
         "=224 -20 +18 =224 -5 =204 -12 +10 =216 +7 =211 -14 +12 =124 -1 +1 =83 +11 =208 -11 =178 -18 +16 =222 -11 "
         "=187 -14 +12 =219 +9 =187 -9 =236 +19 =223 +9 =224 -11 =203 -12 +10 =18 -1 +1 =201 +19 =102 -1 +1 =122 +11 "
         "=236 -12 +10 =208 -20 +18 =160"},
        {"cjk",
         "=141 -9 =66 -3 +1 =75 +6 =147 -9 =152 +9 =75 -3 +1 =63 -9 +6 =144 -9 =152 +9 =138 -9 =138 -9 +6 =147 -6 =155 "
         "+9 =135 -9 =144 -6 +3 =144 -9 +6 =146 -9 =141 -9 +6 =150 +9 =140 -9 +6 =123 -3 +1 =18 -9 =138 -9 +6 =144 -9 "
         "=146 -9 +6 =156 +9 =72"},
        {"emoji",
         "=94 -10 +8 =3 -1 +1 =92 -6 +4 =119 +9 =95 +7 =105 -10 +8 =106 -6 +4 =68 -19 =107 -4 +2 =72 -5 =81 -3 =114 -7 "
         "=81 -6 +4 =74 +7 =130 +19 =13 -1 +1 =70 -19 =103 +9 =88 -19 =69 -5 =85 -6 +4 =83 -4 +2 =142 +3 =74 +9 =86 -7 "
         "=130 -4 +2 =102 +19 =1"},
        {"two words",
         "=60 +2 =58 -2 =62 +2 =59 -2 =60 -2 +1 =64 +2 =58 -2 =40 -1 +1 =19 +2 =68 -2 =54 -2 =55 -4 +3 =59 -2 +1 =60 "
         "-2 =66 +2 =54 -2 =50 -1 +1 =9 -2 +1 =60 -2 +1 =63 -2 =6"},
        {"common end",
         "=194 +6 =177 -7 =185 -7 =199 +4 =176 -5 +4 =192 -5 =199 -6 +2 =188 -7 +6 =171 -1 +1 =25 +8 =203 -5 =104 -1 "
         "+1 =89 +5 =206 +3 =192 -7 =3534"},
        {"random 0", "-32 +6 =2 -26 +2 =5 -15"},
        {"random 1", "-62 =2 -37 =1 +8"},
        {"random 2", "-2 =2 +9 =1 -4 =4 -2 +15 =1 -31 =1 -23 +15 =4 -2 +31"},
        {"random 3", "-14 +19 =1 +90"},
        {"random 4", "+75"},
        {"random 5", "-9 =2 -37 +10 =1 -1 +17 =1 -24 +77"},
        {"random 6", "-12 +22 =1 -13 =4 +13"},
        {"random 7", "-61 +4 =1 -10"},
        {"random 8", "-15 =1 +7 =1 -54 +1"},
        {"random 9", "-45 =1 -41 +7"},
        {"random 10", "-18 +44 =1 -15 =1 -9 +43"},
        {"random 11", "-22 +22 =1 -2 +1 =1 -3 +4 =2 -11 =1 -52 +19"},
    };
    for (const auto& [name, texts] : tableSizedPairs()) {
        SCOPED_TRACE(name);
        const Ops found = diffTokens(texts.original, texts.corrected);
        EXPECT_EQ(encoded(found), runs.at(name));
        expectInvariants(texts.original, texts.corrected, found);
    }
}

TEST(WordDiff, MiddlesBeyondTheTableKeepWhatTheyShare) {
    // 2,000 tokens each: the first and the last differ, so neither prefix nor suffix helps, and no token occurs once.
    std::string body;
    for (int k = 0; k < 999; ++k) body += ",a";
    const std::string original = "x" + body + ",";
    const std::string corrected = "y" + body + ";";
    EXPECT_EQ(diffTokens(original, corrected), (Ops{{DiffKind::del, "x"},
                                                    {DiffKind::ins, "y"},
                                                    {DiffKind::same, body},
                                                    {DiffKind::del, ","},
                                                    {DiffKind::ins, ";"}}));
}

TEST(WordDiff, LongTextsCorrectedAtBothEndsGiveOneChangePerCorrection) {
    struct Case {
        const Script& script;
        std::size_t bytes;
        bool numbered;  // with words that occur once, or only with repeated ones
        std::string firstBefore, firstAfter, lastBefore, lastAfter;
    };
    for (const auto& [script, bytes, numbered, firstBefore, firstAfter, lastBefore, lastAfter] : {
             Case{latin, 4'096, true, "Teh", "The", "ende", "end"},
             Case{pair, 4'096, false, "c", "a", "d", "b"},
             Case{latin, 10'000, false, "Teh", "The", "ende", "end"},
             Case{latin, 100'000, false, "Teh", "The", "ende", "end"},
             Case{latin, 100'000, true, "Teh", "The", "ende", "end"},
             Case{cyrillic, 10'000, false, "Эта", "Это", "канец", "конец"},
             Case{cyrillic, 100'000, true, "Эта", "Это", "канец", "конец"},
             Case{cjk, 10'000, false, "我门", "我们", "结速", "结束"},
             Case{emoji, 10'000, false, "👍", "👍🏽", "🇺🇸", "🇺🇦"},
         }) {
        const std::string body = generated(script, bytes, 11, 0, numbered).original;
        const std::string original = firstBefore + script.space + body + script.space + lastBefore + script.end;
        const std::string corrected = firstAfter + script.space + body + script.space + lastAfter + script.end;
        SCOPED_TRACE(std::to_string(bytes) + " bytes: " + firstBefore + " … " + lastBefore);
        const Ops found = diffTokens(original, corrected);
        EXPECT_EQ(found, (Ops{{DiffKind::del, firstBefore},
                              {DiffKind::ins, firstAfter},
                              {DiffKind::same, script.space + body + script.space},
                              {DiffKind::del, lastBefore},
                              {DiffKind::ins, lastAfter},
                              {DiffKind::same, script.end}}));
        EXPECT_EQ(CorrectionList::changes(found).size(), 2u);
    }
}

TEST(WordDiff, LongTextsCorrectedThroughoutGiveOneChangePerCorrection) {
    struct Case {
        const Script& script;
        std::size_t bytes;
        bool numbered;
        int period;  // words from one misspelling to the next
    };
    for (const auto& [script, bytes, numbered, period] : {
             Case{latin, 100'000, true, 61},
             Case{latin, 10'000, false, 97},
             Case{cyrillic, 30'000, true, 43},
             Case{cjk, 20'000, false, 101},
             Case{emoji, 30'000, true, 37},
         }) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes, a misspelling every " + std::to_string(period) + " words");
        const Pair texts = generated(script, bytes, 12, period, numbered, true);
        const Ops found = diffTokens(texts.original, texts.corrected);
        expectInvariants(texts.original, texts.corrected, found);
        std::vector<std::pair<std::string, std::string>> changes;
        for (const auto& change : CorrectionList::changes(found)) changes.emplace_back(change.before, change.after);
        EXPECT_EQ(changes, texts.misspellings);
    }
}

TEST(WordDiff, LongTextsThatShareLittleGiveValidRuns) {
    // Nothing in common: one deletion and one insertion.
    const std::string latinText = generated(latin, 100'000, 13, 0).original;
    const std::string cjkText = generated(cjk, 100'000, 14, 0).original;
    EXPECT_EQ(diffTokens(latinText, cjkText), (Ops{{DiffKind::del, latinText}, {DiffKind::ins, cjkText}}));
    // Only white space and marks in common, or two words in another order: far more edits than the work allowed,
    // yet valid runs (and soon, which the benchmark measures).
    for (const auto& [original, corrected] : {
             std::pair{latinText, generated(cyrillic, 100'000, 15, 0).original},
             std::pair{generated(pair, 100'000, 16, 0).original, generated(pair, 100'000, 17, 0).original},
         }) {
        expectInvariants(original, corrected, diffTokens(original, corrected));
    }
}

TEST(WordDiff, LargeInputsKeepTheirCommonSuffix) {
    std::string body;
    for (int k = 0; k < 1500; ++k) body += " w";
    const Ops found = diffTokens("x" + body, "y" + body);
    EXPECT_EQ(found, (Ops{{DiffKind::del, "x"}, {DiffKind::ins, "y"}, {DiffKind::same, body}}));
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
    EXPECT_EQ(diffTokens("a", "b"), (Ops{{DiffKind::del, "a"}, {DiffKind::ins, "b"}}));
    // Forgotten for the newer pair: computed again.
    EXPECT_GT(allocationsOf([&] { again = diffTokens(original, corrected); }), copying);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first, (Ops{{DiffKind::same, "один "}, {DiffKind::del, "два"}, {DiffKind::ins, "три"}}));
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

TEST(WordDiff, InvariantsHoldOverLongRandomPairs) {
    // Beyond one table: a few pieces, so that few tokens occur once, and edits of every kind at random places.
    const std::vector<std::string> pieces{"a", "b", "слово", " ", "  ", "\n", ",", "日本", "😀", "e\u0301", "é", "x1"};
    std::mt19937 random(31);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> original(1'500 + random() % 3'000);
        for (auto& piece : original) piece = pieces[random() % pieces.size()];
        std::vector<std::string> corrected = original;
        for (std::size_t edit = 0, edits = random() % 400; edit < edits; ++edit) {
            const std::size_t at = random() % corrected.size();
            const std::string piece = pieces[random() % pieces.size()];
            if (const auto kind = random() % 3; kind == 0)
                corrected[at] = piece;
            else if (kind == 1)
                corrected.erase(corrected.begin() + static_cast<std::ptrdiff_t>(at));
            else
                corrected.insert(corrected.begin() + static_cast<std::ptrdiff_t>(at), piece);
        }
        std::string before, after;
        for (const auto& piece : original) before += piece;
        for (const auto& piece : corrected) after += piece;
        SCOPED_TRACE("round " + std::to_string(round));
        expectInvariants(before, after, diffTokens(before, after));
    }
}

}  // namespace
}  // namespace tolvex
