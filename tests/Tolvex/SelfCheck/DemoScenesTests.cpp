/*
 * Plays the demo scenes in one process, with every service replaced by a lambda that answers at
 * once. SceneBench::play hands the scene its services, host window, recorder and script. Waits and
 * background work run inline, so the scene has reported its end by the time play returns. The
 * tests then compare what the run left in the bench: printed lines, service calls, pauses, the
 * recorded timeline and the editor's text. Play has to come before events(), which reads the
 * timeline file from the bench's folder. The last test plays nothing and checks how a script's
 * title, rows and host height are read.
 */
#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "SelfCheck/DemoHost.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SelfCheck/DemoSceneCheck.hpp"
#include "SelfCheck/DemoScenes.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;

// The scenes over services that write down what they are asked, with instant waits.
struct SceneBench {
    // The folder and the clock stand before the recorder because its initialiser uses both, and
    // members are initialised in the order they are declared.
    test::TempDir dir;
    ManualClock clock;
    std::shared_ptr<DemoRecorder> recorder = std::make_shared<DemoRecorder>(dir.path(), clock);
    DemoHost host{"Message", {}, QSize(680, 350), std::nullopt};
    // What the scene printed is kept apart from what it asked of the services and the host, so a
    // test can compare either list whole.
    std::vector<std::string> lines, calls;
    // Pauses of the scene itself, in seconds; those of the host, below, are in milliseconds.
    std::vector<double> sleeps;
    std::vector<int> hostSleeps;
    // The switches start on the side that lets a scene succeed, so a case turns off just the one
    // it is about.
    bool front = true;
    bool watcherStarts = true, watcherRunning = false, cardShows = true, ghostShows = true;
    // Empty unless a test sets it, whatever the script selects; a translate scene left with this
    // default ends without a translation.
    std::optional<std::string> selection;
    const std::thread::id mainThread = std::this_thread::get_id();
    // The one translation the services share: translate fills it, retranslate changes its target
    // and the scene reads it back through translation.
    DemoSceneCalls::Translation job;
    std::optional<QRect> screen = QRect(0, 0, 1366, 768);

    SceneBench() {
        host.comeForward = [this](DemoHost&) { calls.push_back("come forward"); };
        host.inFront = [this](const DemoHost&) { return front; };
        // Going on within the call keeps the host synchronous: its typing and its growing
        // selection are over when the outermost call returns.
        host.sleep = [this](int ms, std::function<void()> then) {
            hostSleeps.push_back(ms);
            then();
        };
    }

    // The lambdas hold this bench's address, so it must outlive the scenes and stay where it is.
    // The overlay windows are all null here, so a scene has to manage without them.
    DemoSceneCalls services() {
        return {
            .samples = [](const fs::path& file) -> std::optional<std::vector<float>> {
                if (file.string().starts_with("missing")) return std::nullopt;
                // A second's worth at 16 kHz, each sample holding the length of the file's path.
                // That lets dictate tell files apart: "a.wav" has 5 characters and becomes
                // "said5", "bb.wav" has 6 and becomes "said6".
                return std::vector<float>(16'000, float(file.string().size()));
            },
            .dictate =
                [this](std::vector<float> samples, std::function<void(const std::string&)> insert,
                       std::function<void()> then) {
                    calls.push_back("dictate " + std::to_string(samples.size()));
                    insert("said" + std::to_string(int(samples[0])));
                    then();
                },
            .selection =
                [this] {
                    // Leaves a trace only when the read happens on the thread that built the
                    // bench, so an exact comparison of the calls also shows that the selection was
                    // read in the background.
                    if (std::this_thread::get_id() == mainThread) calls.push_back("selection read on the main thread");
                    return selection;
                },
            .translate =
                [this](const std::string& text, const std::optional<std::string>& target) {
                    calls.push_back("translate '" + text + "' into " + target.value_or("(the setting)"));
                    job.target = target.value_or("ru");
                    // An empty text leaves the job with neither result nor error, which the scene
                    // reports as "timed out".
                    if (!text.empty()) job.result = "перевод";
                    return true;
                },
            .retranslate =
                [this](const std::string& target) {
                    calls.push_back("again into " + target);
                    // The result stays as it was, so each further language prints the same
                    // "перевод" and only the target in the line differs.
                    job.target = target;
                },
            .translation = [this] { return job; },
            .assistRunning = [this] { return watcherRunning; },
            .startWatcher =
                [this] {
                    calls.push_back("start watcher");
                    // With watcherStarts off the watcher stays stopped, and requestOnDemand then
                    // refuses although cardShows is still true.
                    watcherRunning = watcherStarts;
                },
            .requestOnDemand =
                [this](const std::string& kind) {
                    calls.push_back("ask " + kind);
                    return watcherRunning;
                },
            .cardVisible = [this] { return cardShows; },
            .ghostVisible = [this] { return ghostShows; },
            .applyFix =
                [this] {
                    calls.push_back("apply");
                    // Replaces the whole text whatever was typed, so "fixed" in the editor shows
                    // that the fix was applied.
                    host.editor().setPlainText("fixed");
                },
            .acceptGhost =
                [this] {
                    calls.push_back("accept");
                    // The text goes in at the cursor, so the cursor is moved first to have " done"
                    // follow what was typed.
                    host.editor().moveCursor(QTextCursor::End);
                    host.editor().insertPlainText(" done");
                },
            .pill = [] { return nullptr; },
            .quickPanel = [] { return nullptr; },
            .indicator = [] { return nullptr; },
            .ghost = [] { return nullptr; },
            .card = [] { return nullptr; },
        };
    }

    std::optional<bool> play(const std::string& scene, nlohmann::json script) {
        auto scenes = std::make_shared<DemoScenes>(DemoScenes{
            .calls = services(),
            .recorder = recorder,
            .host = host,
            .script = std::move(script),
            .screen = [this] { return screen; },
            .sleep =
                [this](double seconds, std::function<void()> then) {
                    sleeps.push_back(seconds);
                    then();
                },
            .background =
                [](std::function<void()> work, std::function<void()> then) {
                    // A real thread, so that the selection is read off the main one, but joined at
                    // once, so that the continuation runs on the caller's thread and in a fixed
                    // order.
                    std::thread(std::move(work)).join();
                    then();
                },
            .print = [this](const std::string& line) { lines.push_back(line); },
            .jitter = [] { return 5; },
        });
        // Stays empty if the scene does not report an end, which equals neither true nor false and
        // so fails the comparison in the tests.
        std::optional<bool> result;
        DemoScenes::run(scenes, scene, [&](bool done) { result = done; });
        recorder->finish();
        return result;
    }

    // The timeline's events: "step 2" for a step, the file for a voice, else the kind.
    std::vector<std::string> events() const {
        std::ifstream file(dir / "timeline.json");
        std::vector<std::string> kinds;
        const auto timeline = nlohmann::json::parse(file);
        for (const auto& event : timeline.at("events")) {
            std::string kind = event["event"];
            if (kind == "step") kind += " " + std::to_string(event["n"].get<int>());
            if (kind == "voice") kind += " " + event["file"].get<std::string>();
            kinds.push_back(kind);
        }
        return kinds;
    }
};

TEST(DemoScenes, EachSceneEndsAsItsScriptAndServicesAllow) {
    // One scene with what it must leave behind; `done` is the value its end callback receives.
    struct Case {
        const char* name;
        std::string scene;
        nlohmann::json script;
        // Empty where the bench's defaults will do, hence the check before it is called.
        std::function<void(SceneBench&)> setUp;
        bool done;
        std::vector<std::string> lines;
        std::vector<std::string> events;
        std::string editor;
    };
    // Line feeds appear as "⏎" in printed lines but stay real in the editor's text. A scene that
    // does not get as far as "start" has an empty timeline, yet "never in front" already has its
    // text in the editor. The scene named "anything" plays as proofread does, so an unknown name
    // is no error.
    const std::vector<Case> cases{
        {"no screen", "dictation", {}, [](SceneBench& bench) { bench.screen = std::nullopt; }, false, {}, {}, ""},
        {"never in front",
         "dictation",
         {{"text", "Hi"}},
         [](SceneBench& bench) { bench.front = false; },
         false,
         {"[demo] the demo window could not come in front"},
         {},
         "Hi"},
        {"no speech", "dictation", {{"text", "Hi"}}, {}, true, {}, {"start", "end"}, "Hi"},
        {"an unreadable file", "dictation", {{"speech", {"missing.wav"}}}, {}, false, {}, {"start", "stopped"}, ""},
        {"two files",
         "dictation",
         {{"text", "To: "}, {"speech", {"a.wav", "bb.wav"}}, {"between", "\n"}},
         {},
         true,
         {"[demo] dictated 1: To: said5", "[demo] dictated 2: To: said5⏎said6"},
         {"start", "step 2", "voice a.wav", "step 3", "step 2", "voice bb.wav", "step 3", "end"},
         "To: said5\nsaid6"},
        {"a selection not found",
         "translate",
         {{"text", "Guten Tag"}, {"select", "Abend"}},
         {},
         false,
         {"[demo] selection through Accessibility: 0 characters", "[demo] no translation: timed out"},
         {"start", "step 2", "stopped"},
         "Guten Tag"},
        {"a translation and two more",
         "translate",
         {{"text", "Guten Tag"}, {"select", "Tag"}, {"target", "en"}, {"then", {"fr", "ru"}}},
         [](SceneBench& bench) { bench.selection = "Tag"; },
         true,
         {"[demo] selection through Accessibility: 3 characters", "[demo] → en: перевод", "[demo] → fr: перевод",
          "[demo] → ru: перевод"},
         {"start", "step 2", "step 3", "step 4", "end"},
         "Guten Tag"},
        {"a translation failing",
         "translate",
         {{"text", "Tag"}, {"select", "Tag"}},
         [](SceneBench& bench) {
             bench.selection = "Tag";
             // Set before the scene starts, and translate still adds a result for "Tag"; the
             // expected "offline" shows that an error outweighs a result.
             bench.job.error = "offline";
         },
         false,
         {"[demo] selection through Accessibility: 3 characters", "[demo] no translation: offline"},
         {"start", "step 2", "stopped"},
         "Tag"},
        {"a correction alone",
         "proofread",
         {{"typed", "teh"}},
         {},
         true,
         {"[demo] after the fix: fixed"},
         {"start", "step 2", "step 3", "applied", "end"},
         "fixed"},
        {"a correction and a completion",
         "anything",
         {{"typed", "teh"}, {"more", "\nand"}},
         {},
         true,
         {"[demo] after the fix: fixed", "[demo] after the completion: fixed⏎and done"},
         {"start", "step 2", "step 3", "applied", "step 4", "completed", "end"},
         "fixed\nand done"},
        {"no watcher",
         "proofread",
         {{"typed", "teh"}},
         [](SceneBench& bench) { bench.watcherStarts = false; },
         false,
         {"[demo] no correction card"},
         {"start", "step 2", "stopped"},
         "teh"},
        {"no card",
         "proofread",
         {{"typed", "teh"}},
         [](SceneBench& bench) { bench.cardShows = false; },
         false,
         {"[demo] no correction card"},
         {"start", "step 2", "stopped"},
         "teh"},
        {"no ghost",
         "proofread",
         {{"typed", "teh"}, {"more", " x"}},
         [](SceneBench& bench) { bench.ghostShows = false; },
         false,
         {"[demo] after the fix: fixed", "[demo] no completion"},
         {"start", "step 2", "step 3", "applied", "step 4", "stopped"},
         "fixed x"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new bench for each case, because calls, editor text and timeline would otherwise carry
        // over.
        SceneBench bench;
        if (test.setUp) test.setUp(bench);
        EXPECT_EQ(bench.play(test.scene, test.script), test.done);
        EXPECT_EQ(bench.lines, test.lines);
        EXPECT_EQ(bench.events(), test.events);
        EXPECT_EQ(bench.host.editor().toPlainText().toStdString(), test.editor);
    }
}

TEST(DemoScenes, TheHostComesForwardTwentyTimesAtMost) {
    SceneBench bench;
    bench.front = false;
    EXPECT_EQ(bench.play("translate", {}), false);
    EXPECT_EQ(bench.calls, std::vector<std::string>(20, "come forward"));
    // A wait of 150 ms follows each attempt, the last included, so the host gives up after 20 ×
    // 150 = 3000 ms.
    EXPECT_EQ(bench.hostSleeps, std::vector<int>(20, 150));
}

TEST(DemoScenes, TwoDictatedFilesPauseLongerAfterTheLast) {
    SceneBench bench;
    ASSERT_EQ(bench.play("dictation", {{"speech", {"a.wav", "b.wav"}}}), true);
    // The wait after the first file is 1.5 s and the one after the last 2.6 s; the exact list also
    // pins their order.
    EXPECT_EQ(bench.sleeps, (std::vector<double>{0.4, 1.0, 0.3, 1.5, 0.3, 2.6, 0.8}));
    EXPECT_EQ(bench.calls, (std::vector<std::string>{"come forward", "dictate 16000", "dictate 16000"}));
    // The 760 × 620 canvas stands centred, 16 points above the screen's foot; the host of 330 points 40 in and 30
    // above the canvas's foot.
    EXPECT_EQ(bench.host.window().geometry(), QRect(683 - 380 + 40, 768 - 16 - 30 - 330, 680, 350));
}

TEST(DemoScenes, ATranslationWithoutATargetTakesTheSettingsLanguage) {
    SceneBench bench;
    bench.selection = "Tag";
    ASSERT_EQ(bench.play("translate", {{"text", "Tag"}, {"select", "Tag"}}), true);
    // No target reaches translate as an empty optional, which the bench writes as "(the setting)".
    EXPECT_EQ(bench.calls, (std::vector<std::string>{"come forward", "translate 'Tag' into (the setting)"}));
    // The selection grows in 24 steps of 37 ms before it is read.
    EXPECT_EQ(std::count(bench.hostSleeps.begin(), bench.hostSleeps.end(), 37), 24);
}

TEST(DemoScenes, TypingPausesLikeAPerson) {
    SceneBench bench;
    ASSERT_EQ(bench.play("proofread", {{"typed", "a b,é\n"}}), true);
    // After coming forward: the typed graphemes, the "é" one character however it is composed.
    const std::vector<int> typed(bench.hostSleeps.begin() + 1, bench.hostSleeps.end());
    // In order: "a" 31, the space 48, "b" 31, the comma 130, "é" 31 and the line feed 130. The
    // bench's constant jitter makes the numbers exact.
    EXPECT_EQ(typed, (std::vector<int>{31, 48, 31, 130, 31, 130}));
}

TEST(DemoSceneCheck, TheScriptGivesTheHostsTitleAndRows) {
    using Rows = std::vector<DemoHost::Row>;
    // The entry of three strings is dropped and its neighbours stay. It also keeps the braces a
    // JSON array: nlohmann::json turns a braced list made up solely of pairs that begin with a
    // string into an object.
    EXPECT_EQ(DemoSceneCheck::rows({{"rows", {{"To", "Anna"}, {"a", "b", "c"}, {"Subject", "Hi"}}}}),
              (Rows{{"To", "Anna"}, {"Subject", "Hi"}}));
    // Pairs alone, so these braces build an object instead of an array, and an object gives no
    // rows.
    EXPECT_EQ(DemoSceneCheck::rows({{"rows", {{"To", "Anna"}, {"Subject", 3}}}}), Rows{});
    // The bare 3 keeps this one an array, and a single entry that is not a list discards the valid
    // row too.
    EXPECT_EQ(DemoSceneCheck::rows({{"rows", {{"To", "Anna"}, 3}}}), Rows{});
    EXPECT_EQ(DemoSceneCheck::title({{"title", "Mail"}}), "Mail");
    EXPECT_EQ(DemoSceneCheck::title({{"title", 1}}), "Message");
    const test::TempDir dir;
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before they are read.
    std::ofstream(dir / "array.json") << R"([{"title": "Mail"}])";
    std::ofstream(dir / "object.json") << R"({"title": "Mail", "rows": [["To", "Anna"]]})";
    std::ofstream(dir / "broken.json") << R"({"title": )";
    for (const auto& [file, title] : std::vector<std::pair<std::string, std::string>>{{"array.json", "Message"},
                                                                                      {"object.json", "Mail"},
                                                                                      {"broken.json", "Message"},
                                                                                      {"none.json", "Message"}}) {
        SCOPED_TRACE(file);
        // Only a readable file with an object at the top supplies a title; an array, broken JSON
        // and an absent file all fall back to "Message".
        EXPECT_EQ(DemoSceneCheck::title(DemoSceneCheck::script({{"TOLVEX_DEMO_SCRIPT", (dir / file).string()}})),
                  title);
    }
    // Without the variable the script is an empty object, not a null value.
    EXPECT_EQ(DemoSceneCheck::script({}), nlohmann::json::object());
    for (const auto& [scene, height] : std::vector<std::pair<std::string, int>>{
             {"dictation", 330}, {"Dictation", 350}, {"translate", 360}, {"x", 350}})
        EXPECT_EQ(DemoSceneCheck::hostHeight(scene), height) << scene;
}

}  // namespace
}  // namespace tolvex
