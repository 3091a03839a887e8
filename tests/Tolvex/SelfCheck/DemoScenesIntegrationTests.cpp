// The demo scenes end to end: the installed development program on a 1366×768 desktop with a window manager and the
// accessibility bus plays each scene from a script in its own host window, with recognition through a stand-in
// behind the installed whisper-server and the translator and writing assistant of the signed-in account's cloud.

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AccessibilityBus.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/FakeChatServer.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string sceneHeard = "See you at noon.";
const std::string sceneLine = "Er sagt: Ich wünsche Ihnen einen schönen Tag";
const std::string sceneSelected = "Ich wünsche Ihnen einen schönen Tag";
const std::string sceneTyped = "я незнаю что ты хочеш";
const std::string sceneFixed = "я не знаю, что ты хочешь";
const std::string sceneMore = " сказать, и о чём информ";
// The model names the whole word it completes; the ghost shows the rest of it.
const std::string sceneCompletion = "информации";
// The assist check's own text, as the cloud fixes it.
const std::string checkTyped = "я незнаю что ты хочеш сказать мне вчера";
const std::string checkFixed = "я не знаю, что ты хотел сказать мне вчера";

// The user's text of a writing-assistant request, inside "<text>…</text>".
std::string userText(const json& body) {
    const std::string user = body["messages"].back()["content"];
    const auto begin = user.find("<text>");
    const auto end = user.find("</text>");
    return begin == std::string::npos || end == std::string::npos ? std::string()
                                                                  : user.substr(begin + 6, end - begin - 6);
}

// The cloud's answers: a translation by the language the request names, the proofread text fixed and a word
// completed.
test::FakeChatServer::Answer cloudAnswer(const json& body) {
    const std::string system = body["messages"].front()["content"];
    const std::string user = body["messages"].back()["content"];
    if (system.starts_with(AssistCompletion::prompt)) return test::FakeChatServer::Answer::text({sceneCompletion});
    if (system.starts_with(AssistProofreading::prompt)) {
        const std::string text = userText(body);
        return test::FakeChatServer::Answer::text({text == sceneTyped   ? sceneFixed
                                                   : text == checkTyped ? checkFixed
                                                                        : text});
    }
    if (user.find("into French") != std::string::npos)
        return test::FakeChatServer::Answer::text({"Je vous souhaite une bonne journée"});
    return test::FakeChatServer::Answer::text({"I wish you a nice day"});
}

// The lines of a text that start with `prefix`, each with its line feed.
std::string linesOf(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) kept += line + "\n";
    return kept;
}

// The installed program on the desktop, signed in to the cloud, with the tiny speech models and `config`.
struct DemoDesktop {
    explicit DemoDesktop(const json& config) {
        platform::AccessibilityBus::setEnabled(true);
        recogniser.on("GET", "/", test::ScriptedHttpServer::reply(200, "ok"));
        recogniser.on("POST", "/inference", [](const httplib::Request& request, httplib::Response& response) {
            const auto format = request.files.find("response_format");
            if (format != request.files.end() && format->second.content == "verbose_json")
                response.set_content(json{{"text", sceneHeard}, {"language", "english"}}.dump(), "application/json");
            else
                response.set_content(sceneHeard + "\n", "text/plain");
        });
        cloud.respond(cloudAnswer);
        test::InstalledApp::addTinyWhisperModels(support);
        std::ofstream(support / "config.json") << config.dump();
    }

    // What the program printed, run in self-check mode with `switches` until it ended by itself.
    std::string run(std::map<std::string, std::string> switches) const {
        switches.insert({{"QT_QPA_PLATFORM", "xcb"},
                         {"TOLVEX_SNAPSHOT", pictures.string()},
                         {"TOLVEX_DEBUG", "1"},
                         {"TOLVEX_ACCOUNT", "tester@example.org"},
                         {"TOLVEX_SERVICE_URL", cloud.rootUrl()}});
        const auto output = desktop.folder() / "app.txt";
        test::ChildProcess app(installed.program(), {}, {.environment = std::move(switches), .output = output});
        const test::EndedAsByTheSession ending{app};
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, 150s)) << test::readFile(output);
        EXPECT_EQ(app.wait(), 0) << test::readFile(output);
        return test::readFile(output) + test::readFile(desktop.stateHome() / "Tolvex" / "debug.log");
    }

    // Plays `scene` from `script`, recorded into the demo folder.
    std::string play(const std::string& scene, const json& script) const {
        const auto file = desktop.folder() / "script.json";
        std::ofstream(file) << script.dump();
        return run({{"TOLVEX_DEMO_SCENE", scene}, {"TOLVEX_DEMO_SCRIPT", file.string()}, {"TOLVEX_DEMO_DIR", demo}});
    }

    // The kinds of the recorded timeline's events, in order.
    std::vector<std::string> events() const {
        std::ifstream file(std::filesystem::path(demo) / "timeline.json");
        const json timeline = json::parse(file, nullptr, false);
        std::vector<std::string> kinds;
        if (timeline.is_object() && timeline.contains("events"))
            for (const json& event : timeline["events"]) kinds.push_back(event.value("event", ""));
        return kinds;
    }
    // The recorded frames, by name.
    std::vector<std::filesystem::path> frames() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(demo))
            if (entry.path().filename().string().starts_with("f-")) found.push_back(entry.path());
        std::ranges::sort(found);
        return found;
    }
    void keep(const std::string& name) const { test::keepPictures(demo, name); }

    test::DesktopFixture desktop{{1366, 768}};
    test::ChildProcess openbox{"openbox", {"--sm-disable"}, {.output = desktop.folder() / "openbox.log"}};
    test::ScriptedHttpServer recogniser;
    test::FakeChatServer cloud{"/model/v1"};
    const test::InstalledApp installed{desktop.folder(), recogniser.port()};
    const std::filesystem::path support = desktop.folder() / "data" / "Tolvex";
    const std::string demo = (desktop.folder() / "demo").string();
    const std::filesystem::path pictures = desktop.folder() / "snapshots";
};

long count(const std::vector<std::string>& kinds, const std::string& kind) { return std::ranges::count(kinds, kind); }

// Every frame is the scene's canvas at two pixels a point.
void expectFramesOf(const DemoDesktop& app, QSize canvas) {
    const auto frames = app.frames();
    ASSERT_GT(frames.size(), 10U);
    for (const auto& frame : {frames.front(), frames[frames.size() / 2], frames.back()})
        EXPECT_EQ(QImage(QString::fromStdString(frame.string())).size(), canvas * 2) << frame;
}

TEST(DemoScenesOnTheDesktop, TheDictationSceneWritesWhatWasHeardIntoTheHostAfterEachFile) {
    const DemoDesktop app(json{{"welcomeDone", true}, {"dictationProvider", "local"}, {"dictationMode", "raw"}});
    const auto speech = test::SpokenAudio::make(app.desktop.folder(), "see you at noon", 0.3);
    const std::string printed = app.play("dictation", {{"title", "Message"},
                                                       {"rows", json::array({json::array({"To", "Anna"})})},
                                                       {"text", "Hi Anna,\n"},
                                                       {"speech", {speech.wav.string(), speech.wav.string()}},
                                                       {"between", " "}});
    EXPECT_EQ(linesOf(printed, "[demo]"), "[demo] dictated 1: Hi Anna,⏎" + sceneHeard + "\n" +
                                              "[demo] dictated 2: Hi Anna,⏎" + sceneHeard + " " + sceneHeard + "\n" +
                                              "[demo] dictation: done\n")
        << printed;
    const auto kinds = app.events();
    EXPECT_EQ(count(kinds, "voice"), 2) << testing::PrintToString(kinds);
    EXPECT_EQ(kinds.front(), "start");
    EXPECT_EQ(kinds.back(), "end");
    expectFramesOf(app, {760, 620});
    app.keep("dictation");
}

// The app reads no window of its own over accessibility (its own main thread answers such reads), so the host's
// selection is taken from its editor.
TEST(DemoScenesOnTheDesktop, TheTranslateSceneTranslatesTheHostsSelectionTwice) {
    const DemoDesktop app(json{{"welcomeDone", true}, {"targetLanguage", "ru"}, {"historyOtherApps", true}});
    const std::string printed = app.play(
        "translate",
        {{"title", "Note"}, {"text", sceneLine}, {"select", sceneSelected}, {"target", "en"}, {"then", {"fr"}}});
    EXPECT_EQ(linesOf(printed, "[demo]"),
              "[demo] selection through Accessibility: 0 characters\n"
              "[demo] → en: I wish you a nice day\n"
              "[demo] → fr: Je vous souhaite une bonne journée\n"
              "[demo] translate: done\n")
        << printed;
    // Only the selection was sent, and the self-check keeps no history.
    for (const json& body : app.cloud.chatBodies())
        EXPECT_EQ(body.dump().find("Er sagt"), std::string::npos) << body.dump();
    EXPECT_FALSE(std::filesystem::exists(app.support / "history.json"));
    expectFramesOf(app, {800, 620});
    app.keep("translate");
}

TEST(DemoScenesOnTheDesktop, TheProofreadSceneAppliesTheFixAndAcceptsTheCompletionInTheHostsEditor) {
    const DemoDesktop app(json{{"welcomeDone", true}});
    const std::string printed = app.play("proofread", {{"title", "Reply"}, {"typed", sceneTyped}, {"more", sceneMore}});
    EXPECT_EQ(linesOf(printed, "[demo]"), "[demo] after the fix: " + sceneFixed + "\n" +
                                              "[demo] after the completion: " + sceneFixed + sceneMore + "ации \n" +
                                              "[demo] proofread: done\n")
        << printed;
    const auto kinds = app.events();
    EXPECT_EQ(count(kinds, "applied"), 1) << testing::PrintToString(kinds);
    EXPECT_EQ(count(kinds, "completed"), 1) << testing::PrintToString(kinds);
    expectFramesOf(app, {780, 560});
    app.keep("proofread");
}

TEST(DemoScenesOnTheDesktop, TheAssistCheckFixesAndCompletesInTheMainWindowAndPicturesTheCardAndTheGhost) {
    const DemoDesktop app(json{{"welcomeDone", true}});
    const std::string printed = app.run({{"TOLVEX_ASSIST_CHECK", "1"}});
    // The completion is taken as a whole word, with the space after it.
    EXPECT_TRUE(std::regex_match(linesOf(printed, "[assist]"),
                                 std::regex("\\[assist\\] watcher running: true, trusted: true\n"
                                            "\\[assist\\] card shown: true after \\d+ ms\n"
                                            "\\[assist\\] editor after the fix: " +
                                            checkFixed +
                                            "\n"
                                            "\\[assist\\] caret after the fix: 41 of 41\n"
                                            "\\[assist\\] ghost shown: true after \\d+ ms\n"
                                            "\\[assist\\] editor after Tab: [^\n]* информации \n")))
        << printed;
    for (const std::string name : {"card.png", "ghost.png"})
        EXPECT_FALSE(QImage(QString::fromStdString((app.pictures / name).string())).isNull()) << name;
}

}  // namespace
}  // namespace tolvex
