/*
 * Checks how queued sentences turn into playbacks: the pauses between them, the silence at the
 * seams of a sentence cut in pieces, lost playbacks, stops, and the guard of the microphone. A
 * test enqueues text, lets the scripted voices answer, and reads what reached the helper from
 * `plays` and `playedAt`. Time is the fixture's clock, which the tests move on themselves, so
 * moments can be compared exactly. A playback's end is reported by the test through `helperEnds`.
 * Tests that loop over a table call `build` for each row, since their checks count from the first
 * playback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tolvex/InterpreterService/SpeechFixture.hpp"

namespace tolvex::test {
namespace {

// Cut into three voice pieces of 61, 40 and 68 cleaned characters, 169 in all.
const std::string playbackThreePieces =
    "First of all, when we arrived at the old station on the hill, the train had already left the platform, and "
    "nobody on the square could tell us when the next one would come.";

class SpeechPlayback : public SpeechFixture {
protected:
    // Measures the sound that was handed to the helper, not what the voice gave, so trimmed
    // silence shows in the result. Throws when there was no such playback.
    double playedMs(std::size_t index) const { return SpeechWav::durationMs(helper->plays.at(index)); }
};

struct SpeechGapCase {
    std::optional<double> gapMs;  // "interpreterTtsGapMs"
    int endedAgoMs;               // when the next sentence arrives after the end of the last
    int playsAfterMs;             // when it plays after that end
};

TEST_F(SpeechPlayback, APauseKeepsSentencesApartCountedFromTheLastEnd) {
    for (const auto& [gapMs, endedAgoMs, playsAfterMs] : {
             // No stored gap means 250 ms, 5000 is cut to 2000, and a negative gap counts as none.
             // In the second row the sentence plays at 245 ms: the last 5 ms of the pause are not
             // waited for.
             SpeechGapCase{250, 100, 250},
             SpeechGapCase{250, 245, 245},
             SpeechGapCase{std::nullopt, 100, 250},
             SpeechGapCase{5000, 100, 2000},
             SpeechGapCase{-5, 100, 100},
         }) {
        build();
        settings({{"interpreterTtsGapMs", gapMs ? nlohmann::json(*gapMs) : nlohmann::json()}});
        const auto enqueuedAt = clock.now();
        speech->enqueue(1, "One.", "en");
        settle();
        ASSERT_EQ(helper->plays.size(), 1u);
        EXPECT_EQ(helper->playedAt[0], enqueuedAt) << "the first sentence has no pause before it";
        const auto endedAt = clock.now();
        helperEnds();
        EXPECT_FALSE(speech->working()) << "nothing left: the loop has ended";
        // The sentence is enqueued 30 ms before the row's time. For the row with -5 that is 70 ms
        // after the end, and it plays at 100 ms although no pause holds it back.
        clock.advance(std::chrono::milliseconds(endedAgoMs - 30));
        speech->enqueue(2, "Two.", "en");
        // Has to reach past the longest pause in the table, 2000 ms.
        pass(2500ms, 1ms);
        ASSERT_EQ(helper->plays.size(), 2u);
        EXPECT_EQ(helper->playedAt[1] - endedAt, std::chrono::milliseconds(playsAfterMs)) << gapMs.value_or(-1);
    }
}

TEST_F(SpeechPlayback, ASentenceInPiecesPlaysCloseAtItsSeamsAndStartsOnce) {
    speech->saysPieces = true;
    // Each piece: one second of speech between 200 ms of silence.
    voices.script({SpeechTestAnswer{}, SpeechTestAnswer{}, SpeechTestAnswer{}});
    // Each answer is 200 + 1000 + 200 = 1400 ms long, so whatever a playback lacks of that was
    // trimmed from its silence.
    speech->synthesizeForTesting = [](const std::string&, const std::string&, double, std::stop_token) {
        return std::optional(speechTestTone(1000, 200));
    };
    speech->enqueue(4, playbackThreePieces, "en");
    settle();
    std::vector<Clock::Instant> endedAt;
    // Ends the first two pieces and leaves the third playing. `endedAt[piece - 1]` is thus the end
    // just before `playedAt[piece]`.
    for (int piece = 1; piece < 3; ++piece) {
        endedAt.push_back(clock.now());
        helperEnds();
        pass(40ms);
    }
    ASSERT_EQ(helper->plays.size(), 3u);
    // The sentence's outer edges keep more silence than its seams: 50 ms before the first piece
    // and 100 ms after the last, while a seam has 40 + 20 = 60 ms between two stretches of speech.
    EXPECT_NEAR(playedMs(0), 1000 + 50 + 40, 10) << "lead 0.05 s, tail 0.04 s";
    EXPECT_NEAR(playedMs(1), 1000 + 20 + 40, 10) << "lead 0.02 s, tail 0.04 s";
    EXPECT_NEAR(playedMs(2), 1000 + 20 + 100, 10) << "lead 0.02 s, tail 0.1 s";
    for (std::size_t piece = 1; piece < 3; ++piece)
        EXPECT_LE(helper->playedAt[piece] - endedAt[piece - 1], 30ms) << "no pause between pieces";
    // Listeners hear of the sentence once, at its first piece, though `played` gets an entry for
    // each of the three.
    EXPECT_EQ(started, std::vector<int>{4});
    EXPECT_EQ(played.size(), 3u);

    // A whole sentence plays as it came.
    helperEnds();
    speech->enqueue(5, "Whole.", "en");
    // Unlike a seam, a new sentence has a pause before it, so more time must go by here than the
    // 40 ms given to a piece.
    pass(300ms);
    ASSERT_EQ(helper->plays.size(), 4u);
    EXPECT_DOUBLE_EQ(playedMs(3), 1400);
}

TEST_F(SpeechPlayback, ALaterPieceDatesItsSentenceBackToTheFirst) {
    speech->saysPieces = true;
    // 2000 ms for each piece regardless of its length, so the pace of the second piece differs
    // from that of the first. The estimates below rest on the second alone.
    speech->synthesizeForTesting = [](const std::string&, const std::string&, double, std::stop_token) {
        return std::optional(speechTestTone(2000));
    };
    speech->enqueue(4, playbackThreePieces, "en");
    settle();
    pass(1s);
    helperEnds();
    pass(20ms);
    ASSERT_EQ(helper->plays.size(), 2u);
    const auto sentence = speech->speakingSentence();
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->id, 4);
    EXPECT_EQ(sentence->lang, "en");
    // The second piece: 40 of 169 characters in 2 s, 61 characters before it.
    EXPECT_DOUBLE_EQ(sentence->durationMs, 2000.0 * 169 / 40);
    // `startedAt` is a date while `playedAt` is an instant of the clock, so the time gone by since
    // the hand-over is taken off the present date.
    const auto handedOverAt = clock.date() - (clock.now() - helper->playedAt[1]);
    const double back = std::chrono::duration<double>(handedOverAt - sentence->startedAt).count();
    // 61 characters at 50 ms put the start 3.05 s before the hand-over of this piece. The first
    // piece really began only about a second before, so the start follows from the text's lengths
    // and not from the clock.
    EXPECT_NEAR(back, 61 * (2000.0 * 169 / 40) / 169 / 1000, 1e-6);
}

TEST_F(SpeechPlayback, APlaybackWhoseEndNeverComesIsTakenAsLostAfterItsMargin) {
    int speakingTold = 0, workingTold = 0;
    QObject::connect(speech.get(), &InterpreterSpeech::speakingChanged, [&] { ++speakingTold; });
    QObject::connect(speech.get(), &InterpreterSpeech::workingChanged, [&] { ++workingTold; });
    voices.script({SpeechTestAnswer{{3000}}});
    speech->enqueue(1, "One.", "en");
    settle();
    const auto handedAt = helper->playedAt.at(0);
    // The 3000 ms of sound and a margin of 2500 ms.
    EXPECT_EQ(speech->speakingUntil(), handedAt + 5500ms);
    speech->helperSpeaking(true);  // the helper's start event, while speaking already
    // No `helperEnds` follows. The checks stand on both sides of the 5500 ms limit, at 5490 and
    // 5530 ms.
    pass(5490ms);
    EXPECT_TRUE(speech->speaking());
    EXPECT_EQ(helper->speechStops, 0);
    pass(40ms);
    EXPECT_FALSE(speech->speaking());
    EXPECT_FALSE(speech->speakingSentence());
    // Giving a playback up also tells the helper to stop, once, and counts as an interruption, so
    // a helper that still plays does not talk into the next sentence.
    EXPECT_EQ(helper->speechStops, 1);
    EXPECT_EQ(interrupted, 1);
    EXPECT_FALSE(speech->working());
    // Observers hear of each change once: not of the start event that changed nothing, nor of the polls.
    EXPECT_EQ(speakingTold, 2);
    EXPECT_EQ(workingTold, 2);
}

TEST_F(SpeechPlayback, WhatASynthesisGivesAfterAStopIsNeitherPlayedNorKept) {
    // Stopped while the first sentence is synthesised, and while the second is synthesised during the first.
    for (const int stopDuring : {1, 2}) {
        build();
        // With 1 the first answer takes a second, so the stop at 500 ms finds nothing played. With
        // 2 the first comes at once and plays while the second, which takes a second in both
        // rounds, is still on its way.
        voices.script(
            {SpeechTestAnswer{{1000}, stopDuring == 1 ? 1s : Clock::Duration{}}, SpeechTestAnswer{{1000}, 1s}});
        speech->enqueue(1, "One.", "en");
        speech->enqueue(2, "Two.", "en");
        pass(500ms);
        speech->stop();
        // Longer than the synthesis, so that the late answer has come and had its chance to be
        // played.
        pass(2s);
        helperEnds();
        pass(500ms);
        // Only a sentence handed over before the stop counts: none in the first round, one in the
        // second.
        EXPECT_EQ(helper->plays.size(), static_cast<std::size_t>(stopDuring - 1)) << stopDuring;
        EXPECT_FALSE(speech->ready()) << stopDuring;
        EXPECT_FALSE(speech->working()) << stopDuring;
        EXPECT_EQ(speech->activeWorkers(), 0u) << stopDuring;
    }
}

struct SpeechMicCase {
    bool micSource;
    bool speakingWhenStopped;
    std::optional<double> mutedAfterHandOver;  // seconds from the hand-over; none: left in the past
    std::optional<double> mutedAfterStop;      // seconds from the stop
};

TEST_F(SpeechPlayback, AMicrophoneIsGuardedAroundEachHandOverAndStop) {
    // The hand-over mutes only when the microphone is the source. A stop in the middle of speech
    // mutes for 0.75 s whatever the source, and a stop in silence changes nothing.
    for (const auto& [mic, speakingWhenStopped, afterHandOver, afterStop] : {
             SpeechMicCase{true, true, 6, 0.75},
             SpeechMicCase{false, true, std::nullopt, 0.75},
             SpeechMicCase{false, false, std::nullopt, std::nullopt},
         }) {
        build();
        micSource = mic;
        speech->enqueue(1, "One.", "en");
        settle();
        const auto handedAt = helper->playedAt.at(0);
        if (afterHandOver)
            EXPECT_EQ(speech->muteMicUntil(), handedAt + std::chrono::seconds(6)) << mic;
        else
            EXPECT_LT(speech->muteMicUntil(), handedAt) << mic;
        EXPECT_EQ(willSpeak, mic ? 1 : 0);
        // The helper's end event takes the object out of speaking, so the stop below finds nothing
        // to cut off.
        if (!speakingWhenStopped) speech->helperSpeaking(false);
        const auto before = speech->muteMicUntil();
        pass(1s);
        speech->stop();
        // A stop replaces the hand-over's guard and may shorten it: in the first row the mute
        // would last until 6 s after the hand-over, and the stop at 1 s brings that down to 1.75
        // s.
        if (afterStop)
            EXPECT_EQ(speech->muteMicUntil(), clock.now() + 750ms) << mic;
        else
            EXPECT_EQ(speech->muteMicUntil(), before) << mic;
        EXPECT_FALSE(speech->speaking());
    }
}

TEST_F(SpeechPlayback, TheLoopEndsWithTheLastSentenceAndTheMicrophoneIsFreeSoonAfter) {
    micSource = true;
    speech->enqueue(1, "One.", "en");
    settle();
    ASSERT_EQ(helper->plays.size(), 1u);
    EXPECT_TRUE(speech->occupiesMic());
    pass(500ms);
    helperEnds();
    EXPECT_FALSE(speech->working());
    EXPECT_EQ(speech->activeWorkers(), 0u);
    EXPECT_EQ(main->drain(), 0u) << "the main queue idles";
    EXPECT_TRUE(speech->occupiesMic()) << "the room's echo";
    // The echo's time lies between 1160 and 1170 ms. The clock is moved without running the main
    // queue, so `occupiesMic` has to work this out when asked and cannot rely on a posted task.
    clock.advance(1160ms);
    EXPECT_TRUE(speech->occupiesMic());
    clock.advance(10ms);
    EXPECT_FALSE(speech->occupiesMic());

    // The first loop has ended, so this sentence must start a new one.
    speech->enqueue(2, "Two.", "en");
    pass(300ms);
    EXPECT_EQ(started, (std::vector<int>{1, 2}));
}

TEST_F(SpeechPlayback, TwoSentencesInARowRunOneLoop) {
    speech->enqueue(1, "One.", "en");
    speech->enqueue(2, "Two.", "en");
    settle();
    EXPECT_EQ(speech->activeWorkers(), 1u);
    EXPECT_EQ(voices.calls().size(), 2u) << "the second is synthesised while the first plays";
    EXPECT_EQ(helper->plays.size(), 1u);
    EXPECT_TRUE(speech->working());
}

TEST_F(SpeechPlayback, WithoutAHelperSentencesAreDroppedUnlessADemoRecords) {
    helperShown = false;
    speech->enqueue(1, "One.", "en");
    settle();
    EXPECT_FALSE(speech->working()) << "no helper: synthesised, then dropped";
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(voices.calls().size(), 1u);

    std::vector<std::pair<int, double>> demo;
    // The recorder reports no end, so the speech object has to take the end of each sentence from
    // its duration.
    speech->demoPlay = [&demo](const std::vector<float>&, int id, double durationMs) {
        demo.emplace_back(id, durationMs);
    };
    voices.script({SpeechTestAnswer{{800}}, SpeechTestAnswer{{600}}});
    const auto start = clock.now();
    speech->enqueue(2, "Two.", "en");
    speech->enqueue(3, "Three.", "en");
    settle();
    EXPECT_TRUE(speech->speaking());
    pass(790ms);
    EXPECT_TRUE(speech->speaking());
    pass(20ms);
    // 810 ms have gone by: the first ended at 800, and the second is due at 800 + 250 = 1050.
    EXPECT_EQ(demo.size(), 1u) << "the second waits for the end of the first and the pause";
    pass(1s);
    EXPECT_EQ(demo, (std::vector<std::pair<int, double>>{{2, 800}, {3, 600}}));
    EXPECT_FALSE(speech->speaking());
    EXPECT_FALSE(speech->working());
    EXPECT_EQ(started, (std::vector<int>{2, 3}));
    // 800 ms, the pause of 250 ms and 600 ms.
    EXPECT_GE(secondsSince(start), 1.65);
}

}  // namespace
}  // namespace tolvex::test
