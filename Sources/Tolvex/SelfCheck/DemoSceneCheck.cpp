/*
 * Reads the scene's script, builds the recorder and the host window, and starts the scene with
 * everything it needs. Bad input in the script gives defaults instead of an error, while a missing
 * recorder ends the app before any window is made. The final callback closes the recording, prints
 * the outcome and terminates.
 */
#include "SelfCheck/DemoSceneCheck.hpp"

#include <QPlainTextEdit>
#include <QWidget>

#include <fstream>
#include <random>

#include "InlineAssist/InlineAssistService.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SelfCheck/DemoScenes.hpp"

namespace tolvex::DemoSceneCheck {

namespace {

constexpr int hostWidth = 680;

// The generator is seeded once and kept. The result, 0 to 26 inclusive, is added to the 26 ms base
// pause between typed characters, giving 26 to 52 ms.
int typingJitter() {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 26)(random);
}

}  // namespace

nlohmann::json script(const DebugEnvironment::Values& values) {
    const auto path = values.find("TOLVEX_DEMO_SCRIPT");
    if (path == values.end()) return nlohmann::json::object();
    std::ifstream file(path->second, std::ios::binary);
    // With exceptions off, a failed parse gives a discarded value, which is no object and so ends
    // as the empty one.
    auto parsed = nlohmann::json::parse(file, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

std::string title(const nlohmann::json& script) {
    const auto found = script.find("title");
    return found != script.end() && found->is_string() ? found->get<std::string>() : "Message";
}

std::vector<DemoHost::Row> rows(const nlohmann::json& script) {
    const auto found = script.find("rows");
    if (found == script.end() || !found->is_array()) return {};
    std::vector<DemoHost::Row> rows;
    for (const auto& row : *found) {
        if (!row.is_array()) return {};
        for (const auto& cell : row)
            if (!cell.is_string()) return {};
        // A list of texts of another length is skipped alone: [["To", "Team"], ["x"]] gives one
        // row, whereas a number in any cell drops them all.
        if (row.size() == 2) rows.emplace_back(row[0].get<std::string>(), row[1].get<std::string>());
    }
    return rows;
}

int hostHeight(const std::string& scene) {
    if (scene == "dictation") return 330;
    if (scene == "translate") return 360;
    return 350;
}

void run(const DebugEnvironment::Values& values, const std::string& scene, const DebugSystem& system,
         DemoSceneCalls calls, InlineAssistService& assist) {
    const auto object = DemoSceneCheck::script(values);
    const auto recorder = system.demoRecorder(values);
    if (!recorder) return system.terminate();
    const auto theme = values.find("TOLVEX_SNAPSHOT_THEME");
    auto host =
        std::make_shared<DemoHost>(title(object), rows(object), QSize(hostWidth, hostHeight(scene)),
                                   theme == values.end() ? std::nullopt : std::optional<std::string>(theme->second));
    // The earlier hook is kept and asked first. The host is held weakly, so this hook doesn't keep
    // it alive, and once it is gone the earlier answer stands alone.
    assist.ownEditorFocused = [kept = assist.ownEditorFocused, life = std::weak_ptr(host)] {
        const auto alive = life.lock();
        return kept() || (alive && alive->window().isActiveWindow() && alive->editor().hasFocus());
    };
    auto scenes = std::make_shared<DemoScenes>(DemoScenes{
        .calls = std::move(calls),
        .recorder = recorder,
        .host = *host,
        .script = object,
        .screen = system.screen,
        .sleep = system.pause,
        .background = system.background,
        .print = system.print,
        .jitter = typingJitter,
    });
    // The host stays until the app ends.
    DemoScenes::run(scenes, scene, [system, recorder, host, scene](bool done) {
        // A stopped scene is finished too, and before terminate(), so its frames and timeline are
        // on disk when the app ends.
        recorder->finish();
        system.print("[demo] " + scene + ": " + (done ? "done" : "STOPPED"));
        system.terminate();
    });
}

}  // namespace tolvex::DemoSceneCheck
