#pragma once

#include <optional>
#include <set>
#include <string>

#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Onboarding/WelcomeMode.hpp"

namespace tolvex {

// What the user has chosen in the welcome flow so far: a mode (none until one is picked), and whether the
// recogniser, the voice and which local models come with it.
struct WelcomeChoice {
    std::optional<WelcomeMode> mode;
    bool wantWhisper = true;
    bool wantVoice = true;
    std::set<std::string> wantLocal;

    // The choice a flow opened at `mode` starts with: the recogniser unless online, the voice, and the
    // catalogue's default model.
    WelcomeChoice(std::optional<WelcomeMode> mode, const LocalLlmCatalog& catalog);

    // Picks a mode: the recogniser unless online, and the voice.
    void choose(WelcomeMode chosen);
    // Whether a mode is chosen that runs models on this computer: local or hybrid.
    bool runsLocally() const { return mode && *mode != WelcomeMode::online; }

    // The catalogue's first model fit for all four text tasks, else its last; none when it is empty.
    static std::optional<std::string> defaultLocalModel(const LocalLlmCatalog& catalog);
};

}  // namespace tolvex
