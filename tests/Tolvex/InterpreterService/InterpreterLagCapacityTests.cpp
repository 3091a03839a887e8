// The measured lag as the local-capacity watcher hears of it.

#include <gtest/gtest.h>

#include "ModelFiles/LocalCapacity.hpp"
#include "Tolvex/InterpreterService/SessionFixture.hpp"

namespace tolvex::test {
namespace {

using StrainTask = CapacityStrain::Task;

// Plays five finished sentences into the service for each mix of local and cloud providers, then
// asks the shared capacity watcher whether it got a median lag. The watcher is one object for the
// whole process, so its interpreter figures are cleared before and after each test, and again for
// each case within the test.
class LagCapacity : public SessionFixture {
protected:
    LagCapacity() { LocalCapacity::shared().reset(StrainTask::interpreter); }
    ~LagCapacity() override { LocalCapacity::shared().reset(StrainTask::interpreter); }
};

// Five answers, each finishing a sentence heard 2.5 s before; the watcher judges five figures or more.
TEST_F(LagCapacity, TheLagIsRecordedWhenTranslationOrRecognitionRunsLocally) {
    struct Case {
        std::string name;
        std::string settingsProvider;  // recognition follows it
        std::optional<std::string> runProvider;
        bool voice;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"both local", "local", std::nullopt, false, true},
        {"cloud translation, local recognition", "local", "cloud", false, true},
        {"local translation, cloud recognition", "cloud", "local", false, true},
        {"both in the cloud", "cloud", "cloud", false, false},
        {"voice on: measured when spoken", "local", std::nullopt, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, the five figures of an earlier case would still give a median where none
        // is expected.
        LocalCapacity::shared().reset(StrainTask::interpreter);
        build({{"interpreterSaveSessions", true},
               {"interpreterOneChoiceOnce", true},
               {"interpreterProvider", test.settingsProvider},
               {"interpreterTtsEnabled", test.voice}});
        // Set after build(), which replaces the service. With no value the run keeps the provider
        // from the settings.
        service->debugProvider.set(test.runProvider);
        std::vector<InterpretedSentence> sentences;
        for (std::int64_t id = 1; id <= 5; ++id) {
            sentences.push_back(sentenceOf(id, "Hello.", "Привет."));
            service->sentences.set(sentences);
            // The sentence is added first, so that each call finds one more finished answer. All
            // five lags are 2.5 s, which makes the median exactly 2.5.
            service->lagWatch().noteHeard(time.date() - 2500ms);
        }
        const auto medians = LocalCapacity::shared().medians();
        if (test.recorded) {
            ASSERT_TRUE(medians.contains(StrainTask::interpreter));
            EXPECT_DOUBLE_EQ(medians.at(StrainTask::interpreter), 2.5);
        } else {
            EXPECT_FALSE(medians.contains(StrainTask::interpreter));
        }
    }
}

}  // namespace
}  // namespace tolvex::test
