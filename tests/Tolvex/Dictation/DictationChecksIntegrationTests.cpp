// The file check on the build's own whisper-cli and whisper-server with the tiny model. Its random weights give
// meaningless texts, so the sound is a tone: the voice-activity detection finds no speech in it and every pass ends
// with little or no text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "App/HelperBinaries.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "Tolvex/Dictation/DictateFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

class DictateOnWhisper : public DictateFixture {
protected:
    // The real programs and models, automatic language.
    void prepareReal(const nlohmann::json& settings) {
        prepare(settings);
        HelperBinaries::directory = helperDir();
        installTinyModels(true);
    }
};

TEST_F(DictateOnWhisper, TheEnginesAreTimedThenTheSoundIsDictated) {
    prepareReal({{"dictationLanguage", "auto"}, {"whisperIdleMinutes", 0}});
    checks->dictate(toneFile(1.5));
    expectLines(lines, {
                           R"(\[dictation\] whisper-cli \(auto\) \d+ ms: .*)",
                           R"(\[dictation\] whisper-server loaded in \d+ ms)",
                           R"(\[dictation\] preview draft \d+ ms: .*)",
                           R"(\[dictation\] language [a-z]+ in \d+ ms \(top [a-z]+\))",
                           R"(\[dictation\] final pass \d+ ms: .*)",
                           R"(\[dictation\] inserted after \d+ ms \(mode raw\): .*)",
                       });
    EXPECT_NE(service->phase(), DictationService::Phase::transcribing);  // the final transcription has ended
    EXPECT_FALSE(state->models().whisperPool().inUse());
    EXPECT_TRUE(waitFor(
        [&] {
            main->drain();
            return runningChildren().empty();
        },
        std::chrono::seconds(20)));
}

TEST_F(DictateOnWhisper, TheLiveModeRunsThePreviewOnTheServer) {
    prepareReal({{"dictationLanguage", "en"}, {"whisperIdleMinutes", 0}});
    ScopedDebugEnvironment environment({{"TOLVEX_DICTATE_LIVE", "realtime"}});
    checks->dictate(toneFile(1.5));
    ASSERT_GE(lines.size(), 2u);
    const std::regex draft(R"(\[dictation\] draft at \d+ ms \(\d+\.\d s heard, language en\): .+)");
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], draft)) << lines[i];
    expectLines({lines.end() - 2, lines.end()},
                {R"(\[dictation\] recorded 1 s, 0 pieces cut, 0 recognised before stop)",
                 R"(\[dictation\] inserted \d+ ms after stop: .*)"});
    EXPECT_EQ(pauses.size(), 15u);
    EXPECT_FALSE(state->models().whisperPool().inUse());
}

}  // namespace
}  // namespace tolvex::test
