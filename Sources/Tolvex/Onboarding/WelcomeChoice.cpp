#include "Onboarding/WelcomeChoice.hpp"

#include <algorithm>
#include <array>

namespace tolvex {

WelcomeChoice::WelcomeChoice(std::optional<WelcomeMode> mode, const LocalLlmCatalog& catalog)
    : mode(mode), wantWhisper(mode != WelcomeMode::online) {
    if (auto model = defaultLocalModel(catalog)) wantLocal.insert(*model);
}

void WelcomeChoice::choose(WelcomeMode chosen) {
    mode = chosen;
    wantWhisper = chosen != WelcomeMode::online;
    wantVoice = true;
}

std::optional<std::string> WelcomeChoice::defaultLocalModel(const LocalLlmCatalog& catalog) {
    const auto& models = catalog.models;
    if (models.empty()) return std::nullopt;
    for (const auto& model : models) {
        const bool fit =
            std::ranges::all_of(std::array{"grammar", "style", "completion", "translation"}, [&](auto task) {
                const auto quality = model.quality.find(task);
                return quality != model.quality.end() && quality->second != "none";
            });
        if (fit) return model.id;
    }
    return models.back().id;
}

}  // namespace tolvex
