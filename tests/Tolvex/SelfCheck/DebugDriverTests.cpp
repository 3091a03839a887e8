/*
 * Runs the debug mode with chosen switches over a recorder and compares the platform calls it
 * makes, in order. The helper run() passes in fixed facts, checks the two opening lines and
 * returns the rest, so the tests list just what a switch adds. Other tests ask directly which
 * check the switches choose, and the last two build the opening lines from facts of their own. The
 * recorder notes an exit or a raise and carries on, which is why calls can follow them in the
 * expected lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Concurrency/ManualMainQueue.hpp"
#include "DebugRecorder.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SelfCheck/DebugDriver.hpp"
#include "SelfCheck/DebugFacts.hpp"
#include "SelfCheck/DebugSwitches.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

using test::Recorder;

// These two lines must agree with what facts() returns, since run() compares them on each call.
const std::string archLine = "[arch] build x86_64, Mac arm64, Rosetta no, catalog a,b";
const std::string layoutLine = R"([layout] direction ltr, localizations ["en"], languages ["de_DE.UTF-8"])";

// Build and hardware differ on purpose of the line they make, and nothing is read from the
// machine, so the opening lines are the same wherever the tests run.
DebugFacts facts() {
    return {.build = CpuArchitecture::x86_64,
            .hardware = CpuArchitecture::arm64,
            .catalog = {"a", "b"},
            .localizations = {"en"},
            .languages = {"de_DE.UTF-8"}};
}

// What the driver asked of the platform after its two opening lines, for these switches.
std::vector<std::string> run(const DebugEnvironment::Values& values, const std::string& folder = "/tmp/shots") {
    Recorder recorder;
    recorder.values = values;
    // The exception check raises inside a job of the main queue.
    auto main = std::make_shared<ManualMainQueue>();
    // The queue has to be installed before the debug mode starts, because jobs posted during it
    // wait here until drain() runs them.
    MainQueue::install(main);
    runDebugMode(folder, recorder.system(), facts());
    main->drain();
    // The queue is shared by the whole process, so it is taken out again before the next run.
    MainQueue::install(nullptr);
    // This does not stop the function, so the reads below use at(), which throws on a list that is
    // too short instead of reading past its end.
    EXPECT_GE(recorder.calls.size(), 2U);
    EXPECT_EQ(recorder.calls.at(0), archLine);
    EXPECT_EQ(recorder.calls.at(1), layoutLine);
    // Leaves out the two opening lines compared above.
    return {recorder.calls.begin() + 2, recorder.calls.end()};
}

TEST(DebugDriver, EachSwitchAloneRunsItsCheck) {
    const std::vector<std::string> endsAtOnce{"terminate"};
    struct Case {
        std::string key, value;
        std::vector<std::string> calls;
    };
    // In the exception cases the delayed survival lines come before the raise, because the
    // recorder runs the delayed step at once while the raising job waits for the drain. Only the
    // exact value "caught" has the exception caught where it is raised. The copy case asks the
    // real system whether the app is trusted, so its expected line fits any machine.
    for (const auto& [key, value, calls] : {
             Case{"TOLVEX_CHECK_OUTSOUND", "", {"[permission] system audio: could not check in 0 ms", "exit 0"}},
             Case{"TOLVEX_CHECK_TAP", "parec", {"[tap] no outsound", "exit 1"}},
             Case{"TOLVEX_CHECK_EXCEPTION",
                  "caught",
                  {"later 2", "[exception] survived the main-actor check", "exit 0",
                   "[exception] raising inside a main-actor task, caught where raised", "raise",
                   "[exception] caught: nothing"}},
             Case{"TOLVEX_CHECK_EXCEPTION",
                  "Caught",
                  {"later 2", "[exception] survived the main-actor check", "exit 0",
                   "[exception] raising inside a main-actor task", "raise"}},
             Case{"TOLVEX_MEASURE_DEVICES", "voice", {"device check 'voice'"}},
             Case{"TOLVEX_CHECK_COPY",
                  "1",
                  {"pause 1",
                   std::string("[copy] frontmost: ?, trusted: ") + (TextSystem::system.isTrusted() ? "true" : "false"),
                   "[copy] accessibility: \"\"", "[copy] ⌘C: nothing copied", "[copy] modifiers left: 0 (0: none)",
                   "terminate"}},
             Case{"TOLVEX_DEMO_SCENE", "translate", {"demo scene translate"}},
             Case{"TOLVEX_ASSIST_CHECK", "1", {"assist check in '/tmp/shots'"}},
             Case{"TOLVEX_CHECK_URL",
                  "https://example.org/a",
                  {"fetch https://example.org/a", "[url] https://example.org/a: HTTP 200, 2 bytes", "terminate"}},
             Case{"TOLVEX_CHECK_DOWNLOAD", "/tmp/models", {"download check '/tmp/models'"}},
             Case{"TOLVEX_CHECK_SESSIONS", "", {"stall check in '/tmp/shots'"}},
             Case{"TOLVEX_CHECK_CPU", "abc", {"cpu check 'abc' in '/tmp/shots'"}},
             Case{"TOLVEX_INTERPRET_FILE",
                  "/tmp/talk.wav",
                  {"open window", "interpret /tmp/talk.wav into ru by local api", "check window", "show main",
                   "pause 2.5", "capture main.png", "terminate"}},
             Case{"TOLVEX_CHECK_DICTATION", "1", {"pause 1", "start 1", "terminate"}},
             Case{"TOLVEX_DICTATE_FILE",
                  "/tmp/speech.wav",
                  {"initial text ''", "show main", "dictate /tmp/speech.wav", "pause 1", "capture dictation.png",
                   "terminate"}},
             Case{"TOLVEX_SNAPSHOT_WELCOME", "local", {"welcome snapshots of 'local' in '/tmp/shots'"}},
             Case{"TOLVEX_SNAPSHOT_SETTINGS", "1", {"settings snapshots in '/tmp/shots'"}},
         }) {
        SCOPED_TRACE(key + "=" + value);
        EXPECT_EQ(run({{key, value}}), calls);
    }
}

// The switches are looked at in a fixed order, whatever else is set: tap comes before copy, url
// before download, interpretFile before dictation, and welcome before settings.
TEST(DebugDriver, TheFirstSwitchPresentDecides) {
    struct Case {
        DebugEnvironment::Values values;
        std::optional<DebugCheck> chosen;
    };
    // For most of these keys presence is enough, even with an empty value, as with the stall
    // check. The address is different: "not a url" or an empty value is passed over and the next
    // switch decides. The theme and the text choose no check at all.
    for (const auto& [values, chosen] : {
             Case{{}, std::nullopt},
             Case{{{"TOLVEX_SNAPSHOT_THEME", "dark"}, {"TOLVEX_SNAPSHOT_TEXT", "Hi"}}, std::nullopt},
             Case{{{"TOLVEX_CHECK_TAP", "parec"}, {"TOLVEX_CHECK_COPY", ""}}, DebugCheck::tap},
             Case{{{"TOLVEX_CHECK_URL", "not a url"}, {"TOLVEX_CHECK_DOWNLOAD", "/tmp/m"}}, DebugCheck::download},
             Case{{{"TOLVEX_CHECK_URL", ""}, {"TOLVEX_CHECK_SESSIONS", ""}}, DebugCheck::stall},
             Case{{{"TOLVEX_CHECK_URL", "http://localhost:8080/x"}, {"TOLVEX_CHECK_DOWNLOAD", "/tmp/m"}},
                  DebugCheck::url},
             Case{{{"TOLVEX_CHECK_URL", "not a url"}}, std::nullopt},
             Case{{{"TOLVEX_INTERPRET_FILE", "/a.wav"}, {"TOLVEX_CHECK_DICTATION", "1"}}, DebugCheck::interpretFile},
             Case{{{"TOLVEX_DICTATE_FILE", "/a.wav"}, {"TOLVEX_CHECK_DICTATION", "1"}}, DebugCheck::dictation},
             Case{{{"TOLVEX_SNAPSHOT_SETTINGS", "1"}, {"TOLVEX_SNAPSHOT_WELCOME", ""}}, DebugCheck::welcome},
             Case{{{"TOLVEX_SNAPSHOT_SETTINGS", ""}}, DebugCheck::settings},
         }) {
        EXPECT_EQ(DebugSwitches::chosen(values), chosen) << testing::PrintToString(values);
    }
}

TEST(DebugDriver, TheThemeIsAppliedBeforeTheCheckAndOnlyExactlyLightIsLight) {
    struct Case {
        DebugEnvironment::Values values;
        std::vector<std::string> calls;
    };
    // Without the switch the appearance is left alone. Once it is set, anything but "light" gives
    // dark, including "Light" and an empty value.
    for (const auto& [values, calls] : {
             Case{{}, {"snapshot set in '/tmp/shots'"}},
             Case{{{"TOLVEX_SNAPSHOT_THEME", "light"}}, {"appearance light", "snapshot set in '/tmp/shots'"}},
             Case{{{"TOLVEX_SNAPSHOT_THEME", "Light"}}, {"appearance dark", "snapshot set in '/tmp/shots'"}},
             Case{{{"TOLVEX_SNAPSHOT_THEME", ""}}, {"appearance dark", "snapshot set in '/tmp/shots'"}},
             Case{{{"TOLVEX_SNAPSHOT_THEME", "light"}, {"TOLVEX_SNAPSHOT_SETTINGS", "hotkeys"}},
                  {"appearance light", "settings snapshots in '/tmp/shots'"}},
         }) {
        EXPECT_EQ(run(values), calls) << testing::PrintToString(values);
    }
}

TEST(DebugDriver, AnEmptyFolderIsAFolderToo) {
    // An empty path is passed on as it is, both to the full snapshot set and to a single check.
    EXPECT_EQ(run({}, ""), std::vector<std::string>{"snapshot set in ''"});
    EXPECT_EQ(run({{"TOLVEX_CHECK_SESSIONS", "1"}}, ""), std::vector<std::string>{"stall check in ''"});
}

TEST(DebugDriver, TheDictationCheckShowsTheWindowsItsWordsNameInOrder) {
    struct Case {
        std::string value;
        std::vector<std::string> calls;
    };
    // The windows open in a fixed order, not in that of the words: "settings front main" still
    // shows main first, then the settings, then activates the app. The word "spaces" replaces the
    // start of the dictation, and capitals are not recognised, so "Main Settings" opens nothing.
    for (const auto& [value, calls] : {
             Case{"settings front main", {"show main", "show settings", "activate", "pause 3", "start 1", "terminate"}},
             Case{"main spaces", {"show main", "pause 3", "spaces", "terminate"}},
             Case{"Main Settings", {"pause 3", "start 1", "terminate"}},
         }) {
        EXPECT_EQ(run({{"TOLVEX_CHECK_DICTATION", value}}), calls) << value;
    }
}

TEST(DebugFacts, TheArchLineNamesTheCatalogue) {
    // The build is not set in this test, so the expected x86_64 is the default that the facts
    // carry.
    DebugFacts shipped;
    shipped.hardware = CpuArchitecture::x86_64;
    // Reads the catalogue from the real resource file, so a change to its models or their order
    // has to be repeated in the expected line.
    for (const auto& model : LocalLlmCatalog(SharedData(SharedData::resourceFile())).models)
        shipped.catalog.push_back(model.id);
    EXPECT_EQ(shipped.archLine(), "[arch] build x86_64, Mac x86_64, Rosetta no, catalog qwen2.5-1.5b-instruct");
    // With no models the line still ends in "catalog " and its blank.
    DebugFacts empty;
    empty.hardware = CpuArchitecture::arm64;
    empty.translated = true;
    EXPECT_EQ(empty.archLine(), "[arch] build x86_64, Mac arm64, Rosetta yes, catalog ");
}

TEST(DebugFacts, TheLayoutLineListsTheLanguages) {
    DebugFacts one;
    one.localizations = {"ru"};
    one.languages = {"ru_RU.UTF-8"};
    EXPECT_EQ(one.layoutLine(), R"([layout] direction ltr, localizations ["ru"], languages ["ru_RU.UTF-8"])");
    DebugFacts four;
    four.rightToLeft = true;
    four.localizations = {"ar"};
    // Only the first three languages are printed, so "en" is missing from the expected line.
    four.languages = {"ar", "fr", "de", "en"};
    EXPECT_EQ(four.layoutLine(), R"([layout] direction rtl, localizations ["ar"], languages ["ar", "fr", "de"])");
    // An empty list prints as [] and does not drop the field.
    four.languages.clear();
    EXPECT_EQ(four.layoutLine(), R"([layout] direction rtl, localizations ["ar"], languages [])");
}

}  // namespace
}  // namespace tolvex
