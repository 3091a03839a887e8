#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "App/HelperBinaries.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "State/AppState.hpp"
#include "Tolvex/Dictation/DictationFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

// The session's early start runs the real whisper-server with the tiny model; the session's end hands it back to
// a pool that stops idle servers at once, and no child is left.
class DictationSessionOnWhisperServer : public DictationFixture {};

TEST_F(DictationSessionOnWhisperServer, TheEarlyStartRunsTheServerAndTheEndReleasesIt) {
    const auto previous = std::exchange(HelperBinaries::directory, helperDir());
    installTinyModels();
    state->settings().store().save({{"dictationLivePreview", true}, {"whisperIdleMinutes", 0}});
    service->toggle(std::nullopt);
    ASSERT_TRUE(recording());
    ASSERT_TRUE(std::dynamic_pointer_cast<WhisperServer>(service->recognition().server()));
    EXPECT_TRUE(waitFor([&] { return !runningChildren().empty(); }));
    EXPECT_TRUE(state->models().whisperPool().inUse());
    service->cancel();
    EXPECT_FALSE(state->models().whisperPool().inUse());
    EXPECT_TRUE(waitFor(
        [&] {
            main->drain();
            return runningChildren().empty();
        },
        std::chrono::seconds(20)));
    service.reset();
    HelperBinaries::directory = previous;
}

}  // namespace
}  // namespace tolvex::test
