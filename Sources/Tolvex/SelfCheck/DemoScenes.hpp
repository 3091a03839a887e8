#pragma once

#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "SelfCheck/DemoSceneCalls.hpp"

namespace tolvex {

class DemoHost;
class DemoRecorder;

// A scripted demonstration of one feature on the real services, played in the demo host while the recorder
// records the windows involved: "dictation", "translate", and any other name the proofreading. Main thread; its
// waits let the app run, and every frame is composed between its steps.
struct DemoScenes {
    DemoSceneCalls calls;
    std::shared_ptr<DemoRecorder> recorder;
    DemoHost& host;
    nlohmann::json script;
    // The area the scene is laid out in (the primary screen's available part); none without a screen.
    std::function<std::optional<QRect>()> screen;
    // Runs `then` on the main thread that many seconds from now.
    std::function<void(double seconds, std::function<void()> then)> sleep;
    // Runs `work` off the main thread, then `then` on it.
    std::function<void(std::function<void()> work, std::function<void()> then)> background;
    std::function<void(const std::string& line)> print;
    // The typing pause's random part, 0 to 26 ms.
    std::function<int()> jitter;

    // The canvas and where the host stands on it, in points, y down.
    struct Layout {
        QSize canvas;
        QPoint host;  // the host window's top-left corner
    };
    static Layout layout(const std::string& scene);

    // Plays the scene; `done` gets whether it played to its end.
    static void run(std::shared_ptr<DemoScenes> scenes, const std::string& scene, std::function<void(bool)> done);

    // The script's text and list of texts for a key: empty when missing or of another type.
    std::string text(const char* key) const;
    std::vector<std::string> texts(const char* key) const;
    // Records an event, and a numbered step.
    void mark(const std::string& event) const;
    void step(int n) const;
    // The editor's text for a line of output, line feeds shown as "⏎".
    std::string shownText() const;
    // Inserts at the editor's selection, replacing it.
    void insert(const std::string& text) const;
};

}  // namespace tolvex
