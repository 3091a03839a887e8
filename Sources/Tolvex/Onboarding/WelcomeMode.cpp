#include "Onboarding/WelcomeMode.hpp"

#include "Interpreter/InterpreterModels.hpp"

namespace tolvex {

std::string_view rawValue(WelcomeMode mode) {
    switch (mode) {
        case WelcomeMode::local:
            return "local";
        case WelcomeMode::online:
            return "online";
        case WelcomeMode::hybrid:
            return "hybrid";
    }
    return "local";
}

std::string_view rawValue(WelcomeStep step) {
    switch (step) {
        case WelcomeStep::mode:
            return "mode";
        case WelcomeStep::languages:
            return "languages";
        case WelcomeStep::models:
            return "models";
        case WelcomeStep::finish:
            return "finish";
    }
    return "mode";
}

std::optional<WelcomeMode> welcomeModeOf(std::string_view text) {
    for (const auto mode : welcomeModes) {
        if (rawValue(mode) == text) return mode;
    }
    return std::nullopt;
}

SettingsMap WelcomeModes::speechSettings(WelcomeMode mode, bool wantWhisper, bool whisperInstalled) {
    if (mode == WelcomeMode::hybrid) return {};
    SettingsMap patch = InterpreterModels::patch(mode == WelcomeMode::online, false);
    if (mode == WelcomeMode::online && !wantWhisper && !whisperInstalled) {
        patch["dictationAsrProvider"] = "cloud";
        patch["dictationEnabled"] = true;
    }
    return patch;
}

}  // namespace tolvex
