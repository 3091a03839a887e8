#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

class AppShell;

// What the demo scenes ask of the app's services: the scripted dictation, the quick panel's translation, the
// inline assistant, and the windows they show. `live` binds them to the running app. Main thread but where told;
// the calls that take `then` answer later on the main thread.
struct DemoSceneCalls {
    // The quick panel's translation job as it stands.
    struct Translation {
        bool running = false;
        std::string result;
        std::optional<std::string> error;
        std::string target;
    };

    // A sound file as 16 kHz mono samples; none when it cannot be read.
    std::function<std::optional<std::vector<float>>(const std::filesystem::path& file)> samples;
    // Dictates the samples through the dictation pipeline, handing the text to `insert`.
    std::function<void(std::vector<float> samples, std::function<void(const std::string& text)> insert,
                       std::function<void()> then)>
        dictate;
    // The selected text of the focused element of the application in front, read through accessibility. Any
    // thread but the main one when the front application may be this one, whose accessibility answers there.
    std::function<std::optional<std::string>()> selection;
    // Opens the quick panel translating `text` (into the setting's language without a target); false when it has
    // no model.
    std::function<bool(const std::string& text, const std::optional<std::string>& target)> translate;
    // Translates the quick panel's text anew into `target`.
    std::function<void(const std::string& target)> retranslate;
    std::function<Translation()> translation;
    std::function<bool()> assistRunning;
    std::function<void()> startWatcher;
    std::function<bool(const std::string& kind)> requestOnDemand;
    std::function<bool()> cardVisible;
    std::function<bool()> ghostVisible;
    std::function<void()> applyFix;
    std::function<void()> acceptGhost;
    // The windows drawn over the host: the dictation pill, the quick panel, the proofread indicator, the ghost
    // text and the grammar card; none while not made.
    std::function<QWidget*()> pill, quickPanel, indicator, ghost, card;

    static DemoSceneCalls live(AppShell& shell);
};

}  // namespace tolvex
