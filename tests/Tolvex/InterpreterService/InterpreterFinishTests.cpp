// Finishing a run and the lag watch, in virtual time.

#include <gtest/gtest.h>

#include "Tolvex/InterpreterService/SessionFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

class InterpreterFinish : public SessionFixture {};

TEST_F(InterpreterFinish, ARunThatIsNotListeningStopsAtOnce) {
    service->finishAndStop();
    EXPECT_EQ(service->status(), Status::idle);

    startListening();
    service->finishAndStop();
    EXPECT_EQ(service->status(), Status::finishing);
    EXPECT_TRUE(service->running());
    service->setAsrBusy(true);  // keeps the first finish waiting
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
        transcript.open.back().done = test.lastOpenDone;
        service->setTranscript(transcript);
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
    for (const auto& [name, answersAfter, stopsAfter] : {Case{"in time", 1s, 1s}, Case{"never", 24h, 1500ms}}) {
        SCOPED_TRACE(name);
        build({{"interpreterSaveSessions", true}});
        startListening();
        service->setTranscript({{}, {sentenceOf(1, "Hello", "Привет")}, 2});
        auto transcript = service->transcript();
        transcript.open.back().done = false;
        service->setTranscript(transcript);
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
    service->setAsrBusy(true);
    service->finishAndStop();
    pass(1400ms, 100ms);
    EXPECT_EQ(service->status(), Status::finishing);
    pass(200ms, 100ms);
    EXPECT_EQ(service->status(), Status::idle);
}

// The open phrase grows by whole frames: the test finds the block that takes it to half a second or more.
TEST_F(InterpreterFinish, AnOpenPhraseOfHalfASecondIsStillRecognised) {
    const auto openSize = [&] { return service->intake().segmenter().current().value_or(std::vector<float>{}).size(); };
    startListening();
    int blocks = 0;
    for (; openSize() < 8'000; ++blocks) service->onAudio(toneOf(160));
    for (const bool longEnough : {false, true}) {
        SCOPED_TRACE(longEnough ? "half a second" : "shorter");
        build({{"interpreterSaveSessions", true}});
        startListening();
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

class LagWatch : public SessionFixture {
protected:
    // Sentences `ids`, all done, answered now for speech heard `ago`.
    void answered(const std::vector<std::int64_t>& ids, Clock::Duration ago) {
        std::vector<InterpretedSentence> sentences;
        for (const auto id : ids) sentences.push_back(sentenceOf(id, "Hello.", "Привет."));
        service->setSentences(sentences);
        service->lagWatch().noteHeard(time.date() - ago);
    }
};

TEST_F(LagWatch, TheFirstAnswerThatFinishesASentenceMeasuresTheLag) {
    struct Case {
        std::string name;
        bool voice;
        Clock::Duration ago;
        std::optional<double> lag;
    };
    const std::vector<Case> cases = {
        {"voice off", false, 2500ms, 2.5},
        {"voice on: measured when spoken", true, 2500ms, std::nullopt},
        {"heard in the future", false, -300ms, 0.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        build({{"interpreterTtsEnabled", test.voice}});
        const auto at = time.date() - test.ago;
        answered({5, 6}, test.ago);
        EXPECT_EQ(service->lagWatch().heardAt(), (std::map<std::int64_t, Clock::Date>{{5, at}, {6, at}}));
        EXPECT_EQ(service->lag(), test.lag);

        service->setLag(std::nullopt);
        time.advance(1s);
        answered({5, 6}, 0s);
        EXPECT_EQ(service->lagWatch().heardAt().at(6), at) << "a revised sentence keeps its first time";
        EXPECT_FALSE(service->lag()) << "nothing newly finished, nothing measured";
    }
}

// Whether the voice speaks the translations (only the boolean true says so) is one answer on both sides: the speech
// queue takes a sentence when it does, and the lag watch measures the lag at the answer only when it does not (the
// voice measures it when it speaks).
TEST_F(LagWatch, TheSpeechQueueAndTheLagWatchReadTheVoiceSettingAlike) {
    struct Case {
        std::optional<nlohmann::json> stored;  // none: not in the settings
        bool voice;
    };
    for (const auto& [stored, voice] :
         {Case{1, false}, Case{true, true}, Case{"yes", false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(stored ? stored->dump() : "absent");
        SettingsMap settings{{"interpreterSaveSessions", true}};
        if (stored) settings["interpreterTtsEnabled"] = *stored;
        build(settings);
        service->speech().enqueue(1, "Hello there.", "en");
        EXPECT_EQ(service->speech().queue().size(), voice ? 1u : 0u) << "the speech queue";
        answered({5}, 1s);
        EXPECT_EQ(service->lag().has_value(), !voice) << "the lag watch";
    }
}

TEST_F(LagWatch, OnlyTheNewestHeardTimesAreKept) {
    std::vector<std::int64_t> ids;
    for (std::int64_t id = 1; id <= 401; ++id) ids.push_back(id);
    answered(ids, 1s);
    ASSERT_EQ(service->lagWatch().heardAt().size(), 200u);
    EXPECT_EQ(service->lagWatch().heardAt().begin()->first, 202);
    EXPECT_EQ(service->lagWatch().heardAt().rbegin()->first, 401);
}

TEST_F(LagWatch, TheLagGoesTwoSecondsAfterTheServiceCaughtUp) {
    service->setAsrBusy(true);
    answered({1}, 1s);
    ASSERT_EQ(service->lag(), 1.0);
    pass(5s);
    EXPECT_EQ(service->lag(), 1.0) << "still behind";

    service->setAsrBusy(false);
    pass(1500ms);
    service->setLlmBusy(true);  // work arrives 1.5 s into a caught-up stretch
    pass(250ms);
    service->setLlmBusy(false);
    answered({1, 2}, 3s);  // a second measurement while the watch runs
    EXPECT_EQ(service->lag(), 3.0);
    pass(1750ms);
    EXPECT_EQ(service->lag(), 3.0) << "the two seconds start again";
    pass(500ms);
    EXPECT_FALSE(service->lag());
    EXPECT_EQ(service->run().activeWorkers(), 0u) << "one watch, ended";
}

}  // namespace
}  // namespace tolvex::test
