#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Onboarding/WelcomeMode.hpp"

namespace tolvex {

class WelcomeWindowController;

// Pictures of the welcome window at each step of one mode (TOLVEX_SNAPSHOT_WELCOME), one PNG per step.
namespace WelcomeSnapshots {

// One picture: the mode and step the window opens at, and the file's name in the snapshot folder.
struct Shot {
    std::optional<WelcomeMode> mode;
    WelcomeStep step = WelcomeStep::mode;
    std::string file;
    bool operator==(const Shot&) const = default;
};

// The pictures for the switch's value: the four steps of a mode named exactly, else the mode step without a mode.
std::vector<Shot> plan(std::string_view value);

// Takes the pictures one after another, each in a freshly built window given `pause` to lay out and draw, then
// runs `done`. A picture that cannot be written is left out.
void run(WelcomeWindowController& controller, const std::string& folder, std::string_view value,
         std::function<void()> done, std::chrono::milliseconds pause = std::chrono::milliseconds(1500));

}  // namespace WelcomeSnapshots

}  // namespace tolvex
