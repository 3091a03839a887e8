/*
 * Checks the device list, the change notifications and the list of processes using audio against a
 * PulseAudio server that the tests control. Sources are loaded, unloaded or cut off through the
 * fixture, and what the program reports is compared with the known setup or with pactl's own
 * output. Notifications arrive through the main queue, which the test thread has to run itself, so
 * waiting for events goes through runMainUntil() and drain(). Checks that nothing more happens
 * sleep first and then drain, to give late events time to show up.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AudioDevices.hpp"
#include "Audio/AudioProcesses.hpp"
#include "Audio/AudioRecorder.hpp"
#include "Tolvex/Dictation/MicrophoneFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

using AudioDevicesTest = test::MicrophoneFixture;

// The index the server gave the source `name`, from pactl.
std::string sourceIndex(test::PulseAudioFixture& pulse, const std::string& name) {
    // Fields are separated by tabs, so searching for the name with a tab on both sides cannot
    // match part of a longer name. In "0\tone.monitor\t…\n2\tmic\t…", looking for "mic" finds the
    // tab after the 2, and the text from the line's start up to it is "2". On the first line no
    // newline precedes the match, so the index starts at 0.
    const auto text = pulse.pactl({"list", "short", "sources"});
    const auto at = text.find("\t" + name + "\t");
    if (at == std::string::npos) return "";
    const auto start = text.rfind('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1, at - (start == std::string::npos ? 0 : start + 1));
}

// "Tolvex tap" is left out while "My Tolvex headset" stays: having the name somewhere in the
// description is not enough to hide a source. The comparison also fixes the order, and the
// Cyrillic and emoji description must come through unchanged.
TEST_F(AudioDevicesTest, InputsLeaveOutMonitorsAndThisSystemsOwnSources) {
    loadSource("russian", "two.monitor", "Микрофон 🎙");
    loadSource("tap", "two.monitor", "Tolvex tap");
    loadSource("mine", "two.monitor", "My Tolvex headset");
    EXPECT_EQ(AudioDevices::inputs(),
              (std::vector<AudioDevices::Input>{
                  {"mic", "Microphone"}, {"russian", "Микрофон 🎙"}, {"mine", "My Tolvex headset"}}));
}

// Unlike inputs(), the lookup covers monitors too, hence "one.monitor". Unknown and empty names
// give no id.
TEST_F(AudioDevicesTest, FindsTheIdOfAnySourceByItsName) {
    for (const std::string name : {"mic", "one.monitor"}) {
        const auto id = AudioDevices::id(name);
        ASSERT_TRUE(id) << name;
        EXPECT_EQ(std::to_string(*id), sourceIndex(pulse, name)) << name;
    }
    EXPECT_EQ(AudioDevices::id("no-such-source"), std::nullopt);
    EXPECT_EQ(AudioDevices::id(""), std::nullopt);
}

TEST_F(AudioDevicesTest, WithoutAServerThereAreNoInputs) {
    pulse.killDaemon();
    EXPECT_TRUE(AudioDevices::inputs().empty());
    EXPECT_EQ(AudioDevices::id("mic"), std::nullopt);
}

TEST_F(AudioDevicesTest, ChangesComeOnTheMainThreadOncePerSourceUntilDropped) {
    const auto test = std::this_thread::get_id();
    int events = 0;
    bool onMainThread = true;
    auto changes = AudioDevices::changes([&] {
        ++events;
        // Once false, this stays false, so a single event on a wrong thread fails the test even if
        // later ones are right.
        onMainThread = onMainThread && std::this_thread::get_id() == test;
    });
    // Each step and how many events there are after it: a source comes, goes, and two come at once.
    std::string first;
    const std::vector<std::pair<std::function<void()>, int>> steps{
        {[&] { first = loadSource("first", "two.monitor", "First"); }, 1},
        {[&] {
             // Needs the module that the first step stored in `first`, so the steps must run in
             // this order.
             pulse.pactl({"unload-module", first});
         },
         2},
        {[&] {
             loadSource("second", "two.monitor", "Second");
             loadSource("third", "two.monitor", "Third");
         },
         4},
    };
    for (const auto& [step, expected] : steps) {
        step();
        // The wait ends as soon as the total is reached, so it would not notice surplus events.
        // The pause and drain after it let those arrive, and the exact comparison then catches
        // them.
        EXPECT_TRUE(runMainUntil([&] { return events >= expected; }));
        std::this_thread::sleep_for(300ms);
        main->drain();
        EXPECT_EQ(events, expected);
    }
    EXPECT_TRUE(onMainThread);

    // Dropping the subscription must end the callbacks: the fourth source is loaded afterwards and
    // the total has to stay at 4.
    changes.reset();
    loadSource("fourth", "two.monitor", "Fourth");
    std::this_thread::sleep_for(500ms);
    main->drain();
    EXPECT_EQ(events, 4);
}

TEST_F(AudioDevicesTest, ProcessesThatPlayOrRecordShowWithTheirPids) {
    auto& player = play(toneFile(440, 0.1));
    test::ChildProcess recorder("parec", {"--device=mic"});
    const auto sameProcess = [](const AudioProcesses::Entry& entry) { return entry.pid == getpid(); };
    // Two recordings of this process are one entry.
    AudioRecorder first;
    AudioRecorder second;
    first.start(std::nullopt, false);
    second.start(std::nullopt, false);

    std::vector<AudioProcesses::Entry> active;
    // Streams take a moment to appear, so the list is polled. Four streams must give three
    // entries: the player, parec and this process, whose two recordings count once. `active` keeps
    // the last reading for the failure message and the checks below.
    ASSERT_TRUE(test::waitFor([&] {
        active = AudioProcesses::active();
        return active.size() == 3;
    })) << AudioProcesses::describe(active);
    const auto selfName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const auto ours = std::ranges::find_if(active, sameProcess);
    ASSERT_NE(ours, active.end());
    // The two flags are playing, then recording: this process just records, so it has false and
    // true.
    EXPECT_EQ(*ours, (AudioProcesses::Entry{getpid(), selfName, false, true}));
    // paplay and parec are names of one program, pacat, which gives no id of its own.
    EXPECT_NE(std::ranges::find(active, AudioProcesses::Entry{player.pid(), "pacat", true, false}), active.end());
    EXPECT_NE(std::ranges::find(active, AudioProcesses::Entry{recorder.pid(), "pacat", false, true}), active.end());
    const auto text = AudioProcesses::describe(active);
    EXPECT_NE(text.find("pacat (pid " + std::to_string(player.pid()) + ", out)"), std::string::npos) << text;
    EXPECT_NE(text.find("pacat (pid " + std::to_string(recorder.pid()) + ", in)"), std::string::npos) << text;
    first.stop();
    second.stop();
}

// Runs without the fixture: PULSE_SERVER names a socket that does not exist, so there is no server
// to ask and the list must be empty.
TEST(AudioProcessesWithoutServer, ListsNothing) {
    test::ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    EXPECT_TRUE(AudioProcesses::active().empty());
}

}  // namespace
}  // namespace tolvex
