#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "Interpreter/InterpreterSpeechChunker.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex {

void PrintTo(const SpeechChunk& chunk, std::ostream* out) {
    *out << "[" << chunk.text << (chunk.isClauseContinuation ? "|continues" : "")
         << (chunk.endsMidSentence ? "|mid" : "") << "]";
}

namespace {

using test::repeated;

namespace Chunker = InterpreterSpeechChunker;
using Chunks = std::vector<SpeechChunk>;

// A boundary as the text before its cut and the text from where the next piece starts.
struct ChunkerCut {
    std::string head;
    std::string next;
    bool isClauseMark;
    bool isDash;

    bool operator==(const ChunkerCut&) const = default;
};

std::vector<ChunkerCut> chunkerCuts(std::string_view text, std::size_t from = 0) {
    std::vector<ChunkerCut> cuts;
    for (const Chunker::Boundary& boundary : Chunker::findBoundaries(text, from)) {
        cuts.push_back({text::utf16Substring(text, 0, boundary.cutEnd), text::utf16Suffix(text, boundary.nextStart),
                        boundary.isClauseMark, boundary.isDash});
    }
    return cuts;
}

struct ChunkerBoundaryCase {
    std::string text;
    std::vector<ChunkerCut> expected;
};

TEST(InterpreterSpeechChunker, BoundariesAreClauseMarksDashesAndSentenceEnds) {
    using Cuts = std::vector<ChunkerCut>;
    const std::string fruit = "apples, pears etc. and plums. Then plan B. It worked.";
    for (const auto& [text, expected] : {
             ChunkerBoundaryCase{fruit, Cuts{{"apples,", "pears etc. and plums. Then plan B. It worked.", true, false},
                                             {"apples, pears etc. and plums.", "Then plan B. It worked.", false, false},
                                             {fruit, "", false, false}}},
             ChunkerBoundaryCase{"It costs 3.5 dollars", Cuts{}},
             ChunkerBoundaryCase{"a well-known fact", Cuts{}},
             ChunkerBoundaryCase{"Mr. Smith and Dr. Jones met", Cuts{}},
             ChunkerBoundaryCase{"Это сказал А. Пушкин в 1830 г. и р. тоже", Cuts{}},
             ChunkerBoundaryCase{"it was late — we left", Cuts{{"it was late —", "we left", true, true}}},
             // Only spaces and tabs are trimmed off the marks: a dash after a line break is no dash boundary.
             ChunkerBoundaryCase{"it was late\t– we left", Cuts{{"it was late\t–", "we left", true, true}}},
             ChunkerBoundaryCase{"it was late\n— we left", Cuts{{"it was late\n—", "we left", false, false}}},
             ChunkerBoundaryCase{"yes -- no", Cuts{{"yes --", "no", true, true}}},
             ChunkerBoundaryCase{"He said \"yes,\" then left.\nOk",
                                 Cuts{{"He said \"yes,\"", "then left.\nOk", true, false},
                                      {"He said \"yes,\" then left.", "Ok", false, false}}},
             ChunkerBoundaryCase{"Wait… (really?) fine", Cuts{{"Wait…", "(really?) fine", false, false},
                                                              {"Wait… (really?)", "fine", false, false}}},
             ChunkerBoundaryCase{"نعم، لا؛ ربما",
                                 Cuts{{"نعم،", "لا؛ ربما", true, false}, {"نعم، لا؛", "ربما", true, false}}},
             ChunkerBoundaryCase{"はい、「そう」：ね。「次！」終",
                                 Cuts{{"はい、", "「そう」：ね。「次！」終", true, false},
                                      {"はい、「そう」：", "ね。「次！」終", true, false},
                                      {"はい、「そう」：ね。", "「次！」終", false, false},
                                      {"はい、「そう」：ね。「次！」", "終", false, false}}},
             // A mark that a combining accent joins is no longer a clause mark, and the cut keeps the accent.
             ChunkerBoundaryCase{"好，\u0301好", Cuts{{"好，\u0301", "好", false, false}}},
             ChunkerBoundaryCase{"你好，世界；再见？", Cuts{{"你好，", "世界；再见？", true, false},
                                                            {"你好，世界；", "再见？", true, false},
                                                            {"你好，世界；再见？", "", false, false}}},
         }) {
        EXPECT_EQ(chunkerCuts(text), expected) << text;
    }
}

TEST(InterpreterSpeechChunker, BoundariesStartAfterTheGivenIndex) {
    // From inside "two", the comma after "one" lies before the start and the one after "two" is found.
    EXPECT_EQ(chunkerCuts("one, two, three", 6), (std::vector<ChunkerCut>{{"one, two,", "three", true, false}}));
}

struct ChunkerPiecesCase {
    std::string text;
    Chunks expected;
};

TEST(InterpreterSpeechChunker, VoicePiecesCutAtTheFirstQualifyingBoundary) {
    const std::string unformatted = "We met at noon by the river and talked about the next trip —";
    ASSERT_EQ(text::graphemeCount(unformatted), 60u);
    const std::string station =
        "First of all, when we arrived at the station, the train had already left, and nobody knew when the next one "
        "would come.";
    ASSERT_EQ(text::graphemeCount(station), 119u);
    for (const auto& [text, expected] : {
             ChunkerPiecesCase{"", Chunks{}},
             ChunkerPiecesCase{" \n\t", Chunks{}},
             ChunkerPiecesCase{"  " + unformatted + "\n", Chunks{{unformatted, false, false}}},
             ChunkerPiecesCase{
                 station,
                 Chunks{{"First of all, when we arrived at the station,", false, true},
                        {"the train had already left, and nobody knew when the next one would come.", true, false}}},
             // A spaced dash is spoken as a comma.
             ChunkerPiecesCase{"When we finally reached the old station — the last train had already gone home",
                               Chunks{{"When we finally reached the old station,", false, true},
                                      {"the last train had already gone home", true, false}}},
             // The first qualifying boundary wins, however short its head.
             ChunkerPiecesCase{"We reached the station at last. The train had left long before we came.",
                               Chunks{{"We reached the station at last.", false, false},
                                      {"The train had left long before we came.", true, false}}},
         }) {
        EXPECT_EQ(Chunker::voicePieces(text), expected) << text;
    }
}

struct ChunkerTailCase {
    std::string full;
    std::string spoken;
    std::string tail;
};

TEST(InterpreterSpeechChunker, UnspokenTailFollowsWhatWasSaid) {
    const std::string walk = "We walked to the station, and the train had already left.";
    const std::string meeting = "We will meet at the station tomorrow morning and then go home";
    for (const auto& [full, spoken, tail] : {
             ChunkerTailCase{walk, "", walk},
             ChunkerTailCase{"  ", "anything", ""},
             ChunkerTailCase{walk, walk, ""},
             ChunkerTailCase{walk, " We walked to the station ", "and the train had already left."},
             ChunkerTailCase{walk, "We walked to the station,", "and the train had already left."},
             // Ends inside a word: no leading words, no anchor, no boundary; 2 of 3 words overlap, so three words
             // are taken as said.
             ChunkerTailCase{"The quick brown fox jumps", "The quick bro", "fox jumps"},
             // Revised since: the first words match though the case and the marks differ.
             ChunkerTailCase{walk, "we WALKED to the", "station, and the train had already left."},
             // The last words of the spoken text anchor where it ends.
             ChunkerTailCase{walk, "So we walked to the station", "and the train had already left."},
             // Shares 7 of 8 words: taken as said.
             ChunkerTailCase{meeting, "We will meet at the station tomorrow evening", ""},
             // Shares half: as many words as were spoken are taken as said.
             ChunkerTailCase{meeting, "They will meet near a station tomorrow evening", "and then go home"},
             // Of two places of the anchor, the one nearer the spoken length.
             ChunkerTailCase{"so the cat sat and so the cat ran away quickly", "and so the cat",
                             "sat and so the cat ran away quickly"},
             // A boundary more than three words away from the spoken length does not count.
             ChunkerTailCase{"We went to the market early, and then we bought some apples", "market trip",
                             "to the market early, and then we bought some apples"},
             // A boundary after about as many words as were spoken.
             ChunkerTailCase{"Our friends arrived late, so dinner started at nine.", "My friends came late",
                             "so dinner started at nine."},
             // The mark of a number and a hyphen inside a word begin new content.
             ChunkerTailCase{"The price rose to 3.5 percent today", "The price rose to 3", ".5 percent today"},
             ChunkerTailCase{"a well-known fact", "a well", "-known fact"},
             ChunkerTailCase{"Hello — there", "Hello", "there"},
             // "cafe" is no prefix of "café": by the words, it is all said.
             ChunkerTailCase{"cafe\u0301 au lait", "cafe", ""},
             // Two letters that an emoji joiner makes one character are one word: nothing in common, so two words
             // are taken as said.
             ChunkerTailCase{"\u2139\u200D\u2139 alpha beta gamma delta", "zz yy", "beta gamma delta"},
         }) {
        EXPECT_EQ(Chunker::unspokenTail(full, spoken), tail) << full << " / " << spoken;
    }
}

struct ChunkerFinishedCase {
    std::string full;
    std::string spoken;
    Chunks expected;
};

TEST(InterpreterSpeechChunker, ChunksForFinishedSpeakTheRest) {
    const std::string walk = "We walked to the station, and the train had already left.";
    const std::string longer =
        "When we finally reached the old station in the rain, the last train had already left for the city, and "
        "nobody on the platform knew when the next one would come.";
    for (const auto& [full, spoken, expected] : {
             ChunkerFinishedCase{walk, walk, Chunks{}},
             ChunkerFinishedCase{walk, "", Chunks{{walk, false, false}}},
             ChunkerFinishedCase{walk, "We walked to the station",
                                 Chunks{{"and the train had already left.", true, false}}},
             ChunkerFinishedCase{"The quick brown fox jumps", "The quick bro", Chunks{{"fox jumps", true, false}}},
             // Longer than 100 characters: cut where the head comes nearest 90 characters.
             ChunkerFinishedCase{
                 longer, "",
                 Chunks{{"When we finally reached the old station in the rain, the last train had "
                         "already left for the city,",
                         false, true},
                        {"and nobody on the platform knew when the next one would come.", true, false}}},
             ChunkerFinishedCase{
                 longer, "When we finally reached",
                 Chunks{{"the old station in the rain, the last train had already left for the city,", true, true},
                        {"and nobody on the platform knew when the next one would come.", true, false}}},
         }) {
        EXPECT_EQ(Chunker::chunksForFinished(full, spoken), expected) << full << " / " << spoken;
    }
}

struct ChunkerOpenCase {
    std::string full;
    std::string spoken;
    OpenClauseEmission expected;
};

TEST(InterpreterSpeechChunker, ChunksForOpenEmitOnlyCompleteClauses) {
    const std::string open =
        "When we finally reached the old station in the rain, the last train had already left "
        "for the city, and we";
    const std::string firstClause = "When we finally reached the old station in the rain,";
    const std::string bothClauses = firstClause + " the last train had already left for the city,";
    for (const auto& [full, spoken, expected] : {
             ChunkerOpenCase{"", " said ", OpenClauseEmission{{}, " said "}},
             ChunkerOpenCase{open, "",
                             OpenClauseEmission{Chunks{{firstClause, false, true},
                                                       {"the last train had already left for the city,", true, true}},
                                                bothClauses}},
             ChunkerOpenCase{open, firstClause,
                             OpenClauseEmission{Chunks{{"the last train had already left for the city,", true, true}},
                                                bothClauses}},
             // A clause too short to speak alone is not emitted even when the next one would pass the target.
             ChunkerOpenCase{"Well, when we finally reached the old station in the pouring rain late at night after "
                             "the long walk, the",
                             "",
                             OpenClauseEmission{Chunks{{"Well, when we finally reached the old station in the pouring "
                                                        "rain late at night after the long walk,",
                                                        false, true}},
                                                "Well, when we finally reached the old station in the pouring rain "
                                                "late at night after the long walk,"}},
             // Nothing new to emit: the spoken text comes back as it was given.
             ChunkerOpenCase{open, " " + bothClauses + " ", OpenClauseEmission{{}, " " + bothClauses + " "}},
             ChunkerOpenCase{"We went home", "  We went ", OpenClauseEmission{{}, "  We went "}},
             ChunkerOpenCase{open, open, OpenClauseEmission{{}, open}},
             // A short clause waits to grow while the next boundary keeps it within 90 characters.
             ChunkerOpenCase{"We reached the old station at last, the train was gone, and then we walked home. And", "",
                             OpenClauseEmission{Chunks{{"We reached the old station at last, the train was gone, and "
                                                        "then we walked home.",
                                                        false, false}},
                                                "We reached the old station at last, the train was gone, and then we "
                                                "walked home."}},
         }) {
        EXPECT_EQ(Chunker::chunksForOpen(full, spoken), expected) << full << " / " << spoken;
    }
}

TEST(InterpreterSpeechChunker, CjkTextIsCutNearFortyCharacters) {
    const std::string x15 = repeated("我", 15);
    const std::string y19 = repeated("们", 19);
    const std::string z10 = repeated("好", 10);
    const std::string x47 = repeated("我", 47);
    const std::string z12 = repeated("好", 12);
    for (const auto& [text, expected] : {
             ChunkerPiecesCase{repeated("我", 44) + "。", Chunks{{repeated("我", 44) + "。", false, false}}},
             ChunkerPiecesCase{repeated("我", 46), Chunks{{repeated("我", 46), false, false}}},
             // Heads of 16 and 36 characters qualify; 36 is nearer 40. voicePieces takes the earliest instead.
             ChunkerPiecesCase{x15 + "，" + y19 + "，" + z10,
                               Chunks{{x15 + "，" + y19 + "，", false, true}, {z10, true, false}}},
             // No head within 45 characters: the first candidate.
             ChunkerPiecesCase{x47 + "，" + repeated("们", 5) + "，" + z12,
                               Chunks{{x47 + "，", false, true}, {repeated("们", 5) + "，" + z12, true, false}}},
             // A rest under 10 non-space characters is no candidate.
             ChunkerPiecesCase{x47 + "，" + repeated("好", 9), Chunks{{x47 + "，" + repeated("好", 9), false, false}}},
         }) {
        ASSERT_GE(text::graphemeCount(text), 45u);
        EXPECT_EQ(Chunker::chunksForFinished(text, ""), expected) << text;
    }
    EXPECT_EQ(Chunker::voicePieces(x15 + "，" + y19 + "，" + z10),
              (Chunks{{x15 + "，", false, true}, {y19 + "，" + z10, true, false}}));
}

TEST(InterpreterSpeechChunker, JapaneseAndChineseTextsFollowTheirWords) {
    const std::string japanese = "今日はとても良い天気ですね、公園に散歩に行きましょう。夕方には家に帰りましょう。";
    EXPECT_EQ(Chunker::unspokenTail(japanese, "今日はとても良い天気ですね、"),
              "公園に散歩に行きましょう。夕方には家に帰りましょう。");
    // Ends inside a word: the clause mark after about as many words, sharing most of them, ends what was said.
    EXPECT_EQ(Chunker::unspokenTail(japanese, "今日はとても良い天"),
              "公園に散歩に行きましょう。夕方には家に帰りましょう。");
    EXPECT_EQ(Chunker::voicePieces(japanese),
              (Chunks{{"今日はとても良い天気ですね、", false, true},
                      {"公園に散歩に行きましょう。夕方には家に帰りましょう。", true, false}}));
    // Nothing in common: as many words as were spoken, by the word breaker, are taken as said.
    EXPECT_EQ(Chunker::unspokenTail("我们今天去北京然后回家", "他们明天"), "去北京然后回家");
    const std::string chinese = "我们今天去公园散步，然后一起回家吃晚饭，大家都很高兴。";
    EXPECT_EQ(Chunker::unspokenTail(chinese, "我们今天去公园散步"), "然后一起回家吃晚饭，大家都很高兴。");
    EXPECT_EQ(Chunker::chunksForOpen("我们今天去公园散步，然后一起回家吃晚饭，大家都很", ""),
              (OpenClauseEmission{Chunks{{"我们今天去公园散步，然后一起回家吃晚饭，", false, true}},
                                  "我们今天去公园散步，然后一起回家吃晚饭，"}));
}

// A small generator of sentences from words of many scripts, characters built of several scalars, every boundary
// mark and the abbreviations.
class ChunkerSentenceGenerator {
public:
    explicit ChunkerSentenceGenerator(unsigned seed) : random_(seed) {}

    std::string sentence() {
        std::string text;
        const std::size_t words = pick(40) + 1;
        for (std::size_t i = 0; i < words; ++i) {
            text += from(wordPool);
            if (pick(3) == 0) text += from(markPool);
            text += from(gapPool);
        }
        return text;
    }

    std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

private:
    template <std::size_t N>
    std::string_view from(const std::array<std::string_view, N>& pool) {
        return pool[pick(N)];
    }

    // clang-format off
    static constexpr std::array<std::string_view, 25> wordPool = {
        "apple", "Train", "don't", "well-known", "3.5", "10:30",  // Latin, digits, apostrophe, hyphen, numbers
        "Mr.", "etc.", "B.", "Dr", "г.", "р.",                    // abbreviations and initials
        "привет", "Москва", "ًمرحبا",                             // Cyrillic, Arabic opening with a combining mark
        "日本語", "です", "我们", "好",                           // CJK
        "😀", "👩‍👩‍👧", "🇩🇪", "cafe\u0301", "x\u0308\u0301", "\u0301on"};  // several scalars to a character
    // clang-format on
    static constexpr std::array<std::string_view, 24> markPool = {",",  ";",  ":",  ".",  "!",  "?",  "…",  "»",
                                                                  "”",  "’",  ")",  "]",  "、", "，", "；", "：",
                                                                  "。", "！", "？", "」", "』", "）", "،",  "؛"};
    static constexpr std::array<std::string_view, 9> gapPool = {" ", " ", " ", "", " — ", " - ", " –", "\n", "\t"};

    std::mt19937 random_;
};

// The letters and digits of a text, in order.
std::u32string chunkerLetters(std::string_view text) {
    std::u32string letters;
    text::forEachCodePoint(text, [&](text::CodePoint point) {
        if (text::isLetter(point.value) || text::isNumber(point.value)) letters += point.value;
    });
    return letters;
}

std::u32string chunkerLetters(const Chunks& chunks) {
    std::u32string letters;
    for (const SpeechChunk& chunk : chunks) letters += chunkerLetters(chunk.text);
    return letters;
}

::testing::AssertionResult noEmptyChunk(const Chunks& chunks) {
    for (const SpeechChunk& chunk : chunks) {
        if (chunk.text.empty()) return ::testing::AssertionFailure() << "an empty chunk";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::size_t> chunkerCharacterPositions(std::string_view text) {
    std::vector<std::size_t> positions;
    for (std::size_t byte : text::graphemeBoundaries(text))
        positions.push_back(text::byteOffsetToUtf16Offset(text, byte));
    return positions;
}

TEST(InterpreterSpeechChunker, RandomSentencesKeepTheirLettersInWholeChunks) {
    ChunkerSentenceGenerator generator(20261218);
    for (int round = 0; round < 3000; ++round) {
        const std::string sentence = generator.sentence();
        const std::u32string letters = chunkerLetters(sentence);
        SCOPED_TRACE(sentence);

        const Chunks pieces = Chunker::voicePieces(sentence);
        EXPECT_TRUE(noEmptyChunk(pieces));
        EXPECT_EQ(chunkerLetters(pieces), letters);

        // Spoken: a prefix of the sentence cut anywhere, or another sentence.
        const std::size_t length = text::utf16Length(sentence);
        const std::string spoken = generator.pick(4) == 0
                                       ? generator.sentence()
                                       : text::utf16Substring(sentence, 0, generator.pick(length + 1));
        const std::u32string tailLetters = chunkerLetters(Chunker::unspokenTail(sentence, spoken));
        const Chunks finished = Chunker::chunksForFinished(sentence, spoken);
        EXPECT_TRUE(noEmptyChunk(finished));
        EXPECT_EQ(chunkerLetters(finished), tailLetters) << "spoken: " << spoken;

        for (const std::string& alreadySpoken : {std::string(), spoken}) {
            const OpenClauseEmission emission = Chunker::chunksForOpen(sentence, alreadySpoken);
            EXPECT_TRUE(noEmptyChunk(emission.chunks));
            const std::u32string whole = alreadySpoken.empty() ? letters : tailLetters;
            EXPECT_TRUE(whole.starts_with(chunkerLetters(emission.chunks))) << "spoken: " << alreadySpoken;
            if (emission.chunks.empty()) continue;
            // Once the chunks are spoken, the sentence is said up to their end.
            const std::u32string said = chunkerLetters(emission.spokenPrefix);
            EXPECT_TRUE(letters.starts_with(said)) << "spoken: " << alreadySpoken;
            EXPECT_TRUE(said.ends_with(chunkerLetters(emission.chunks))) << "spoken: " << alreadySpoken;
        }

        const std::vector<std::size_t> positions = chunkerCharacterPositions(sentence);
        for (const Chunker::Boundary& boundary : Chunker::findBoundaries(sentence, 0)) {
            EXPECT_TRUE(std::ranges::binary_search(positions, boundary.cutEnd)) << boundary.cutEnd;
            EXPECT_TRUE(std::ranges::binary_search(positions, boundary.nextStart)) << boundary.nextStart;
        }
        const std::size_t index = generator.pick(length + 3);
        const std::size_t start = Chunker::characterStart(index, sentence);
        const std::size_t end = Chunker::characterEnd(index, sentence);
        EXPECT_TRUE(std::ranges::binary_search(positions, start)) << index;
        EXPECT_TRUE(std::ranges::binary_search(positions, end)) << index;
        EXPECT_LE(start, std::min(index, length));
        EXPECT_GE(end, std::min(index, length));
        // Nothing lies between the two: they are the ends of the character that holds the index.
        const auto ordinal = [&](std::size_t position) {
            return std::ranges::lower_bound(positions, position) - positions.begin();
        };
        EXPECT_LE(ordinal(end) - ordinal(start), 1) << index;
    }
}

// What a model that repeats itself gives: the pieces in turn until the text holds at least `characters`.
std::string chunkerLoopingText(const std::vector<std::string>& pieces, std::size_t characters) {
    std::string text;
    for (std::size_t i = 0, count = 0; count < characters; ++i) {
        const std::string& piece = pieces[i % pieces.size()];
        text += piece;
        count += text::graphemeCount(piece);
    }
    return text;
}

struct ChunkerLongCase {
    std::string name;
    std::string text;
    std::size_t limit;  // characters of a chunk at most
};

TEST(InterpreterSpeechChunker, LongTextsComeOutAsChunksWithinTheLimit) {
    const std::string megabyte =
        chunkerLoopingText({"When we finally reached the old station in the rain, the last train had already left, ",
                            "and nobody on the platform knew when the next one would come. ",
                            "We waited — cold and tired — until the morning; then we walked home. "},
                           1'000'000);
    const std::string runOn =
        chunkerLoopingText({"and then we walked a little further along the old river, ",
                            "past the mill and the bridge — ", "until the road turned to the hills; "},
                           60'000);
    ASSERT_EQ(runOn.find_first_of(".!?"), std::string::npos);
    const std::string cjk = chunkerLoopingText({"我们今天去公园散步，然后一起回家吃晚饭，", "大家都很高兴；"}, 60'000);
    for (const auto& [name, text, limit] : {
             ChunkerLongCase{"a megabyte", megabyte, 100},
             ChunkerLongCase{"no sentence end", runOn, 100},
             ChunkerLongCase{"CJK", cjk, 45},
         }) {
        const Chunks chunks = Chunker::voicePieces(text);
        ASSERT_GT(chunks.size(), text::graphemeCount(text) / limit) << name;
        EXPECT_TRUE(noEmptyChunk(chunks)) << name;
        EXPECT_EQ(chunkerLetters(chunks), chunkerLetters(text)) << name;
        const auto tooLong = std::ranges::find_if(
            chunks, [&](const SpeechChunk& chunk) { return text::graphemeCount(chunk.text) > limit; });
        EXPECT_EQ(tooLong, chunks.end()) << name << ": " << (tooLong == chunks.end() ? "" : tooLong->text);
        const auto continuations = std::ranges::count_if(chunks, &SpeechChunk::isClauseContinuation);
        EXPECT_FALSE(chunks.front().isClauseContinuation) << name;
        EXPECT_EQ(static_cast<std::size_t>(continuations), chunks.size() - 1) << name;
    }
    // A caller that no longer wants the chunks ends the cutting.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_LT(Chunker::voicePieces(megabyte, stop.get_token()).size(), 2u);
}

}  // namespace

}  // namespace tolvex
