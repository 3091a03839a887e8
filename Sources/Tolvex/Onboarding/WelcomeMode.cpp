#include "Onboarding/WelcomeMode.hpp"

#include "Cloud/CloudAccess.hpp"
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

namespace {

// The language-model features: translation, and the assistant and dictation clean-up that follow it.
SettingsMap welcomeModelProviders(bool cloud) {
    SettingsMap patch{
        {"apiProvider", cloud ? "cloud" : "local"}, {"assistProvider", "default"}, {"dictationProvider", "default"}};
    if (cloud) patch["activeCloudPreset"] = std::string(CloudAccess::presetId);
    return patch;
}

}  // namespace

// The choice covers every feature, so that no provider keeps a default that says otherwise: "On this computer"
// promises that nothing leaves it, even once the user signs in.
SettingsMap WelcomeModes::speechSettings(WelcomeMode mode, bool wantWhisper, bool whisperInstalled) {
    SettingsMap patch = InterpreterModels::patch(mode == WelcomeMode::online, false);
    patch.merge(welcomeModelProviders(mode == WelcomeMode::online));
    // Both: the same as this computer, but dictation's recogniser stays as it is and the cloud is offered.
    if (mode == WelcomeMode::local) patch["dictationAsrProvider"] = "local";
    if (mode == WelcomeMode::online && !wantWhisper && !whisperInstalled) {
        patch["dictationAsrProvider"] = "cloud";
        patch["dictationEnabled"] = true;
    }
    return patch;
}

}  // namespace tolvex
