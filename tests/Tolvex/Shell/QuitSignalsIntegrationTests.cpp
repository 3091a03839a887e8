// A quit that a signal asks for ends the app within 2 s whatever its main thread does, with its helpers, and gives
// the other programs their volume back; a main thread that answers still quits the ordinary way.

#include <gtest/gtest.h>

#include <pulse/volume.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/ProcessInfo.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/TestPaths.hpp"
#include "support/Tones.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

const std::string forcedLine = "the quit was not done in time";

class QuitSignalsTest : public testing::Test {
protected:
    // The volume of the first channel of the stream of the program called `name`; none without one.
    std::optional<pa_volume_t> volumeOf(const std::string& name) const {
        for (const auto& input : pulse.pactlJson({"list", "sink-inputs"}))
            if (input["properties"].value("application.name", "") == name)
                return input["volume"].begin().value()["value"].get<pa_volume_t>();
        return std::nullopt;
    }

    test::PulseAudioFixture pulse;
    test::TempDir folder;
};

TEST_F(QuitSignalsTest, SigtermEndsTheAppItsHelpersAndTheDuckingWithinTwoSecondsWhateverTheMainThreadDoes) {
    const auto tone = folder / "tone.raw";
    std::ofstream(tone, std::ios::binary) << SpeechPCM::bytes(test::sine(440, 48000, 60, 0.5));
    test::ChildProcess player("pacat", {"--format=float32le", "--rate=48000", "--channels=1", "--device=one",
                                        "--client-name=music", "--latency-msec=50", tone.string()});
    ASSERT_TRUE(test::waitFor([&] { return volumeOf("music") == PA_VOLUME_NORM; })) << pulse.log();
    const auto probe = platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_quit_probe";

    for (const std::string mode : {"busy", "answering"}) {
        SCOPED_TRACE(mode);
        const auto output = folder / (mode + ".txt");
        test::ChildProcess app(probe, {(test::helperDir() / "outsound").string(), mode}, {.output = output});
        int outsound = 0, stubborn = 0;
        ASSERT_TRUE(test::waitFor([&] {
            std::istringstream line(test::readFile(output));
            return static_cast<bool>(line >> outsound >> stubborn);
        })) << test::readFile(output);
        ASSERT_TRUE(test::waitFor([&] { return volumeOf("music").value_or(PA_VOLUME_NORM) < PA_VOLUME_NORM; }))
            << test::readFile(output);

        const auto signalled = std::chrono::steady_clock::now();
        ::kill(app.pid(), SIGTERM);
        const bool ended = test::waitFor([&] { return !app.running(); }, 10s);
        const auto took = std::chrono::steady_clock::now() - signalled;
        if (!ended) {
            ADD_FAILURE() << "SIGTERM left the app running";
            ::kill(outsound, SIGTERM);  // so that it gives the volume back before its group is killed
            test::waitFor([&] { return test::processGone(outsound); });
            app.stop();
            continue;
        }
        EXPECT_LE(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(app.wait(), 0) << test::readFile(output);
        // A helper killed at the end of its grace may take a moment to go.
        EXPECT_TRUE(test::waitFor([&] { return test::processGone(outsound); }, 10s));
        if (stubborn > 0) {
            EXPECT_TRUE(test::waitFor([&] { return test::processGone(stubborn); }, 10s))
                << "a helper that ignores SIGTERM is killed";
        }
        EXPECT_TRUE(test::waitFor([&] { return volumeOf("music") == PA_VOLUME_NORM; }, 10s))
            << "the other program was left lowered";
        // Only a main thread that does not answer is cut short.
        EXPECT_EQ(test::readFile(output).find(forcedLine) != std::string::npos, mode == "busy")
            << test::readFile(output);
    }
}

}  // namespace
}  // namespace tolvex
