#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "SelfCheck/DemoHost.hpp"
#include "SelfCheck/DemoSceneCalls.hpp"

namespace tolvex {

class InlineAssistService;
struct DebugSystem;

// The self-check that plays one demo scene (TOLVEX_DEMO_SCENE) from the script of TOLVEX_DEMO_SCRIPT into the
// recording folder of TOLVEX_DEMO_DIR, then prints "[demo] <scene>: done" (or "STOPPED") and ends the app.
// Without a recording folder it ends the app at once, printing nothing of its own.
namespace DemoSceneCheck {

// The script file's object: empty when the file is missing, unreadable, not JSON or not an object.
nlohmann::json script(const DebugEnvironment::Values& values);
// The host's title ("Message" without a text) and rows: every pair of texts in "rows", none at all when "rows" holds
// anything but lists of texts.
std::string title(const nlohmann::json& script);
std::vector<DemoHost::Row> rows(const nlohmann::json& script);
// The host's height for the scene: 330 for "dictation", 360 for "translate", else 350.
int hostHeight(const std::string& scene);

// While the host lives, the inline assistant takes its editor for one of the app's own.
void run(const DebugEnvironment::Values& values, const std::string& scene, const DebugSystem& system,
         DemoSceneCalls calls, InlineAssistService& assist);

}  // namespace DemoSceneCheck

}  // namespace tolvex
