#include <gtest/gtest.h>

#include <pulse/volume.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SpeechOutput/SpeechWav.hpp"
#include "Tolvex/InterpreterService/InterpreterEndToEnd.hpp"
#include "support/Tones.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Service = InterpreterService;

// The interpreter on the computer's sound with the real outsound, while a music player plays on sink "two"; the
// voice speaks a loud tone for each sentence on sink "one", whose monitor is recorded. Nothing is recognised.
class InterpreterOutsoundKilled : public InterpreterEndToEnd {
protected:
    InterpreterOutsoundKilled() : InterpreterEndToEnd({}) {
        pulse.pactl({"load-module", "module-stream-restore"});  // remembers each program's volume, as desktops do
        build({{"interpreterTtsEnabled", true}, {"interpreterProvider", "local"}});
        service->speech().saysPieces = false;
        service->speech().synthesizeForTesting = [](const std::string&, const std::string&, double, std::stop_token) {
            return std::optional(sine(440, 48000, 0.6, 0.5));
        };
    }

    void SetUp() override {
        const auto file = dir / "music.wav";
        std::ofstream(file, std::ios::binary) << SpeechWav::data(sine(1000, 48000, 120, 0.3), 48000);
        music_ = std::make_unique<ChildProcess>(
            "paplay", std::vector<std::string>{"--client-name=music", "--device=two", file.string()});
        ASSERT_TRUE(waitFor([&] { return volumeOf("music").has_value(); })) << "the music does not play";
        monitor_ = std::make_unique<ChildProcess>(
            "sh", std::vector<std::string>{"-c",
                                           "exec parec --device=one.monitor --format=float32le --rate=16000 "
                                           "--channels=1 --latency-msec=20 > \"$0\"",
                                           heardFile().string()});
        ASSERT_TRUE(waitFor([&] { return readFile(heardFile()).size() > 3200; }));
        service->start("system", "en", "ru");
        ASSERT_TRUE(runUntil([&] { return service->status() == Service::Status::listening && service->tap(); }))
            << service->message().value_or("");
    }

    // The volume of the first channel of the stream of the program called `name`; none without one.
    std::optional<pa_volume_t> volumeOf(const std::string& name) const {
        for (const auto& input : pulse.pactlJson({"list", "sink-inputs"})) {
            if (input["properties"].value("application.name", "") == name)
                return input["volume"].begin().value()["value"].get<pa_volume_t>();
        }
        return std::nullopt;
    }

    // The outsound processes this test runs (the service's children), by process id.
    static std::vector<pid_t> outsounds() {
        std::vector<pid_t> found;
        for (const auto& child : runningChildren()) {
            const pid_t pid = std::stoi(child);
            std::string name;
            std::ifstream("/proc/" + child + "/comm") >> name;
            if (name == "outsound" && !processGone(pid)) found.push_back(pid);
        }
        return found;
    }

    std::filesystem::path heardFile() const { return dir / "heard.raw"; }
    std::filesystem::path recordOf(pid_t pid) const {
        return pulse.runtimeDir() / ("tolvex-outsound-" + std::to_string(pid) + ".json");
    }

    // Bytes of the sink's recording so far: what the voice says after this is looked for beyond it.
    std::size_t heardSoFar() const { return readFile(heardFile()).size(); }

    // Whether the sink played 300 ms of the voice's tone after `from` bytes of its recording.
    bool voiceHeardAfter(std::size_t from) const {
        const std::string bytes = readFile(heardFile());
        if (bytes.size() <= from) return false;
        std::vector<float> samples((bytes.size() - from) / sizeof(float));
        std::memcpy(samples.data(), bytes.data() + from, samples.size() * sizeof(float));
        int loud = 0;
        for (std::size_t at = 0; at + 160 <= samples.size(); at += 160)
            if (rms(std::span<const float>(samples).subspan(at, 160)) > 0.2) ++loud;
        return loud >= 30;
    }

    // Speaks sentence `id` and serves the main thread until the sink has played it and the helper said it ended.
    testing::AssertionResult speaks(int id) {
        const auto from = heardSoFar();
        service->speech().enqueue(id, "Предложение.", "ru");
        if (!runUntil([&] { return service->speech().speaking(); }, 10s))
            return testing::AssertionFailure() << "sentence " << id << " was not handed over";
        if (!runUntil([&] { return voiceHeardAfter(from) && !service->speech().speaking(); }, 10s))
            return testing::AssertionFailure() << "sentence " << id << " was not heard to its end";
        return testing::AssertionSuccess();
    }

    const pa_volume_t lowered = pa_sw_volume_from_linear(0.2);

private:
    std::unique_ptr<ChildProcess> music_;
    std::unique_ptr<ChildProcess> monitor_;
};

TEST_F(InterpreterOutsoundKilled, ItsSuccessorTakesOverTheVoiceAndTheDuckingAndStopGivesTheLevelBack) {
    ASSERT_TRUE(runUntil([&] { return volumeOf("music") == lowered; })) << "the music was not lowered";
    ASSERT_TRUE(speaks(1));
    const auto first = outsounds();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(recordOf(first[0])));

    const auto generation = service->capture().tapGeneration();
    ::kill(first[0], SIGKILL);
    ASSERT_TRUE(runUntil(
        [&] {
            const auto now = outsounds();
            return service->capture().tapGeneration() > generation && service->tap() && now.size() == 1 &&
                   now[0] != first[0];
        },
        2s))
        << "no successor within 2 s: " << service->message().value_or("");
    EXPECT_EQ(service->status(), Service::Status::listening);
    const auto successor = outsounds()[0];
    // The successor has given back what the killed one lowered and lowers it itself, from the user's level.
    EXPECT_TRUE(runUntil(
        [&] { return !std::filesystem::exists(recordOf(first[0])) && std::filesystem::exists(recordOf(successor)); },
        2s));
    EXPECT_TRUE(runUntil([&] { return volumeOf("music") == lowered; }, 2s));

    EXPECT_TRUE(speaks(2)) << "the voice is back for the next sentence";
    EXPECT_EQ(outsounds(), std::vector<pid_t>{successor});

    service->stop();
    EXPECT_TRUE(runUntil([&] { return volumeOf("music") == PA_VOLUME_NORM; }, 2s))
        << "the music stays at " << volumeOf("music").value_or(0);
    EXPECT_TRUE(runUntil([&] { return outsounds().empty(); }, 5s));
}

}  // namespace
}  // namespace tolvex::test
