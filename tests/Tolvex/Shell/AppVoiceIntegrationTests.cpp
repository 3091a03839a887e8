#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Processes/Subprocess.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// The launched app's two voice clients with the real speech server over the test voice model, on a manual clock.
class AppVoiceTest : public test::ShellFixture {
protected:
    AppVoiceTest() {
        clock = &manual;
        std::filesystem::create_directories(dir / "models");
        const auto model = dir / "models" / "supertonic-3";
        std::filesystem::copy(test::testGraphsDir() / "voice" / "supertonic-3", model,
                              std::filesystem::copy_options::recursive);
        // A generator whose change shows: it adds the payload's value to every sample.
        std::filesystem::copy_file(test::testGraphsDir() / "audioseal_generator_16bits.onnx",
                                   model / "watermark" / "audioseal_generator_16bits.onnx",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~AppVoiceTest() override {
        shell.reset();  // the state's voice clients wait on the clock, which goes first
        Subprocess::terminateAll();
    }

    ManualClock manual;
};

TEST_F(AppVoiceTest, ASavedIdleValueReachesTheRunningServer) {
    launch();
    main->drain();
    VoicegenServer& voice = shell->state()->models().supertonic();
    voice.start(Supertonic::Device::cpu);
    ASSERT_TRUE(voice.isRunning());

    shell->state()->settings().store().save({{"supertonicIdleMinutes", 2}});
    shell->settingsSaved({"supertonicIdleMinutes"});
    main->drain();
    manual.advance(119s);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(voice.isRunning()) << "the countdown started again with the saved value";
    manual.advance(1s);
    EXPECT_TRUE(test::waitFor([&] { return !voice.isRunning(); }));
}

TEST_F(AppVoiceTest, TheMarkerMarksWithItsOwnServer) {
    launch();
    main->drain();
    const std::vector<float> samples(48'000, 0.1f);
    const auto marked = shell->state()->models().voiceMarker().mark(samples, {});
    ASSERT_EQ(marked.size(), samples.size());
    EXPECT_GT(marked[24'000], samples[24'000] + 0.1f);
    EXPECT_TRUE(shell->state()->models().voiceMarker().isRunning());
    EXPECT_FALSE(shell->state()->models().supertonic().isRunning());
}

}  // namespace
}  // namespace tolvex
