/*
 * Checks which steps runDictationCheck and runInterpreterCheck take, and in which order, for given
 * environment values. The values go in as a map, the return value says whether a switch applied,
 * and the Recorder's `calls` is the trace that is compared. Continuations normally run at once;
 * one test holds the pause back to see what waits for it, and another puts a real DemoRecorder on
 * a manual clock and reads the timeline it leaves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "DebugRecorder.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using test::Recorder;

TEST(DebugSystem, TheDictationSwitchesRunTheirCheckAndEndTheApp) {
    // `ran` is the expected return value and `calls` the whole trace in order. A case that does
    // not run must leave the trace empty.
    struct Case {
        DebugEnvironment::Values values;
        bool ran;
        std::vector<std::string> calls;
    };
    // The value is matched in more than one way. Exactly "1" shortens the pause to 1 second, while
    // "11" gets the usual 3. "twice" raises the start check from 1 cycle to 3, "front" activates
    // the app first, and "spaces" takes the place of the start check even beside "twice". When a
    // file and the check are both set, the check wins and the file is not dictated; the live
    // switch alone starts nothing.
    for (const auto& [values, ran, calls] : {
             Case{{{"TOLVEX_CHECK_DICTATION", "1"}}, true, {"pause 1", "start 1", "terminate"}},
             Case{{{"TOLVEX_CHECK_DICTATION", "11"}}, true, {"pause 3", "start 1", "terminate"}},
             Case{{{"TOLVEX_CHECK_DICTATION", "twice"}}, true, {"pause 3", "start 3", "terminate"}},
             Case{{{"TOLVEX_CHECK_DICTATION", "front twice"}}, true, {"activate", "pause 3", "start 3", "terminate"}},
             Case{{{"TOLVEX_CHECK_DICTATION", "spaces twice"}}, true, {"pause 3", "spaces", "terminate"}},
             Case{{{"TOLVEX_CHECK_DICTATION", ""}}, true, {"pause 3", "start 1", "terminate"}},
             Case{{{"TOLVEX_DICTATE_FILE", "/tmp/speech.flac"}},
                  true,
                  {"dictate /tmp/speech.flac", "pause 1", "capture dictation.png", "terminate"}},
             Case{{{"TOLVEX_DICTATE_FILE", "/tmp/a.wav"}, {"TOLVEX_CHECK_DICTATION", "1"}},
                  true,
                  {"pause 1", "start 1", "terminate"}},
             Case{{{"TOLVEX_DICTATE_LIVE", "realtime"}}, false, {}},
             Case{{}, false, {}},
         }) {
        // A fresh recorder for each case keeps the traces apart.
        Recorder recorder;
        EXPECT_EQ(runDictationCheck(values, recorder.system()), ran) << testing::PrintToString(values);
        EXPECT_EQ(recorder.calls, calls) << testing::PrintToString(values);
    }
}

TEST(DebugSystem, TheInterpreterFileIsRunOncePerProviderInItsWindowThenTheMainWindowIsPicturedAndTheAppEnds) {
    struct Case {
        DebugEnvironment::Values values;
        bool ran;
        std::vector<std::string> calls;
    };
    // One interpretFile call gets the whole provider list. The list is split at commas and blank
    // pieces are dropped, so ",api,,local," gives "api local" in the order written; when unset it
    // is "local api", and the target is "ru". Providers without a file start nothing.
    for (const auto& [values, ran, calls] : {
             Case{{{"TOLVEX_INTERPRET_FILE", "/tmp/talk.wav"}},
                  true,
                  {"open window", "interpret /tmp/talk.wav into ru by local api", "check window", "show main",
                   "pause 2.5", "capture main.png", "terminate"}},
             Case{{{"TOLVEX_INTERPRET_FILE", "/tmp/talk.wav"},
                   {"TOLVEX_INTERPRET_PROVIDERS", ",api,,local,"},
                   {"TOLVEX_SNAPSHOT_TARGET", "de"},
                   {"TOLVEX_SNAPSHOT_SIZE", "700x640"},
                   {"TOLVEX_SNAPSHOT_MAIN_SIZE", "1200x780"}},
                  true,
                  {"open window 700x640", "interpret /tmp/talk.wav into de by api local", "check window 700x640",
                   "show main 1200x780", "pause 2.5", "capture main.png", "terminate"}},
             Case{{{"TOLVEX_INTERPRET_FILE", "/tmp/talk.wav"}, {"TOLVEX_INTERPRET_PROVIDERS", ""}},
                  true,
                  {"open window", "interpret /tmp/talk.wav into ru by", "check window", "show main", "pause 2.5",
                   "capture main.png", "terminate"}},
             Case{{{"TOLVEX_INTERPRET_PROVIDERS", "local"}}, false, {}},
         }) {
        Recorder recorder;
        EXPECT_EQ(runInterpreterCheck(values, recorder.system()), ran) << testing::PrintToString(values);
        EXPECT_EQ(recorder.calls, calls) << testing::PrintToString(values);
    }
}

TEST(DebugSystem, WithADemoFolderTheInterpreterRunsAreRecordedFromASecondAfterTheWindowOpened) {
    const test::TempDir dir;
    ManualClock clock;
    Recorder recorder;
    recorder.values = {{"TOLVEX_INTERPRET_FILE", "/tmp/talk.wav"},
                       {"TOLVEX_INTERPRET_PROVIDERS", "api"},
                       {"TOLVEX_DEMO_DIR", (dir / "demo").string()}};
    DebugSystem system = recorder.system();
    // Recorder leaves this callback out, so the test adds it to its own copy. It holds the clock
    // and the system by reference, and a message from the real recorder would land in `calls` and
    // fail the comparison.
    system.demoRecorder = [&](const DebugEnvironment::Values& values) {
        return DemoRecorder::make(values, clock, system.print);
    };
    EXPECT_TRUE(runInterpreterCheck(recorder.values, system));
    // The pause and "record window" come between opening the window and the run, and the frame is
    // put back before the window is checked, so the check sees the window as it was.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"open window", "pause 1", "record window",
                                        "interpret /tmp/talk.wav into ru by api into the demo", "put the frame back",
                                        "check window", "show main", "pause 2.5", "capture main.png", "terminate"}));
    std::ifstream timeline(dir / "demo" / "timeline.json");
    // With exceptions turned off, a missing or broken file gives a discarded value, which fails
    // the comparison below instead of throwing.
    const auto written = nlohmann::json::parse(timeline, nullptr, false);
    // The stamp is 0 although a pause of 1 second came first: that pause moves the Recorder's own
    // `time`, not the manual clock.
    EXPECT_EQ(written, (nlohmann::json{{"events", {{{"at_ms", 0}, {"event", "audio_start"}}}}}));
}

TEST(DebugSystem, TheChecksGoOnOnlyWhenTheirPauseHasEnded) {
    // Only the first entry has to name the tuple type; the braced ones after it take that type.
    for (const auto& [values, before, after] : {
             std::tuple<DebugEnvironment::Values, std::vector<std::string>, std::vector<std::string>>{
                 {{"TOLVEX_CHECK_DICTATION", "front"}}, {"activate"}, {"start 1", "terminate"}},
             {{{"TOLVEX_DICTATE_FILE", "/tmp/speech.flac"}},
              {"dictate /tmp/speech.flac"},
              {"capture dictation.png", "terminate"}},
             {{{"TOLVEX_INTERPRET_FILE", "/tmp/talk.wav"}},
              {"open window", "interpret /tmp/talk.wav into ru by local api", "check window", "show main"},
              {"capture main.png", "terminate"}},
         }) {
        Recorder recorder;
        DebugSystem system = recorder.system();
        std::vector<DebugSystem::Then> held;
        // Keeps the continuation instead of running it, so the chain stops at the pause until the
        // test goes on.
        system.pause = [&held](double, DebugSystem::Then then) { held.push_back(std::move(then)); };
        // The second check runs only if the first returns false, so each entry goes through the
        // one check it is meant for.
        runDictationCheck(values, system) || runInterpreterCheck(values, system);
        EXPECT_EQ(recorder.calls, before) << testing::PrintToString(values);
        // Exactly one pause must be waiting; this also guards the call of front() below.
        ASSERT_EQ(held.size(), 1U) << testing::PrintToString(values);
        // Cleared so that the next comparison sees only what the continuation did.
        recorder.calls.clear();
        held.front()();
        EXPECT_EQ(recorder.calls, after) << testing::PrintToString(values);
    }
}

TEST(DebugSystem, ARelativeFileIsTakenFromTheWorkingFolder) {
    Recorder recorder;
    runDictationCheck({{"TOLVEX_DICTATE_FILE", "speech.wav"}}, recorder.system());
    // front() on an empty list is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front(), "dictate " + (std::filesystem::current_path() / "speech.wav").string());
}

}  // namespace
}  // namespace tolvex
