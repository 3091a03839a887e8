#include "Onboarding/WelcomeWindowController.hpp"

#include "Shell/AppState.hpp"

namespace tolvex {

WelcomeWindowController::WelcomeWindowController(AppState& state) : state_(state) {}

QWidget* WelcomeWindowController::window() const {
    return nullptr;
}

bool WelcomeWindowController::isDue() const {
    const auto done = state_.settings()["welcomeDone"];
    return !(done && done->is_boolean() && done->get<bool>());
}

void WelcomeWindowController::show(std::optional<Mode>, Step, bool) {}

}  // namespace tolvex
