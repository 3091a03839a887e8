/*
 * Checks what `enqueue` puts into the queue and at which rate the next sentence would be spoken.
 * Text is cleaned, cut into voice pieces if the voice calls for it, and added in the order of the
 * calls, with long texts cut while the main thread goes on. Many tests set `live` to false so that
 * the playing loop leaves the queue alone and its entries can be inspected. The later tests cover
 * the fixed rate from the settings and the adaptive one, which follows the characters still
 * waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Interpreter/InterpreterModels.hpp"
#include "Interpreter/InterpreterSpeechChunker.hpp"
#include "Text/Graphemes.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"
#include "support/MainQueuePing.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex::test {
namespace {

using VoicePiece = InterpreterSpeech::VoicePiece;

// Cut into three voice pieces: "First of all, … on the hill," (61 characters), "the train … the platform," (40) and
// "and nobody … would come." (68).
const std::string queueThreePieces =
    "First of all, when we arrived at the old station on the hill, the train had already left the platform, and "
    "nobody on the square could tell us when the next one would come.";

class SpeechQueue : public SpeechFixture {};

// A translation of a model that repeats itself: a megabyte of sentences.
const std::string queueMegabyte = repeated(
    "When we finally reached the old station in the rain, the last train had already left, and nobody on the "
    "platform knew when the next one would come. ",
    7'000);
// 60,000 characters of clauses and no sentence end.
const std::string queueRunOn =
    repeated("and then we walked a little further along the old river, past the mill and the bridge — ", 682);

TEST_F(SpeechQueue, LongTranslationsAreCutAndSpokenWhileTheMainThreadAnswers) {
    ASSERT_GE(queueMegabyte.size(), 1'000'000u);
    // Counted in graphemes, because the dash in the text takes three bytes and the size in bytes
    // would be too high.
    ASSERT_GE(text::graphemeCount(queueRunOn), 60'000u);
    speech->saysPieces = true;
    // The bound is on the processor time the main thread spends between two pings, which a loaded machine does not
    // stretch as it stretches the waits; the waits only have to stay short of a stall.
    MainQueuePing::Duration busy{}, waited{};
    {
        // Lives only in this block: its figures are read before it goes, and the checks below are
        // not measured.
        MainQueuePing ping(*main);
        speech->enqueue(1, queueMegabyte, "en");
        speech->enqueue(2, queueRunOn, "en");
        speech->enqueue(3, "We went home.", "en");
        // Both conditions are needed: all cutting has ended, and playback did not wait for the
        // megabyte to be spoken.
        runUntil([&] { return !speech->cutting() && !helper->plays.empty(); });
        main->drain();
        busy = ping.longestBusy();
        waited = ping.longestWait();
    }
    EXPECT_LT(busy, 50ms) << std::chrono::duration_cast<std::chrono::milliseconds>(busy).count() << " ms";
    EXPECT_LT(waited, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    // The sentences follow one another in the order they came, each in pieces of at most 100 characters.
    const auto& queue = speech->queue();
    // Pieces of one sentence share its id, and equal neighbours still count as sorted.
    EXPECT_TRUE(std::ranges::is_sorted(queue, {}, &InterpreterSpeech::Waiting::id));
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back().id, 3);
    // The loop is still busy with the first sentence, so the second is waiting whole. 60,000
    // characters at no more than 100 each need at least 600 entries.
    EXPECT_GE(std::ranges::count(queue, 2, &InterpreterSpeech::Waiting::id), 60'000 / 100);
    EXPECT_TRUE(std::ranges::all_of(queue, [](const InterpreterSpeech::Waiting& entry) {
        return entry.chars >= 1 && text::graphemeCount(entry.text) <= 100;
    }));
}

TEST_F(SpeechQueue, AStopDropsTheSentencesStillBeingCut) {
    live = false;
    speech->saysPieces = true;
    speech->enqueue(1, queueMegabyte, "en");
    speech->enqueue(2, "We went home.", "en");
    // The short sentence needs no long cutting, but queued at once it would be spoken before the
    // first.
    EXPECT_TRUE(speech->queue().empty()) << "a sentence after a long one waits for it";
    speech->stop();
    // Comes after the stop and must survive it, while the cutting begun before the stop may no
    // longer add anything.
    speech->enqueue(3, "We came back.", "en");
    runUntil([&] { return !speech->cutting(); });
    // Runs what the cutting posted to the main queue, so that pieces arriving late would show in
    // the check below.
    main->drain();
    ASSERT_EQ(speech->queue().size(), 1u);
    EXPECT_EQ(speech->queue().front().id, 3);
}

struct SpeechQueueDropCase {
    nlohmann::json enabled;  // "interpreterTtsEnabled"
    std::string text;
    std::string why;
};

TEST_F(SpeechQueue, NothingIsQueuedWithSpeechOffOrNothingToSay) {
    for (const auto& [enabled, text, why] : {
             SpeechQueueDropCase{false, "Hello there.", "speech off"},
             SpeechQueueDropCase{nullptr, "Hello there.", "speech setting not set"},
             SpeechQueueDropCase{"true", "Hello there.", "speech setting not a Boolean"},
             SpeechQueueDropCase{true, "** \"\" ''", "nothing left after cleaning"},
         }) {
        settings({{"interpreterTtsEnabled", enabled}});
        // Clears what the change of settings posted, so that the second `drain` counts only what
        // `enqueue` caused.
        main->drain();
        speech->enqueue(1, text, "en");
        EXPECT_TRUE(speech->queue().empty()) << why;
        EXPECT_EQ(main->drain(), 0u) << why << ": no loop may start";
    }
}

struct SpeechQueueCapCase {
    std::string text;
    std::size_t after;
    int firstId;  // of the oldest entry left
};

TEST_F(SpeechQueue, AFullQueueLosesItsOldestEntryOnlyOnce) {
    live = false;  // the loop does not take from the queue
    ASSERT_EQ(InterpreterSpeechChunker::voicePieces(queueThreePieces).size(), 3u);
    const std::string four = queueThreePieces + " We waited for an hour, then we walked back to the village.";
    ASSERT_EQ(InterpreterSpeechChunker::voicePieces(four).size(), 4u);
    // A new sentence pushes out one entry, however many pieces it brings: 30 + 1 - 1 = 30, and 30
    // + 4 - 1 = 33. The queue may therefore grow past 30.
    for (const auto& [text, after, firstId] : {
             SpeechQueueCapCase{"One more sentence.", 30, 2},
             SpeechQueueCapCase{four, 33, 2},
         }) {
        // Empties the queue left by the row before, so that each row starts from 30 entries with
        // the ids 1 to 30.
        speech->stop();
        for (int id = 1; id <= 30; ++id) speech->enqueue(id, "Sentence.", "en");
        ASSERT_EQ(speech->queue().size(), 30u);
        speech->enqueue(100, text, "en");
        EXPECT_EQ(speech->queue().size(), after);
        EXPECT_EQ(speech->queue().front().id, firstId);
        EXPECT_EQ(speech->queue().back().id, 100);
    }
}

struct SpeechPiecesCase {
    std::optional<std::string> variable;  // TOLVEX_VOICE_PIECES
    bool extraQuality;
    std::size_t entries;
};

TEST_F(SpeechQueue, PiecesFollowTheVoiceUnlessTheSwitchSays) {
    // Without the variable, extra quality keeps the sentence whole and the normal voice cuts it.
    // "1" always cuts and "0" never does. Another value such as "yes" does not force cutting: with
    // extra quality the sentence stays whole.
    for (const auto& [variable, extra, entries] : {
             SpeechPiecesCase{std::nullopt, false, 3},
             SpeechPiecesCase{std::nullopt, true, 1},
             SpeechPiecesCase{"1", true, 3},
             SpeechPiecesCase{"1", false, 3},
             SpeechPiecesCase{"0", false, 1},
             SpeechPiecesCase{"0", true, 1},
             SpeechPiecesCase{"yes", true, 1},
         }) {
        // Set before `build`, so that the new speech object already finds the switch in place.
        switches({{"TOLVEX_VOICE_PIECES", variable}});
        build();
        live = false;
        settings(InterpreterModels::patch(true, extra));
        speech->enqueue(7, queueThreePieces, "en");
        EXPECT_EQ(speech->queue().size(), entries) << variable.value_or("absent") << " extra " << extra;
    }
}

TEST_F(SpeechQueue, PiecesKnowTheirPlaceInTheSentence) {
    live = false;
    speech->saysPieces = true;
    speech->enqueue(7, queueThreePieces, "en");
    std::vector<VoicePiece> pieces;
    for (const auto& entry : speech->queue()) {
        EXPECT_EQ(entry.id, 7);
        EXPECT_EQ(entry.lang, "en");
        ASSERT_TRUE(entry.piece);
        pieces.push_back(*entry.piece);
    }
    // Each piece holds its index, the characters before it, its own characters and the sentence's
    // total. The pieces leave no gap: 0 + 61 = 61, 61 + 40 = 101 and 101 + 68 = 169.
    EXPECT_EQ(pieces, (std::vector<VoicePiece>{{0, 0, 61, 169}, {1, 61, 40, 169}, {2, 101, 68, 169}}));
}

struct SpeechFixedRateCase {
    std::optional<double> setting;
    double rate;
};

TEST_F(SpeechQueue, TheFixedRateIsTheSettingWithinTheAllowedRates) {
    const auto rates = state->models().ttsRates();
    // Zero, a negative number and no value all mean Auto, for which the fixed rate reads 1.0.
    // Positive values are brought within the model's lower and upper rates.
    for (const auto& [setting, rate] : {
             SpeechFixedRateCase{std::nullopt, 1.0},
             SpeechFixedRateCase{0, 1.0},
             SpeechFixedRateCase{-2, 1.0},
             SpeechFixedRateCase{1.3, 1.3},
             SpeechFixedRateCase{rates.upper + 1, rates.upper},
             SpeechFixedRateCase{rates.lower / 2, rates.lower},
         }) {
        state->settings().store().save({{"interpreterTtsRate", setting ? nlohmann::json(*setting) : nlohmann::json()}});
        EXPECT_DOUBLE_EQ(speech->fixedRate(), rate) << setting.value_or(-99);
        const bool fixed = setting && *setting > 0;
        EXPECT_EQ(speech->adaptiveTempo(), !fixed) << "no positive rate stored is Auto";
        if (fixed) {
            // 1000 characters are about 71 s of speech, enough backlog to raise an adaptive rate;
            // a fixed one must not move.
            EXPECT_DOUBLE_EQ(speech->rateForNext(1000), rate);
        }
    }
}

TEST_F(SpeechQueue, TheAdaptiveRateClimbsBySmallStepsWithTheBacklog) {
    live = false;
    std::vector<double> rates;
    // 70 characters at 14 per second: five seconds, still calm.
    rates.push_back(speech->rateForNext(70));
    testing::internal::CaptureStdout();
    // 10,000 characters at 14 per second are 714 s, yet each call climbs by 0.1 only and stops at
    // 1.8, which the eighth call reaches.
    for (int call = 0; call < 10; ++call) rates.push_back(speech->rateForNext(10'000));
    const std::string lines = testing::internal::GetCapturedStdout();
    // Compared exactly: a rate that gathered the rounding errors of repeated additions, such as
    // 1.1 + 0.1, would not be equal.
    EXPECT_EQ(rates, (std::vector<double>{1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.8, 1.8}));
    EXPECT_DOUBLE_EQ(speech->adaptiveRate(), 1.8);
    EXPECT_NE(lines.find("[interpreter] adaptive tempo 1.10x, 714 s waiting\n"), std::string::npos) << lines;
    // A rate that stays writes nothing.
    EXPECT_EQ(lines.find("1.80x", lines.find("1.80x") + 1), std::string::npos) << lines;

    // What waits counts too: the queue's cleaned characters.
    state->settings().save({{"interpreterTtsRate", 1.0}});
    // The fixed rate stored just before has reset the adaptive rate to 1.0, and 0 turns Auto on
    // again, so the climb starts anew.
    state->settings().save({{"interpreterTtsRate", 0}});
    // Cleaning removes the trailing marks, so each entry counts 100 characters and not 103.
    for (int id = 0; id < 3; ++id) speech->enqueue(id, std::string(100, 'a') + " **", "en");
    EXPECT_DOUBLE_EQ(speech->rateForNext(0), 1.1) << "300 characters: about 21 seconds";
}

TEST_F(SpeechQueue, SwitchingTheAdaptiveTempoOffResetsItsRateAtOnce) {
    int told = 0;
    QObject::connect(speech.get(), &InterpreterSpeech::adaptiveRateChanged, [&] { ++told; });
    for (int call = 0; call < 4; ++call) speech->rateForNext(10'000);
    ASSERT_DOUBLE_EQ(speech->adaptiveRate(), 1.4);
    ASSERT_EQ(told, 4);
    // The reset happens within `save`: the rate is checked with no turn of the main queue in
    // between.
    state->settings().save({{"interpreterTtsRate", 1.2}});
    EXPECT_DOUBLE_EQ(speech->adaptiveRate(), 1.0);
    EXPECT_EQ(told, 5);
    // The adaptive rate is already 1.0, so moving from one fixed rate to another changes nothing
    // that observers need to hear of.
    state->settings().save({{"interpreterTtsRate", 1.3}});
    EXPECT_EQ(told, 5) << "an equal value is stored silently";
}

}  // namespace
}  // namespace tolvex::test
