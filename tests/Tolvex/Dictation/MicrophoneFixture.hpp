#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "support/ChildProcess.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// A private sound server whose default source "mic" hears what plays on the output "one", as a microphone would
// hear the room, and a main queue that the test runs by hand.
class MicrophoneFixture : public ::testing::Test {
protected:
    MicrophoneFixture() {
        MainQueue::install(main);
        micModule = loadSource("mic", "one.monitor", "Microphone");
        pulse.pactl({"set-default-source", "mic"});
    }
    ~MicrophoneFixture() override { MainQueue::install(nullptr); }

    // Loads a source that records `master` under `name` with `description`; answers its module's index.
    std::string loadSource(const std::string& name, const std::string& master, const std::string& description) {
        auto index = pulse.pactl({"load-module", "module-remap-source", "master=" + master, "source_name=" + name,
                                  "source_properties='device.description=\"" + description + "\"'"});
        while (!index.empty() && index.back() == '\n') index.pop_back();
        return index;
    }

    // Plays `file` on the output "one" until the test ends; answers the player.
    //
    // An output that nobody asked for a short latency renders in blocks of two seconds, and only at the end of such a
    // block does it take up a shorter one: the first sound a recording of its monitor gets may come that late.
    // Sound cards are not like that, so tests that time a recording wait for its first chunk.
    ChildProcess& play(const std::filesystem::path& file) {
        players.push_back(std::make_unique<ChildProcess>("paplay", std::vector<std::string>{"--device=one", file}));
        return *players.back();
    }

    // A sine of `amplitude` at `frequency` for a minute, as a WAV file of 32-bit floats at 48 kHz.
    std::filesystem::path toneFile(double frequency, double amplitude) {
        const auto file = folder / ("tone-" + std::to_string(static_cast<int>(frequency)) + ".wav");
        ChildProcess sox("sox", {"-n", "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32", file.string(),
                                 "synth", "60", "sine", std::to_string(frequency), "vol", std::to_string(amplitude)});
        EXPECT_EQ(sox.wait(), 0);
        return file;
    }

    // Runs the main queue's jobs on this thread until `done` holds or `limit` has passed; answers `done()`.
    bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // A false alarm of GCC 12 at -Og inside std::stop_source's constructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        std::stop_source expired;
#pragma GCC diagnostic pop
        std::jthread timer([&expired, limit](std::stop_token finished) {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait_for(lock, finished, limit, [] { return false; });
            expired.request_stop();
        });
        return main->runUntil(done, expired.get_token());
    }

    // The indexes of the recordings this system made ("Tolvex microphone"), among the server's source outputs
    // (the sources made by modules record their masters too).
    std::vector<std::string> recordings() {
        const auto text = pulse.pactl({"list", "source-outputs"});
        const std::string heading = "Source Output #";
        std::vector<std::string> found;
        for (auto at = text.find(heading); at != std::string::npos;) {
            const auto next = text.find(heading, at + 1);
            const auto block = text.substr(at, next - at);
            if (block.find("media.name = \"Tolvex microphone\"") != std::string::npos) {
                found.push_back(block.substr(heading.size(), block.find('\n') - heading.size()));
            }
            at = next;
        }
        return found;
    }

    TempDir folder;
    PulseAudioFixture pulse;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::vector<std::unique_ptr<ChildProcess>> players;
    std::string micModule;  // the index of the module that made "mic"
};

}  // namespace tolvex::test
