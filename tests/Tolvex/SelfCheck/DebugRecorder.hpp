/*
 * Builds a DebugSystem whose callbacks append a line of text to `calls` instead of acting, so that
 * a test can compare a whole run with a list of strings. Callbacks that take a continuation run it
 * before they return, which lets a chain of steps finish inside the call that started it. The
 * lambdas hold `this`, so the recorder has to stay in place and outlive each system it hands out.
 * A test may replace single callbacks in the returned system to hold a step back or to use a real
 * part.
 */
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "SelfCheck/DebugSystem.hpp"

namespace tolvex::test {

// A debug record that writes down what the harness asks of it.
struct Recorder {
    DebugEnvironment::Values values;  // what `environment` answers
    std::vector<std::string> calls;
    Clock::Instant time{};  // what `now` answers: each pause and later call moves it on

    // The leading space is part of the result, so an unset size adds nothing: "open window"
    // against "open window 700x640".
    static std::string sizeOf(const DebugEnvironment::Values& values) {
        const auto size = values.find("TOLVEX_SNAPSHOT_SIZE");
        return size == values.end() ? "" : " " + size->second;
    }

    // Designated initializers have to follow the order in which DebugSystem declares its members.
    // A member not named here, such as demoRecorder, keeps its default until a test sets it.
    DebugSystem system() {
        return {
            .environment = [this] { return values; },
            .terminate = [this] { calls.push_back("terminate"); },
            .exit = [this](int status) { calls.push_back("exit " + std::to_string(status)); },
            .pause =
                [this](double seconds, const DebugSystem::Then& then) {
                    // A stream prints 1.0 as "1" and 2.5 as "2.5", where std::to_string would give
                    // "1.000000"; the expected lists rely on the short form.
                    std::ostringstream text;
                    text << "pause " << seconds;
                    calls.push_back(text.str());
                    // The cast cuts the fractional seconds down to whole ticks of the clock.
                    time += std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
                    // Runs last, so the pause stands in `calls` ahead of what its continuation
                    // adds, and `now` has already moved on.
                    then();
                },
            .print = [this](const std::string& line) { calls.push_back(line); },
            .setAppearance =
                [this](Appearance appearance) {
                    calls.push_back(appearance == Appearance::light ? "appearance light" : "appearance dark");
                },
            .setInitialText = [this](const std::string& text) { calls.push_back("initial text '" + text + "'"); },
            .showSettings = [this] { calls.push_back("show settings"); },
            .stallCheck = [this](const std::string& folder) { calls.push_back("stall check in '" + folder + "'"); },
            .snapshotSet = [this](const std::string& folder) { calls.push_back("snapshot set in '" + folder + "'"); },
            .settingsSnapshots =
                [this](const std::string& folder) { calls.push_back("settings snapshots in '" + folder + "'"); },
            .welcomeSnapshots =
                [this](const std::string& folder, const std::string& mode) {
                    // The text names the mode first, although the folder is the first argument.
                    calls.push_back("welcome snapshots of '" + mode + "' in '" + folder + "'");
                },
            .spacesCheck = [this] { calls.push_back("spaces"); },
            .startCheck = [this](int cycles) { calls.push_back("start " + std::to_string(cycles)); },
            .dictateFile = [this](const std::filesystem::path& file) { calls.push_back("dictate " + file.string()); },
            .interpretFile =
                [this](const std::filesystem::path& file, const std::string& target,
                       const std::vector<std::string>& providers, std::shared_ptr<DemoTimeline> demo,
                       std::function<void()> done) {
                    // Each provider brings its own leading space, so the line ends in "by" when
                    // the list has none.
                    std::string call = "interpret " + file.string() + " into " + target + " by";
                    for (const auto& provider : providers) call += " " + provider;
                    if (demo) {
                        // Leaves one event in the timeline, which a test can then look for in the
                        // written file. It has to come before `done`, which sets off the steps
                        // that follow the run.
                        demo->mark("audio_start", nlohmann::json::object());
                        call += " into the demo";
                    }
                    calls.push_back(call);
                    done();
                },
            .openInterpreter =
                [this](const DebugEnvironment::Values& values) { calls.push_back("open window" + sizeOf(values)); },
            .checkInterpreterWindow =
                [this](const DebugEnvironment::Values& values, const DebugSystem::Then& then) {
                    calls.push_back("check window" + sizeOf(values));
                    then();
                },
            .showMainWindow =
                [this](const DebugEnvironment::Values& values) {
                    // The main window has a size setting of its own, so sizeOf, which reads the
                    // other key, cannot serve here.
                    const auto size = values.find("TOLVEX_SNAPSHOT_MAIN_SIZE");
                    calls.push_back("show main" + (size == values.end() ? "" : " " + size->second));
                },
            .captureMainWindow = [this](const DebugEnvironment::Values&,
                                        const std::string& file) { calls.push_back("capture " + file); },
            .deviceCheck = [this](const std::string& value) { calls.push_back("device check '" + value + "'"); },
            .downloadCheck = [this](const std::string& folder) { calls.push_back("download check '" + folder + "'"); },
            .cpuCheck =
                [this](const std::string& id, const std::string& folder) {
                    calls.push_back("cpu check '" + id + "' in '" + folder + "'");
                },
            .now = [this] { return time; },
            .background =
                [](const std::function<void()>& work, const DebugSystem::Then& then) {
                    // Work and continuation run one after the other on the calling thread, so
                    // `calls` needs no lock and its order is fixed.
                    work();
                    then();
                },
            .pointerMask = [] { return 0U; },
            .raiseException = [this] { calls.push_back("raise"); },
            .outsoundBinary = [] { return std::optional<std::filesystem::path>(); },
            .later =
                [this](double seconds, const DebugSystem::Then& then) {
                    // Only the line is written before the continuation runs; `time` stays as it
                    // is.
                    std::ostringstream text;
                    text << "later " << seconds;
                    calls.push_back(text.str());
                    then();
                },
            .fetch =
                [this](const std::string& url, const std::function<void(HttpData, std::exception_ptr)>& then) {
                    calls.push_back("fetch " + url);
                    // The answer is a success each time: status 200, the body "ok" and no
                    // exception. A test of a failing fetch has to replace this callback.
                    then(HttpData{.body = "ok", .response = {.status = 200}}, nullptr);
                },
            .recordInterpreter =
                [this](DemoRecorder&, const DebugEnvironment::Values&) {
                    calls.push_back("record window");
                    // The harness gets a closure to call when the recording is over, so its place
                    // in `calls` shows when the window was restored.
                    return DebugSystem::Then([this] { calls.push_back("put the frame back"); });
                },
            .demoScene = [this](const DebugEnvironment::Values&,
                                const std::string& scene) { calls.push_back("demo scene " + scene); },
            .assistCheck = [this](const std::string& folder) { calls.push_back("assist check in '" + folder + "'"); },
            .activate = [this] { calls.push_back("activate"); },
        };
    }
};

}  // namespace tolvex::test
