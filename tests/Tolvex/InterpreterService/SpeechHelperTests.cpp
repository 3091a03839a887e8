/*
 * Checks how the speech object reacts to the outsound helper and what it asks of it. A sentence
 * goes through enqueue() to a scripted voice and on to the helper, which only notes it; the test
 * then sends the start, end or loss of playback itself. From these the object derives when
 * playback ends and until when the microphone stays closed. Ducking orders and the warm-up before
 * speech are checked from tables of settings. Time is virtual, so the expected instants are exact,
 * and workers get their turn only when a test settles or passes time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interpreter/InterpreterModels.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"

namespace tolvex::test {
namespace {

class SpeechHelperEvents : public SpeechFixture {
protected:
    // A sentence of 1.5 s handed over now: its playback must end within 4 s.
    void handOver() {
        // The limit leaves 2.5 s beyond the 1.5 s of sound for a helper whose end event does not
        // come.
        voices.script({SpeechTestAnswer{{1500}}});
        speech->enqueue(1, "One.", "en");
        settle();
        ASSERT_EQ(speech->speakingUntil(), clock.now() + 4s);
    }
};

TEST_F(SpeechHelperEvents, TheHelpersEventsMoveTheMicrophoneGuardOnlyForAMicrophone) {
    // build() gives each round a fresh object, so that no guard is left over from the round
    // before.
    for (const bool mic : {true, false}) {
        build();
        micSource = mic;
        handOver();
        const auto t = clock.now();
        const auto untouched = speech->muteMicUntil();
        speech->helperSpeaking(true);
        // The start event replaces the longer guard set at the handover, 6 s, with the playback
        // limit of 4 s.
        EXPECT_EQ(speech->muteMicUntil(), mic ? t + 4s : untouched);
        pass(3s);
        speech->helperSpeaking(false);
        EXPECT_FALSE(speech->speaking());
        EXPECT_FALSE(speech->speakingSentence());
        EXPECT_EQ(speech->endedAt(), t + 3s);
        // The end event leaves 1.2 s for the echo: 3 s + 1.2 s = 4.2 s after the start.
        EXPECT_EQ(speech->muteMicUntil(), mic ? t + 4200ms : untouched);
    }
}

TEST_F(SpeechHelperEvents, AHelperThatGoesEndsThePlaybackAndShortensTheGuard) {
    // Silent: only the interruption is told.
    speech->helperGone();
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(speech->endedAt(), Clock::Instant{});

    micSource = true;
    handOver();
    ASSERT_EQ(speech->muteMicUntil(), clock.now() + 6s);
    pass(1s);
    speech->helperGone();
    EXPECT_EQ(interrupted, 2);
    EXPECT_FALSE(speech->speaking());
    EXPECT_EQ(speech->endedAt(), clock.now());
    // Five of the guard's six seconds were left; losing the helper cuts them to 0.75 s.
    EXPECT_EQ(speech->muteMicUntil(), clock.now() + 750ms);

    // A guard already past stays past.
    helperEnds();
    speech->enqueue(2, "Two.", "en");
    pass(300ms);
    ASSERT_TRUE(speech->speaking());
    speech->helperSpeaking(true);
    micSource = false;
    // advance() moves the clock without pass()'s settling, so the playback is still unfinished
    // when the helper goes. Seven seconds outlast the guard, and now + 750 ms must not reopen it.
    clock.advance(7s);
    const auto past = speech->muteMicUntil();
    ASSERT_LT(past, clock.now());
    speech->helperGone();
    EXPECT_EQ(speech->muteMicUntil(), past);
}

// A voice that takes 30 s for the second sentence (a stalled speech server): the microphone is closed while the
// first plays and for its echo after it, open while the second is awaited, and closed again once it plays.
TEST_F(SpeechHelperEvents, TheMicrophoneIsClosedOnlyWhileTheVoiceSoundsNeverWhileASynthesisIsAwaited) {
    micSource = true;
    voices.script({SpeechTestAnswer{{1000}}, SpeechTestAnswer{{1000}, 30s}});
    speech->enqueue(1, "One.", "en");
    speech->enqueue(2, "Two.", "en");
    settle();
    ASSERT_EQ(helper->plays.size(), 1u);
    speech->helperSpeaking(true);
    EXPECT_TRUE(speech->occupiesMic());
    pass(1s);
    // The tone's second is over, but without an end event the voice still counts as sounding.
    EXPECT_TRUE(speech->occupiesMic());
    helperEnds();
    EXPECT_TRUE(speech->occupiesMic()) << "the room's echo";
    // With the 30 ms inside helperEnds() this is 1.23 s after the end event, just past the 1.2 s
    // echo.
    pass(1200ms, 100ms);
    ASSERT_TRUE(speech->working()) << "the second sentence is still being synthesised";
    EXPECT_FALSE(speech->occupiesMic());
    // About 27.2 s have passed in all, short of the 30 s the second voice takes; the next 5 s go
    // beyond it.
    pass(25s, 500ms);
    ASSERT_EQ(helper->plays.size(), 1u);
    EXPECT_FALSE(speech->occupiesMic());
    pass(5s, 100ms);
    ASSERT_EQ(helper->plays.size(), 2u);
    // No start event was sent for the second sentence: handing it to the helper closes the
    // microphone by itself.
    EXPECT_TRUE(speech->occupiesMic());
}

struct SpeechDuckCase {
    SettingsMap values;
    bool enabled;
    double volume;
};

TEST_F(SpeechHelperEvents, DuckingFollowsTheVoiceAndItsSettings) {
    // The rows share one state and build on each other, so their order matters: the fourth keeps
    // the volume 0.5 of the third, and the fifth keeps ducking on from the fourth. Null gives the
    // defaults, a value that is not a boolean counts as on, and a volume of 3 is limited to 1.
    for (const auto& [values, enabled, volume] : {
             SpeechDuckCase{{{"interpreterDuckOriginal", nullptr}, {"interpreterDuckVolume", nullptr}}, true, 0.2},
             SpeechDuckCase{{{"interpreterDuckOriginal", "no"}, {"interpreterDuckVolume", 0.5}}, true, 0.5},
             SpeechDuckCase{{{"interpreterDuckOriginal", false}, {"interpreterDuckVolume", 0.5}}, false, 0.5},
             SpeechDuckCase{{{"interpreterTtsEnabled", false}, {"interpreterDuckOriginal", true}}, false, 0.5},
             SpeechDuckCase{{{"interpreterTtsEnabled", true}, {"interpreterDuckVolume", 3}}, true, 1},
         }) {
        settings(values);
        speech->syncDuck();
        ASSERT_FALSE(helper->ducks.empty());
        EXPECT_EQ(helper->ducks.back(), std::make_pair(enabled, volume)) << nlohmann::json(values).dump();
    }
    // The speech object now gets no helper from `tap`, while the test still holds the old one and
    // can see that no order reached it.
    helperShown = false;
    const std::size_t before = helper->ducks.size();
    speech->syncDuck();
    EXPECT_EQ(helper->ducks.size(), before) << "no helper, no ducking";
}

// markOnly is the flag warmVoice must get: true for the cloud voice, which needs the marker alone,
// false for the local one.
struct SpeechWarmCase {
    SettingsMap values;
    bool installed;
    std::string lang;
    std::optional<bool> markOnly;  // none: nothing is started
    std::string why;
};

TEST_F(SpeechHelperEvents, WarmUpStartsTheServerTheVoiceWillUse) {
    for (const auto& [values, installed, lang, markOnly, why] : {
             SpeechWarmCase{InterpreterModels::patch(false, false), true, "de", false, "the local voice"},
             SpeechWarmCase{InterpreterModels::patch(true, true), true, "DE-at", true, "the cloud voice's marker"},
             SpeechWarmCase{{{"interpreterTtsEnabled", false}}, true, "de", std::nullopt, "speech off"},
             SpeechWarmCase{{}, false, "de", std::nullopt, "voice not ready"},
             SpeechWarmCase{{}, true, "zz", std::nullopt, "a language the voice does not speak"},
         }) {
        // A new state for each row keeps one row's settings out of the next. It also renews
        // `models`, so the installed flags are set after it.
        build();
        models->installed = models->marker = installed;
        settings(values);
        std::vector<std::pair<bool, Supertonic::Device>> warmed;
        std::mutex mutex;
        // The closure runs on a worker and refers to locals of this round, hence the lock and the
        // wait for all workers to end before the round does.
        speech->warmVoice = [&](bool mark, Supertonic::Device device, std::stop_token) {
            std::lock_guard lock(mutex);
            warmed.emplace_back(mark, device);
        };
        speech->warmUp(lang);
        runUntil([&] { return speech->activeWorkers() == 0; });
        std::lock_guard lock(mutex);
        if (markOnly)
            EXPECT_EQ(warmed, (std::vector<std::pair<bool, Supertonic::Device>>{{*markOnly, Supertonic::Device::cpu}}))
                << why;
        else
            EXPECT_TRUE(warmed.empty()) << why;
    }
}

}  // namespace
}  // namespace tolvex::test
