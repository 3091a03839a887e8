// Finishing a run, in virtual time.

#include <gtest/gtest.h>

#include "Tolvex/InterpreterService/SessionFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

// Starts a run, calls finishAndStop() and reads the status at chosen moments of virtual time, so
// the way from listening through finishing to idle is checked together with its time limits. What
// can hold a finish back is set by hand: asrBusy for recognition, an open sentence not yet done
// for translation, a phrase still in the segmenter for the intake. The service notes the finish
// flag of each pumpLlm() call, and counting the true ones tells how many closing requests went
// out.
class InterpreterFinish : public SessionFixture {};

TEST_F(InterpreterFinish, ARunThatIsNotListeningStopsAtOnce) {
    service->finishAndStop();
    EXPECT_EQ(service->status(), Status::idle);

    startListening();
    service->finishAndStop();
    EXPECT_EQ(service->status(), Status::finishing);
    EXPECT_TRUE(service->running());
    service->asrBusy.set(true);  // keeps the first finish waiting
    service->finishAndStop();
    EXPECT_EQ(service->status(), Status::idle) << "a second finish stops the run";
    EXPECT_FALSE(service->running());
    EXPECT_EQ(std::ranges::count(service->llmPumps(), true), 0);
}

TEST_F(InterpreterFinish, TheRunStopsOnceNothingIsLeftToTranslate) {
    struct Case {
        std::string name;
        bool lastOpenDone;
        int closingRequests;
    };
    const std::vector<Case> cases = {
        {"nothing open", true, 0},
        {"the last open sentence not done", false, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        build({{"interpreterSaveSessions", true}});
        startListening();
        InterpreterTranscript transcript{{}, {sentenceOf(1, "Hello", "Привет")}, 2};
        // An open sentence that is not done needs one closing request before the run stops; a done
        // one needs none, although it is still in the open list.
        transcript.open.back().done = test.lastOpenDone;
        service->transcript.set(transcript);
        service->finishAndStop();
        settle();
        EXPECT_EQ(service->status(), Status::idle);
        EXPECT_EQ(std::ranges::count(service->llmPumps(), true), test.closingRequests);
        EXPECT_EQ(service->sentences().size(), 1u) << "the transcript is kept";
    }
}

// The closing request is awaited while it answers in time; one that never answers is left behind at the limit.
TEST_F(InterpreterFinish, TheClosingRequestIsAskedOnceAndAwaitedUntilTheLimit) {
    struct Case {
        std::string name;
        Clock::Duration answersAfter;
        Clock::Duration stopsAfter;
    };
    // The stop is bracketed from both sides: in the first case the run is finishing at 0.9 s and
    // idle by 1.1 s, in the second finishing at 1.4 s and idle by 1.6 s. A wait of 24 h cannot end
    // in that time, so there it is the limit that stops the run.
    for (const auto& [name, answersAfter, stopsAfter] : {Case{"in time", 1s, 1s}, Case{"never", 24h, 1500ms}}) {
        SCOPED_TRACE(name);
        build({{"interpreterSaveSessions", true}});
        startListening();
        service->transcript.set({{}, {sentenceOf(1, "Hello", "Привет")}, 2});
        auto transcript = service->transcript();
        transcript.open.back().done = false;
        service->transcript.set(transcript);
        // The wait is copied into the hook, which runs on a worker and can outlive this turn of
        // the loop along with the service that holds it.
        service->closing = [this, wait = answersAfter](std::stop_token stop) { time.sleepFor(wait, stop); };
        service->finishAndStop();
        pass(stopsAfter - 100ms, 100ms);
        EXPECT_EQ(service->status(), Status::finishing) << "the closing request is still out";
        pass(200ms, 100ms);
        EXPECT_EQ(service->status(), Status::idle);
        EXPECT_EQ(std::ranges::count(service->llmPumps(), true), 1) << "the open sentence is never asked about again";
    }
}

TEST_F(InterpreterFinish, AHangingRecogniserStopsTheRunWithinTwoSecondsOfTheFinish) {
    startListening();
    service->asrBusy.set(true);
    service->finishAndStop();
    pass(1400ms, 100ms);
    EXPECT_EQ(service->status(), Status::finishing);
    pass(200ms, 100ms);
    EXPECT_EQ(service->status(), Status::idle);
}

// The open phrase grows by whole frames: the test finds the block that takes it to half a second or more.
TEST_F(InterpreterFinish, AnOpenPhraseOfHalfASecondIsStillRecognised) {
    // Goes through the fixture's service member at each call, so it reads the right segmenter
    // after build() has replaced the service.
    const auto openSize = [&] { return service->intake().segmenter().current().value_or(std::vector<float>{}).size(); };
    startListening();
    int blocks = 0;
    for (; openSize() < 8'000; ++blocks) service->onAudio(toneOf(160));
    for (const bool longEnough : {false, true}) {
        SCOPED_TRACE(longEnough ? "half a second" : "shorter");
        build({{"interpreterSaveSessions", true}});
        startListening();
        // With frames of 480 samples, 50 blocks are 8,000 samples but 16 whole frames, 7,680;
        // block 51 completes the seventeenth, 8,160. One block fewer therefore leaves the phrase
        // just short.
        for (int block = 0; block < blocks - (longEnough ? 0 : 1); ++block) service->onAudio(toneOf(160));
        const std::size_t open = openSize();
        ASSERT_EQ(open >= 8'000, longEnough) << open;
        ASSERT_TRUE(service->intake().queue().empty());
        service->finishAndStop();
        if (longEnough) {
            ASSERT_EQ(service->intake().queue().size(), 1u);
            EXPECT_EQ(service->intake().queue().front().size(), open);
            EXPECT_EQ(service->intake().phraseEnds().size(), 1u);
        } else {
            EXPECT_TRUE(service->intake().queue().empty());
            EXPECT_TRUE(service->intake().phraseEnds().empty());
        }
        EXPECT_FALSE(service->intake().segmenter().current()) << "a fresh segmenter";
    }
}

}  // namespace
}  // namespace tolvex::test
