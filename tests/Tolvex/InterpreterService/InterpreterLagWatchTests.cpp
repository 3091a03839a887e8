// The lag watch, in virtual time.

#include <gtest/gtest.h>

#include "Tolvex/InterpreterService/SessionFixture.hpp"

namespace tolvex::test {
namespace {

class LagWatch : public SessionFixture {
protected:
    // Sentences `ids`, all done, answered now for speech heard `ago`.
    void answered(const std::vector<std::int64_t>& ids, Clock::Duration ago) {
        std::vector<InterpretedSentence> sentences;
        for (const auto id : ids) sentences.push_back(sentenceOf(id, "Hello.", "Привет."));
        service->sentences.set(sentences);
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

        service->lag.set(std::nullopt);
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
    service->asrBusy.set(true);
    answered({1}, 1s);
    ASSERT_EQ(service->lag(), 1.0);
    pass(5s);
    EXPECT_EQ(service->lag(), 1.0) << "still behind";

    service->asrBusy.set(false);
    pass(1500ms);
    service->llmBusy.set(true);  // work arrives 1.5 s into a caught-up stretch
    pass(250ms);
    service->llmBusy.set(false);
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
