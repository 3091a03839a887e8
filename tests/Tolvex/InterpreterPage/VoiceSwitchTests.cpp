#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "InterpreterKit/TranscriptFollow.hpp"
#include "InterpreterPage/InterpreterControlBar.hpp"
#include "InterpreterPage/InterpreterRoundButtons.hpp"
#include "InterpreterWindow/VoiceBar.hpp"
#include "Kit/A/AChip.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

// The state over a config.json written by hand, and the service on a manual clock.
class VoiceSwitchTest : public ViewFixture {
protected:
    ~VoiceSwitchTest() override { service.reset(); }  // before the clock it runs on

    void open(const std::optional<nlohmann::json>& stored) {
        service.reset();
        state.reset();
        writeConfig(stored ? nlohmann::json{{"interpreterTtsEnabled", *stored}} : nlohmann::json::object());
        clock = &time;
        state = make();
        service =
            std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                          state->shared(), state->links(), std::make_shared<StandInRecorder>(), time);
    }

    ManualClock time;
    InterpreterViewState view{time};
};

// Whatever config.json holds, every view that shows the voice takes it as the service does: on for the boolean true
// only, off for a number, a text and when missing.
TEST_F(VoiceSwitchTest, EveryViewReadsTheStoredSwitchAlike) {
    struct Row {
        const char* what;
        std::optional<nlohmann::json> stored;
        bool on;
    };
    for (const Row& row : std::vector<Row>{{"true", true, true},
                                           {"the number 1", 1, false},
                                           {"a text", "yes", false},
                                           {"missing", std::nullopt, false}}) {
        SCOPED_TRACE(row.what);
        open(row.stored);
        EXPECT_EQ(InterpreterVoiceRound(state->ui(), state->settings(), state->models(), *service, *service,
                                        service->speech(), "v")
                      .iconName(),
                  row.on ? "speaker" : "speakeroff");
        InterpreterControlBar bar(state->ui(), state->settings(), state->models(), state->links(), state->workspace(),
                                  *service, *service, service->speech());
        auto* chip = bar.shownBody()->findChild<AChip*>("interp.tts");
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->isSelected(), row.on);
        EXPECT_EQ(VoiceBar::read(state->settings().store(), false, false, "").voiceOn, row.on);
        // Auto-scroll and the word highlight are on when missing, so following the voice is the voice's answer.
        EXPECT_EQ(TranscriptFollow(state->settings(), *service, service->speech(), view).followsVoice(), row.on);
    }
}

}  // namespace
}  // namespace tolvex::test
