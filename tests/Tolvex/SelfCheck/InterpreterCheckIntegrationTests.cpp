// The harness's interpreter runs in the installed app: the file is interpreted once per provider, each run reports
// on standard output, and the app ends by itself.

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "Kit/Style/A.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "PageKit/RightPanel.hpp"
#include "Storage/HistoryStore.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/InterpreterPage/LiveLook.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/FakeChatServer.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolvex {
namespace {

using namespace std::chrono_literals;

const std::string heard = "Good morning to everyone here.";
const std::string translated = "Доброе утро всем.";

// A stand-in recogniser behind the installed whisper-server: it hears `text` in every phrase.
void hears(test::ScriptedHttpServer& recogniser, const std::string& text) {
    recogniser.on("GET", "/", test::ScriptedHttpServer::reply(200, "ok"));
    recogniser.on("POST", "/inference", [text](const httplib::Request& request, httplib::Response& response) {
        const auto format = request.files.find("response_format");
        if (format != request.files.end() && format->second.content == "verbose_json")
            response.set_content(nlohmann::json{{"text", text}, {"language", "english"}}.dump(), "application/json");
        else
            response.set_content(text + "\n", "text/plain");
    });
}

// The installed app's environment for a harness run with `switches`, signed in to `cloud`.
std::map<std::string, std::string> signedIn(const test::FakeChatServer& cloud,
                                            std::map<std::string, std::string> switches) {
    switches.insert({{"QT_QPA_PLATFORM", "xcb"},
                     {"TOLVEX_ACCOUNT", "tester@example.org"},
                     {"TOLVEX_SERVICE_URL", cloud.rootUrl()}});
    return switches;
}

// Runs the installed app signed in to `cloud` with the harness's `switches` until it ends by itself, and gives
// what it printed.
std::string runUntilItEnds(const test::InstalledApp& installed, const test::FakeChatServer& cloud,
                           std::map<std::string, std::string> switches, const std::filesystem::path& output) {
    test::ChildProcess app(installed.program(), {},
                           {.environment = signedIn(cloud, std::move(switches)), .output = output});
    const test::EndedAsByTheSession ending{app};
    EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, 180s)) << test::readFile(output);
    EXPECT_EQ(app.wait(), 0) << test::readFile(output);
    return test::readFile(output);
}

// The installed app on a desktop with a keyring and `config` as its settings: recognition through the installed
// whisper-server, which forwards to a server that hears the one sentence, and translation by the signed-in account's
// cloud, which answers `translation` for it.
struct OneSentence {
    OneSentence(const std::string& translation, const nlohmann::json& config) {
        hears(recogniser, heard);
        const nlohmann::json answer = {
            {"sentences", nlohmann::json::array({{{"source", heard}, {"translation", translation}, {"done", true}}})}};
        cloud.respond([answer](const nlohmann::json&) { return test::FakeChatServer::Answer::text({answer.dump()}); });
        const auto support = desktop.folder() / "data" / "Tolvex";
        test::InstalledApp::addTinyWhisperModels(support);
        std::ofstream(support / "config.json") << config.dump();
    }

    // The harness's switches that interpret the sentence once per provider of the comma-separated `providers`.
    std::map<std::string, std::string> runs(const std::string& providers) const {
        return {{"TOLVEX_SNAPSHOT", (desktop.folder() / "snapshots").string()},
                {"TOLVEX_INTERPRET_FILE", speech.wav.string()},
                {"TOLVEX_INTERPRET_PROVIDERS", providers}};
    }

    test::DesktopFixture desktop;
    test::SecretServiceFixture keyring;
    test::ScriptedHttpServer recogniser;
    test::FakeChatServer cloud{"/model/v1"};
    const test::InstalledApp installed{desktop.folder(), recogniser.port()};
    const test::SpokenAudio speech = test::SpokenAudio::make(desktop.folder(), heard, 0.5);
    const std::filesystem::path output = desktop.folder() / "app.txt";
};

// The user saves sessions (a setting honoured only where its seal can be kept, so the desktop has a keyring), but the
// runs of a self-check keep theirs in memory: the store lists none of them.
TEST(InterpreterCheck, TheInstalledAppInterpretsTheFileOncePerProviderThenEnds) {
    const OneSentence app(translated, {{"welcomeDone", true},
                                       {"interpreterProvider", "local"},
                                       {"interpreterOneChoiceOnce", true},
                                       {"interpreterSaveSessions", true}});
    const std::string printed = runUntilItEnds(app.installed, app.cloud, app.runs("api,,cloud"), app.output);
    for (const std::string provider : {"api", "cloud"}) {
        SCOPED_TRACE(provider);
        const std::string report = R"(\[interpreter\] )" + provider +
                                   R"(: language en in \d+ ms, message: none\n\[interpreter\]   ✓ )" + translated +
                                   "  ⟵ " + heard + R"(\n(.*\n)*\[interpreter\] saved sessions: \[\]\n)";
        EXPECT_TRUE(std::regex_search(printed, std::regex(report))) << printed;
    }
}

// Every file below `folders`, by its path: its bytes and when it was last written.
std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>> filesBelow(
    const std::vector<std::filesystem::path>& folders) {
    std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files[entry.path()] = {test::readFile(entry.path()), entry.last_write_time()};
    return files;
}

// Starts the installed app as the user does, with no switch, until it listens on its socket, and quits it: the data
// folder is then as the app keeps it (the protected settings sealed, for one).
void startAndQuit(const OneSentence& app) {
    test::ChildProcess ordinary(app.installed.program(), {},
                                {.environment = signedIn(app.cloud, {}), .output = app.desktop.folder() / "first.txt"});
    const test::EndedAsByTheSession ending{ordinary};
    EXPECT_TRUE(
        test::waitFor([&] { return std::filesystem::exists(app.desktop.folder() / "runtime" / "tolvex.socket"); }, 30s))
        << test::readFile(app.desktop.folder() / "first.txt");
    ::kill(ordinary.pid(), SIGTERM);
    EXPECT_EQ(ordinary.wait(), 0) << test::readFile(app.desktop.folder() / "first.txt");
}

// A user who saves sessions with their speech has a session with its recording, a history, window states and a
// recording a killed run left: the file run, once without and once with a demo recording, leaves every file of the
// data and settings folders as it was, and adds none.
TEST(InterpreterCheck, TheFileRunAndTheDemoLeaveTheUsersStoresAsTheyWere) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "file run");
        const OneSentence app(translated, {{"welcomeDone", true},
                                           {"interpreterProvider", "local"},
                                           {"interpreterOneChoiceOnce", true},
                                           {"interpreterSaveSessions", true},
                                           {"interpreterRecordAudio", true}});
        const auto support = app.desktop.folder() / "data" / "Tolvex";
        InterpreterSessionStore sessions(support / "interpreter-sessions");
        auto session = sessions.create("en", "ru");
        session.title = "Earlier.";
        session.sentences = {{1, "Earlier.", "Раньше.", std::nullopt, std::nullopt}};
        sessions.save(session);
        std::ofstream(sessions.newRecordingURL(session.id, std::chrono::system_clock::now())) << "earlier sound";
        HistoryStore(support).add({.id = "1",
                                   .kind = HistoryEntry::Kind::translation,
                                   .date = std::chrono::system_clock::now(),
                                   .source = "Hi",
                                   .result = "Привет"},
                                  30);
        std::filesystem::create_directories(app.desktop.folder() / "config");
        std::ofstream(app.desktop.folder() / "config" / "tolvex.conf") << "[General]\nmainWindowView=interpreter\n";
        startAndQuit(app);
        // What a killed run left behind: a recording whose session was never written.
        const auto orphan = support / "interpreter-sessions" / "1700000000000-abcdef.audio";
        std::filesystem::create_directories(orphan);
        std::ofstream(orphan / "1700000000000.m4a") << "cut short";
        const std::vector<std::filesystem::path> stores{app.desktop.folder() / "data", app.desktop.folder() / "config"};
        const auto before = filesBelow(stores);

        auto switches = app.runs("api,cloud");
        if (demo) switches["TOLVEX_DEMO_DIR"] = (app.desktop.folder() / "demo").string();
        const std::string printed = runUntilItEnds(app.installed, app.cloud, switches, app.output);
        ASSERT_NE(printed.find("[interpreter] cloud: language en"), std::string::npos) << printed;
        EXPECT_NE(printed.find("[interpreter] saved sessions: [\"Earlier. (1)\"]"), std::string::npos) << printed;
        const auto after = filesBelow(stores);
        for (const auto& [file, was] : before) {
            const auto now = after.find(file);
            if (now == after.end()) {
                ADD_FAILURE() << file << " is gone";
                continue;
            }
            EXPECT_EQ(now->second.first, was.first) << file << " was changed";
            EXPECT_EQ(now->second.second, was.second) << file << " was written";
        }
        for (const auto& [file, _] : after) EXPECT_TRUE(before.contains(file)) << file << " was added";
    }
}

// With a recording folder the run is recorded: frames of the interpreter's window and a timeline with the run's audio.
TEST(InterpreterCheck, ADemoFolderRecordsTheWindowAndTheRunsTimeline) {
    const OneSentence app(translated, {{"welcomeDone", true}, {"interpreterProvider", "local"}});
    const auto demo = app.desktop.folder() / "demo";
    auto switches = app.runs("api");
    switches["TOLVEX_DEMO_DIR"] = demo.string();
    const std::string printed = runUntilItEnds(app.installed, app.cloud, switches, app.output);
    EXPECT_NE(printed.find("[interpreter]   ✓ " + translated), std::string::npos) << printed;
    std::ifstream file(demo / "timeline.json");
    const auto timeline = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(timeline.contains("events")) << printed;
    std::vector<std::string> kinds;
    for (const auto& event : timeline["events"]) kinds.push_back(event.value("event", ""));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "audio_start"), kinds.end()) << timeline.dump();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "audio_end"), kinds.end()) << timeline.dump();
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo))
        if (entry.path().extension() == ".png" && QImage(QString::fromStdString(entry.path().string())).width() > 0)
            ++frames;
    EXPECT_GT(frames, 0);
}

// A model that loops answers a megabyte without one sentence end: the app reports the run, so its main thread went on
// while the voice's pieces were cut, and a SIGTERM during the next run ends it at once.
TEST(InterpreterCheck, AMegabyteTranslationLeavesTheAppAnsweringAndSigtermEndsItAtOnce) {
    std::string looping;
    while (looping.size() < 1'000'000) looping += "Доброе утро всем, кто пришёл сегодня, ";
    const OneSentence app(looping, {{"welcomeDone", true},
                                    {"interpreterProvider", "local"},
                                    {"interpreterOneChoiceOnce", true},
                                    {"interpreterTtsEnabled", true}});
    // Two runs, so the app still works on the second when the signal comes.
    test::ChildProcess running(app.installed.program(), {},
                               {.environment = signedIn(app.cloud, app.runs("cloud,cloud")), .output = app.output});
    const test::EndedAsByTheSession ending{running};
    const auto reported = [&] {
        return test::readFile(app.output).find("[interpreter] cloud: language") != std::string::npos;
    };
    ASSERT_TRUE(test::waitFor(reported, 180s)) << "the run was never reported: the main thread is held";
    // The sentences are printed after the report's first line.
    EXPECT_TRUE(test::waitFor([&] { return test::readFile(app.output).find(looping) != std::string::npos; }, 60s))
        << "the translation was not taken whole";

    const auto signalled = std::chrono::steady_clock::now();
    kill(running.pid(), SIGTERM);
    ASSERT_TRUE(test::waitFor([&] { return !running.running(); }, 30s));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    EXPECT_LE(took, 2s) << "SIGTERM took " << took.count() << " ms to end the app";
    EXPECT_EQ(running.wait(), 0);
}

// Whether a window manager has said that it runs on the display.
bool windowManagerUp() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                       XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    XCloseDisplay(x);
    return count == 1;
}

// The x positions of the pixels of a picture's lower half that are the colour `mark`, within a small tolerance.
std::vector<int> marked(const QImage& picture, const QColor& mark) {
    std::vector<int> columns;
    for (int y = picture.height() / 3; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.red() - mark.red()) + std::abs(pixel.green() - mark.green()) +
                    std::abs(pixel.blue() - mark.blue()) <=
                9)
                columns.push_back(x);
        }
    return columns;
}

// Two sentences heard by the stand-in recogniser, translated by the stand-in cloud, in `skin` and `theme`; the main
// window opens on its interpreter page.
struct TwoSentences {
    static constexpr const char* first = "Good morning to everyone here.";
    static constexpr const char* second = "The meeting starts at noon.";

    TwoSentences(const std::string& skin, const std::string& theme) {
        hears(recogniser, std::string(first) + " " + second);
        const nlohmann::json answer = {
            {"sentences",
             nlohmann::json::array(
                 {{{"source", first}, {"translation", "Доброе утро всем."}, {"done", true}},
                  {{"source", second}, {"translation", "Встреча начинается в полдень."}, {"done", true}}})}};
        cloud.respond([answer](const nlohmann::json&) { return test::FakeChatServer::Answer::text({answer.dump()}); });
        const auto support = desktop.folder() / "data" / "Tolvex";
        test::InstalledApp::addTinyWhisperModels(support);
        std::ofstream(support / "config.json") << nlohmann::json{
            {"welcomeDone", true},
            {"interpreterProvider", "local"},
            {"interpreterOneChoiceOnce", true},
            {"uiSkin", skin},
            {"theme", theme},
            {"interpreterTtsEnabled", true},
            {"interpreterAlwaysOnTop", false}}.dump();
        std::filesystem::create_directories(desktop.folder() / "config");
        std::ofstream(desktop.folder() / "config" / "tolvex.conf") << "[General]\nmainWindowView=interpreter\n";
    }

    // The app's lines after its run with the file and `switches`; the pictures go to `pictures`.
    std::string run(std::map<std::string, std::string> switches) {
        switches.insert({{"TOLVEX_SNAPSHOT", pictures.string()},
                         {"TOLVEX_INTERPRET_FILE", speech.wav.string()},
                         {"TOLVEX_INTERPRET_PROVIDERS", "api"},
                         {"TOLVEX_SNAPSHOT_SIZE", "700x640"},
                         {"TOLVEX_SNAPSHOT_MAIN_SIZE", "1200x780"}});
        return runUntilItEnds(installed, cloud, std::move(switches), desktop.folder() / "app.txt");
    }
    QImage picture(const std::string& name) const { return QImage(QString::fromStdString((pictures / name).string())); }
    void keep(const std::string& name) const { test::keepPictures(pictures, name); }

    // Room for the main window at its snapshot size with its title bar.
    test::DesktopFixture desktop{{1440, 900}};
    test::ChildProcess openbox{"openbox", {"--sm-disable"}, {.output = desktop.folder() / "openbox.log"}};
    test::ScriptedHttpServer recogniser;
    test::FakeChatServer cloud{"/model/v1"};
    const test::InstalledApp installed{desktop.folder(), recogniser.port()};
    const test::SpokenAudio speech = test::SpokenAudio::make(desktop.folder(), std::string(first) + " " + second, 0.5);
    const std::filesystem::path pictures = desktop.folder() / "snapshots";
};

// The window is minimised and toggled: the shell's opener shows the main window's page and offers to resume the run's
// session there, while the own window stays minimised; the size limits are printed and the pictures are taken at the
// snapshot sizes.
TEST(InterpreterCheck, TheToggleOpensTheMainWindowsPageWhileTheWindowStaysMinimised) {
    for (const std::string skin : {"aurora", "graphite"}) {
        SCOPED_TRACE(skin);
        TwoSentences app(skin, "light");
        ASSERT_TRUE(test::waitFor(windowManagerUp));
        const std::string printed = app.run({{"TOLVEX_CHECK_FOLLOW", "1"}, {"TOLVEX_CHECK_TOGGLE", "1"}});
        EXPECT_NE(printed.find("[toggle] minimized: true\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("[toggle] same window: true, minimized: true, resume offer: true, sentences: 2\n"),
                  std::string::npos)
            << printed;
        EXPECT_TRUE(std::regex_search(
            printed,
            std::regex(
                R"(\[window\] minSize \(535\.0, 600\.0\), contentMinSize \(535\.0, 600\.0\), frame \(\d+\.0, \d+\.0\), resize to 200×200 gives \(535\.0, 600\.0\)\n)")))
            << printed;
        app.keep("toggle-" + skin);
        for (const std::string name : {"interpreter.png", "follow-1.png", "follow-2.png", "follow-3.png"})
            EXPECT_EQ(app.picture(name).size(), QSize(700, 640)) << name;
        EXPECT_EQ(app.picture("main.png").size(), QSize(1200, 780));
    }
}

// Without the toggle the window's lines stay: the last sentence is followed in the window, then the main window's
// page shows the run's lines, the control bar and the settings panel, in each skin and appearance. It is the suite's
// longest test (about 70 s on two busy cores): four whole runs of the installed app on a desktop, one per skin and
// appearance, because each is chosen at the app's start.
TEST(InterpreterCheck, TheFollowedSentenceAndTheMainWindowsPageArePicturedInEachSkinAndAppearance) {
    for (const std::string skin : {"aurora", "graphite"}) {
        for (const std::string theme : {"light", "dark"}) {
            SCOPED_TRACE(skin + " " + theme);
            TwoSentences app(skin, theme);
            ASSERT_TRUE(test::waitFor(windowManagerUp));
            const std::string printed = app.run({{"TOLVEX_CHECK_FOLLOW", "1"}});
            EXPECT_EQ(printed.find("[toggle]"), std::string::npos) << printed;
            // Both sentences came through: the pictures below show them.
            ASSERT_NE(printed.find("Встреча начинается в полдень."), std::string::npos) << printed;
            app.keep(skin + "-" + theme);
            const Appearance appearance = theme == "dark" ? Appearance::dark : Appearance::light;
            const Skin shown = Skins::from(skin);
            // The last sentence's lit word carries the skin's mark colour and moves on while it is followed.
            const auto litColumns = [&](const std::string& name) {
                const QImage picture = app.picture(name);
                const QColor ground = picture.pixelColor(picture.width() - 5, picture.height() / 2);
                return marked(picture, test::laidOver(resolve(SkinField::mark, appearance, shown), ground));
            };
            const auto early = litColumns("follow-1.png");
            const auto late = litColumns("follow-3.png");
            ASSERT_FALSE(early.empty()) << printed;
            ASSERT_FALSE(late.empty()) << printed;
            EXPECT_LT(*std::ranges::min_element(early), *std::ranges::min_element(late));

            const QImage main = app.picture("main.png");
            ASSERT_EQ(main.size(), QSize(1200, 780)) << printed;
            // The settings panel at the right edge: its ground over the page's, and its rule over its ground.
            const int edge = main.width() - RightPanel::panelWidth;
            const int y = main.height() / 2;
            const QColor page = main.pixelColor(edge - 2, y);
            const QColor panel = main.pixelColor(edge + 6, y);
            EXPECT_TRUE(test::nearRgb(panel, test::laidOver(resolve(A::panelBg, appearance, shown), page), 2));
            EXPECT_TRUE(
                test::nearRgb(main.pixelColor(edge, y), test::laidOver(resolve(A::line, appearance, shown), panel), 2));
            // The current line's ground: a row of the live screen, just left of the rule's gap, on the soft tint.
            bool current = false;
            for (int row = 60; row < main.height() - 60 && !current; ++row)
                current = test::nearRgb(
                    main.pixelColor(edge - 40, row),
                    test::laidOver(resolve(A::soft, appearance, shown), main.pixelColor(edge - 3, row)), 2);
            EXPECT_TRUE(current);
        }
    }
}

}  // namespace
}  // namespace tolvex
