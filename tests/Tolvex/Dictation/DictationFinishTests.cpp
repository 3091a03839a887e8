/*
 * Drives the end of a dictation, from the stop to the inserted text, against a recogniser that
 * plays back scripted answers. A test records samples, places what had been recognised up to then,
 * stops, and compares the recogniser's calls, the inserted text, the phase or the message. The
 * order matters: pieces, a speculative tail or a running piece task are put in after `record` and
 * before `stop`, whose work depends on them. Some tests hold an answer or a task open to look on
 * or escape in the middle, and one advances the test clock to time the messages.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Tolvex/Dictation/FinishFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class FinalTranscription : public FinishFixture {
protected:
    // `count` samples: loud ones, with near silence over [quietFrom, quietTo).
    static std::vector<float> speech(std::size_t count, std::size_t quietFrom = 0, std::size_t quietTo = 0) {
        auto samples = loud(count);
        for (std::size_t i = quietFrom; i < quietTo; ++i) samples[i] = 0.0f;
        return samples;
    }
};

// What is recognised after the stop and what is inserted, from the recording's length, what the recording left
// recognised, and the recogniser's answers. The recogniser is a cloud one, so its failures come through as they are.
TEST_F(FinalTranscription, WhatIsRecognisedAndInserted) {
    struct Case {
        std::string name;
        std::size_t recorded;
        std::vector<Piece> pieces;
        // Samples before this one were cut into pieces while recording; what lies after it is the
        // uncut rest.
        std::int64_t cutAt;
        std::vector<Answer> answers;
        // The length in samples of each recognition asked for after the stop, in order.
        std::vector<std::size_t> recognitions;
        std::optional<std::string> inserted;
        Phase phase;
        std::optional<std::string> message;
    };
    const auto piece = [](std::int64_t lower, std::int64_t upper, std::optional<std::string> text = std::nullopt,
                          std::optional<std::string> language = std::nullopt) {
        return Piece{{lower, upper}, std::move(text), std::move(language)};
    };
    const std::string failed = state->ui().t()("voice.failed");
    // A recording, or the uncut rest of one, is recognised only from 4,800 samples on, 0.3 s at
    // 16,000 a second: 36,799 − 32,000 = 4,799 is left out, 36,800 − 32,000 = 4,800 is recognised.
    // A recording below the limit ends silently, but a longer one without any text shows the
    // general failure. Of several failures the first is shown, even when other pieces gave text.
    // For the language a blank piece is ignored, while a piece with text and no language leaves
    // the whole without one.
    const std::vector<Case> cases = {
        {"4,799 samples: nothing is recognised or shown",
         4'799,
         {},
         0,
         {{"hallo"}},
         {},
         std::nullopt,
         Phase::idle,
         std::nullopt},
        {"4,800 samples are recognised",
         4'800,
         {},
         0,
         {{"hallo welt"}},
         {4'800},
         "Hallo welt",
         Phase::idle,
         std::nullopt},
        {"all recognised while recording: no request after the stop",
         64'000,
         {piece(0, 32'000, "erster teil", "de"), piece(32'000, 64'000, "zweiter teil.", "de")},
         64'000,
         {},
         {},
         "Erster teil zweiter teil.",
         Phase::idle,
         std::nullopt},
        {"a piece without text is recognised now, one beyond the recording is left out",
         64'000,
         {piece(0, 32'000), piece(32'000, 64'000, "zwei", "de"), piece(64'000, 70'000, "jenseits", "de")},
         70'000,
         {{"eins"}},
         {32'000},
         "Eins zwei",
         Phase::idle,
         std::nullopt},
        {"a repeated last sentence of a piece recognised now is dropped",
         32'000,
         {piece(0, 32'000)},
         32'000,
         {{"Wir gehen nach Hause. Wir gehen nach Hause."}},
         {32'000},
         "Wir gehen nach Hause.",
         Phase::idle,
         std::nullopt},
        {"a tail of 4,799 samples after the cut is not recognised",
         36'799,
         {piece(0, 32'000, "eins", "de")},
         32'000,
         {{"zwei"}},
         {},
         "Eins",
         Phase::idle,
         std::nullopt},
        {"a tail of 4,800 samples after the cut is recognised",
         36'800,
         {piece(0, 32'000, "eins", "de")},
         32'000,
         {{"zwei"}},
         {4'800},
         "Eins zwei",
         Phase::idle,
         std::nullopt},
        {"the uncut rest after the pieces is recognised",
         48'000,
         {piece(0, 16'000, "eins", "de")},
         16'000,
         {{"zwei drei"}},
         {32'000},
         "Eins zwei drei",
         Phase::idle,
         std::nullopt},
        {"one of three fails: the others are inserted and the first failure shown",
         48'000,
         {piece(0, 16'000), piece(16'000, 32'000), piece(32'000, 48'000)},
         48'000,
         {Answer::failure("erster Fehler"), {"zwei"}, Answer::failure("zweiter Fehler")},
         {16'000, 16'000, 16'000},
         "Zwei",
         Phase::error,
         "erster Fehler"},
        {"all fail: the first failure, nothing inserted",
         32'000,
         {piece(0, 16'000), piece(16'000, 32'000)},
         32'000,
         {Answer::failure("erster Fehler"), Answer::failure("zweiter Fehler")},
         {16'000, 16'000},
         std::nullopt,
         Phase::error,
         "erster Fehler"},
        {"nothing recognised and no failure", 16'000, {}, 0, {{"  "}}, {16'000}, std::nullopt, Phase::error, failed},
        {"only a short tail: nothing to recognise",
         36'000,
         {piece(0, 32'000, " ", "de")},
         32'000,
         {},
         {},
         std::nullopt,
         Phase::error,
         failed},
        {"one language: its capitals",
         32'000,
         {piece(0, 16'000, "istanbul güzel", "tr"), piece(16'000, 32'000, "evet", "tr")},
         32'000,
         {},
         {},
         "İstanbul güzel evet",
         Phase::idle,
         std::nullopt},
        {"two languages: no language, English capitals",
         32'000,
         {piece(0, 16'000, "istanbul güzel", "tr"), piece(16'000, 32'000, "yes", "en")},
         32'000,
         {},
         {},
         "Istanbul güzel yes",
         Phase::idle,
         std::nullopt},
        {"a blank piece does not vote on the language",
         32'000,
         {piece(0, 16'000, "istanbul", "tr"), piece(16'000, 32'000, " \n", "en")},
         32'000,
         {},
         {},
         "İstanbul",
         Phase::idle,
         std::nullopt},
        {"a piece without a language takes the language away",
         32'000,
         {piece(0, 16'000, "istanbul", "tr"), piece(16'000, 32'000, "ve izmir")},
         32'000,
         {},
         {},
         "Istanbul ve izmir",
         Phase::idle,
         std::nullopt},
        {"CJK pieces join without a space",
         32'000,
         {piece(0, 16'000, "今日は", "ja"), piece(16'000, 32'000, "晴れです。", "ja")},
         32'000,
         {},
         {},
         "今日は晴れです。",
         Phase::idle,
         std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        const auto cloud = std::make_shared<ScriptedRecognizer>(true);
        // Some cases script an answer that should not be used, so that a recognition which ought
        // not to happen shows up in the inserted text as well as in the counts.
        cloud->script(test.answers);
        record(cloud, speech(test.recorded));
        FinishSeams::recognised(*service, test.pieces, test.cutAt);
        const auto runBefore = service->context().run();
        const auto sessionBefore = service->context().session();
        ASSERT_TRUE(stop());
        EXPECT_EQ(recognitions(), test.recognitions);
        EXPECT_EQ(inserted, test.inserted ? std::vector<std::string>{*test.inserted} : std::vector<std::string>{});
        EXPECT_EQ(service->phase(), test.phase);
        EXPECT_EQ(service->message(), test.message);
        // A failure with nothing to insert ends the run as a failure; everything else keeps the stop's run.
        const bool failedRun = !test.inserted && test.message && *test.message != failed;
        // Of the cases above only the one where all recognitions fail counts 2: one for the stop
        // and one for the failed end.
        EXPECT_EQ(service->context().run(), runBefore + (failedRun ? 2 : 1));
        EXPECT_GT(service->context().session(), sessionBefore);
    }
}

TEST_F(FinalTranscription, TermsAreBoundToEachRecognition) {
    const auto cloud = std::make_shared<ScriptedRecognizer>(true);
    cloud->script({{"eins"}, {"zwei"}});
    record(cloud, speech(48'000), {{"dictationTerms", "Tolvex; Київ"}, {"dictationMode", "raw"}});
    // The piece has no text and 48,000 − 16,000 = 32,000 samples follow the cut, so two
    // recognitions are needed, and the terms must reach both. The setting is one string; it is
    // split at the semicolon and the space after it is dropped.
    FinishSeams::recognised(*service, {{{0, 16'000}, std::nullopt, std::nullopt}}, 16'000);
    ASSERT_TRUE(stop());
    const auto calls = cloud->calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) EXPECT_EQ(call.terms, (std::vector<std::string>{"Tolvex", "Київ"}));
    EXPECT_EQ(inserted, std::vector<std::string>{"Eins zwei"});
}

// 30 s after the cut: two ranges cut in the quiet second at 20 s, recognised in order; the speculation that was
// held is cancelled and not used.
TEST_F(FinalTranscription, ALongTailIsSplitAndTheSpeculationDropped) {
    const auto cloud = std::make_shared<ScriptedRecognizer>(true);
    cloud->script({{"vorne"}, {"hinten"}});
    // 31 s at 16,000 samples a second: 1 s already cut, then 20 s of speech, 1 s of silence from
    // 336,000 to 352,000, and 9 s more.
    record(cloud, speech(496'000, 336'000, 352'000));
    FinishSeams::recognised(*service, {{{0, 16'000}, "anfang", "de"}}, 16'000);
    // Nothing notifies the condition and its predicate is never true, so the wait ends only when
    // the task is asked to stop. It then still returns a text, which would show in the insertion
    // if it were used.
    const auto speculation = SharedTask<SpeechRecognizer::DetectedText>::spawn([](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        return SpeechRecognizer::DetectedText{"spekulativ", "de"};
    });
    FinishSeams::ahead(*service, {{16'000, 496'000}, speculation});
    ASSERT_TRUE(stop());
    const auto sizes = recognitions();
    ASSERT_EQ(sizes.size(), 2u);
    // The cut has to fall in the silence, which lies 336,000 − 16,000 = 320,000 to 352,000 −
    // 16,000 = 336,000 samples after the start of the rest. The two sizes must add up to the whole
    // rest, 496,000 − 16,000 = 480,000, so no samples go missing between them.
    EXPECT_GE(sizes[0], 320'000u);
    EXPECT_LE(sizes[0], 336'000u);
    EXPECT_EQ(sizes[0] + sizes[1], 480'000u);
    EXPECT_EQ(inserted, std::vector<std::string>{"Anfang vorne hinten"});
    EXPECT_TRUE(speculation.done());
    EXPECT_FALSE(FinishSeams::hasAhead(*service));
}

// The speculation held for the whole uncut rest is taken instead of recognising the rest again; with 4,000 samples
// after the cut it still gives its text, though a rest that short would not be recognised.
TEST_F(FinalTranscription, TheSpeculativeTailIsReused) {
    for (const std::size_t rest : {std::size_t{32'000}, std::size_t{4'000}}) {
        SCOPED_TRACE(rest);
        clean();
        const auto cloud = std::make_shared<ScriptedRecognizer>(true);
        cloud->script({{"neu erkannt"}});
        record(cloud, speech(16'000 + rest));
        FinishSeams::recognised(*service, {{{0, 16'000}, "anfang", "de"}}, 16'000);
        // The range has to end where the recording ends, or it would not be the whole uncut rest.
        const auto end = std::int64_t(16'000 + rest);
        FinishSeams::ahead(*service, {{16'000, end}, SharedTask<SpeechRecognizer::DetectedText>::spawn([] {
                                          return SpeechRecognizer::DetectedText{"spekulativ", "de"};
                                      })});
        ASSERT_TRUE(stop());
        EXPECT_TRUE(cloud->calls().empty());
        EXPECT_EQ(inserted, std::vector<std::string>{"Anfang spekulativ"});
        EXPECT_FALSE(FinishSeams::hasAhead(*service));
    }
}

// The piece cut last is still being recognised at the stop: its text is awaited, not asked for again.
TEST_F(FinalTranscription, ThePieceUnderWayIsAwaited) {
    const auto cloud = std::make_shared<ScriptedRecognizer>(true);
    record(cloud, speech(32'000));
    FinishSeams::recognised(*service, {{{0, 32'000}, std::nullopt, std::nullopt}}, 32'000);
    std::promise<void> recognised;
    // The task stands for the recognition of the piece and stays unfinished until the test sets
    // the promise, so the stop finds it under way.
    FinishSeams::pieceTask(*service, SharedTask<bool>::spawn([done = recognised.get_future().share()] {
        done.wait();
        return true;
    }));
    // Recording runs on for `tailSeconds` after the stop. `stop` returns once the clock is past
    // that, and `settle()` lets the transcription get going, so that the checks below see it
    // waiting.
    const auto tailOver = clock.now() + std::chrono::duration<double>(Dictation::tailSeconds);
    ASSERT_TRUE(stop([&] { return clock.now() >= tailOver; }));
    settle();
    EXPECT_EQ(service->phase(), Phase::transcribing);
    EXPECT_TRUE(cloud->calls().empty());

    // The text must be in place before the task ends, because the waiting transcription may read
    // the piece as soon as it does.
    FinishSeams::pieceText(*service, 0, "erkannt beim sprechen");
    recognised.set_value();
    ASSERT_TRUE(runUntil([&] { return service->phase() != Phase::transcribing; }));
    EXPECT_TRUE(cloud->calls().empty());
    EXPECT_EQ(inserted, std::vector<std::string>{"Erkannt beim sprechen"});
}

// Escape while the tail is recognised: nothing is inserted and nothing shown, whether the recognition then gives
// text or fails, and a dictation started meanwhile goes on untouched.
TEST_F(FinalTranscription, EscapeDuringTheTail) {
    struct Case {
        std::string name;
        bool fails;
        bool startsAgain;
    };
    for (const auto& test : std::vector<Case>{{"the held recognition gives text", false, false},
                                              {"the held recognition fails", true, false},
                                              {"a new dictation records meanwhile", false, true}}) {
        SCOPED_TRACE(test.name);
        clean();
        const auto cloud = std::make_shared<ScriptedRecognizer>(true);
        Answer held{"zu spät"};
        // Such an answer keeps its call waiting until `release()`, and only then gives its text or
        // failure.
        held.held = true;
        held.fails = test.fails;
        cloud->script({held});
        record(cloud, speech(32'000));
        ASSERT_TRUE(stop([&] { return cloud->waiting() == 1; }));
        const auto shown = service->errorsShown();
        ASSERT_TRUE(escape);
        escape();
        EXPECT_EQ(service->phase(), Phase::idle);
        if (test.startsAgain) {
            service->toggle(std::nullopt);
            ASSERT_TRUE(recording());
        }
        // Taken after the new dictation has started, if there is one, so a late result that opened
        // or ended a session would change it.
        const auto session = service->context().session();
        cloud->release();
        ASSERT_TRUE(runUntil([&] { return cloud->waiting() == 0; }));
        // The late result may still be on its way to the main thread; without this the checks
        // could run before it has had any effect.
        settle();
        EXPECT_TRUE(inserted.empty());
        EXPECT_EQ(service->phase(), test.startsAgain ? Phase::recording : Phase::idle);
        EXPECT_EQ(service->context().session(), session);
        EXPECT_EQ(service->message(), std::nullopt);
        EXPECT_EQ(service->errorsShown(), shown);
    }
}

// Escape while whisper-cli recognises what the local server could not: the child ends long before its minute.
TEST_F(FinalTranscription, EscapeEndsTheRecognitionChild) {
    clean();
    const auto program = helpers / "whisper-cli";
    // Reads all its input and then turns into `sleep`: with `exec` there is one process and not a
    // shell with a child, so the process to be ended is the sleeping one itself. The temporary
    // stream closes the file at the end of the statement, before it is made executable and run.
    std::ofstream(program) << "#!/bin/sh\ncat > /dev/null\nexec sleep 60\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // Not a cloud recogniser this time: its failure leads on to whisper-cli, while a cloud one's
    // is reported as it is.
    const auto local = std::make_shared<ScriptedRecognizer>();
    local->script({Answer::failure("timed out")});
    record(local, speech(32'000));
    ASSERT_TRUE(stop([&] { return runningChildren().size() == 1; }));
    ASSERT_TRUE(escape);
    escape();
    EXPECT_EQ(service->phase(), Phase::idle);
    // The limit of 10 s is well below the 60 s of the script, so a child that merely ran out
    // cannot pass for one that was ended.
    EXPECT_TRUE(waitFor([] { return runningChildren().empty(); }, 10s));
    settle();
    EXPECT_TRUE(inserted.empty());
}

// A notice of the insertion wins over a held failure and stays 6 s; a held failure alone stays 3.5 s.
TEST_F(FinalTranscription, NoticeAndFailureTimes) {
    for (const bool notice : {true, false}) {
        SCOPED_TRACE(notice ? "notice" : "failure alone");
        clean();
        const auto cloud = std::make_shared<ScriptedRecognizer>(true);
        cloud->script({Answer::failure("kaputt")});
        record(cloud, speech(32'000));
        // The first piece is recognised after the stop and fails; the second already has text. So
        // there is something to insert and a failure to show at the same time.
        FinishSeams::recognised(*service, {{{0, 16'000}, std::nullopt, std::nullopt}, {{16'000, 32'000}, "zwei", "de"}},
                                32'000);
        if (notice) FinishSeams::insertNotice(*service, "Der Text liegt in der Zwischenablage.");
        ASSERT_TRUE(stop());
        EXPECT_EQ(inserted, std::vector<std::string>{"Zwei"});
        EXPECT_EQ(service->phase(), Phase::error);
        EXPECT_EQ(service->message(), notice ? "Der Text liegt in der Zwischenablage." : "kaputt");
        // Showing the notice used it up, so it cannot appear again after a later insertion.
        EXPECT_EQ(service->insertion().takeNotice(), std::nullopt);

        const auto shownFor = notice ? 6000ms : 3500ms;
        // The clock may move only once the timer that hides the message is sleeping on it. If it
        // moved earlier, the timer would count from the later time and the message would outlast
        // the check.
        ASSERT_TRUE(runUntil([&] { return clock.sleeperCount() == 1; }));
        clock.advance(shownFor - 100ms);
        settle();
        EXPECT_EQ(service->phase(), Phase::error);
        clock.advance(100ms);
        EXPECT_TRUE(runUntil([&] { return service->phase() == Phase::idle; }));
        EXPECT_EQ(service->message(), std::nullopt);
    }
}

// The development print shows each collected text with its length and first 60 characters.
TEST_F(FinalTranscription, LivePrintOfThePieces) {
    std::string long75;
    // Five characters as a reader counts them: three letters, the hand with its skin tone, and a
    // space. So 15 × 5 = 75 in all, and 12 × 5 = 60 for the part printed. Counted by code points
    // the hand would be two, giving 90, and the cut would fall elsewhere.
    for (int i = 0; i < 15; ++i) long75 += "Мир👋🏽 ";
    std::string first60;
    for (int i = 0; i < 12; ++i) first60 += "Мир👋🏽 ";
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "switched on" : "switched off");
        clean();
        ScopedDebugEnvironment print{{"TOLVEX_DICTATE_LIVE", live ? std::optional<std::string>("1") : std::nullopt}};
        record(std::make_shared<ScriptedRecognizer>(true), speech(32'000));
        FinishSeams::recognised(*service, {{{0, 16'000}, long75, "ru"}, {{16'000, 32'000}, "", "ru"}}, 32'000);
        testing::internal::CaptureStdout();
        // The result is checked only after the capture has ended; a failed assertion in between
        // would leave standard output captured.
        const bool stopped = stop();
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(stopped);
        EXPECT_EQ(output, live ? "[dictation] piece 1: 75 characters, " + first60 +
                                     "…\n"
                                     "[dictation] piece 2: 0 characters, …\n"
                               : "");
    }
}

}  // namespace
}  // namespace tolvex::test
