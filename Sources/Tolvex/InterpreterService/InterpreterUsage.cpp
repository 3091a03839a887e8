/*
 * Each answer is worked out from the current settings and model state at the time of the call and
 * nothing is cached, so two calls can differ. `runNotice` builds on `provider` and `voiceNotice`,
 * so a forced provider counts there too.
 */
#include "InterpreterService/InterpreterUsage.hpp"

#include <utility>
#include <vector>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/KitContext.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

std::string InterpreterUsage::provider() const { return provider(shown_, models_); }

std::string InterpreterUsage::provider(const InterpreterObserved& shown, const ModelsState& models) {
    // Any forced value other than "local" counts as cloud, and the translator is not asked.
    if (shown.debugProvider()) return *shown.debugProvider() == "local" ? "local" : "cloud";
    return models.translator().interpreterProvider();
}

ModelFeature InterpreterUsage::feature() const {
    const SettingsStore& settings = settings_.store();
    // Extra quality counts only while voice output is on; with it off, the plain feature is
    // returned whatever the quality setting says.
    return settings.flag(SettingsKeys::interpreterTtsEnabled) && InterpreterModels::extraQuality(settings.all())
               ? ModelFeature::interpreterExtra
               : ModelFeature::interpreter;
}

std::optional<std::string> InterpreterUsage::voiceNotice(const std::string&) const {
    if (settings_.store().flag(SettingsKeys::interpreterTtsEnabled) && !models_.voiceReady())
        return kit_.t()("interp.noDownloadedVoiceNotice");
    return std::nullopt;
}

std::optional<std::string> InterpreterUsage::runNotice(const std::string& targetLang) const {
    // A provider forced for a development run is no choice of the user's that could be missing its model.
    const bool cloudInstead = !shown_.debugProvider() && !InterpreterModels::isCloud(settings_.store().all()) &&
                              !models_.translator().local().isReady() && provider() != "local";
    // Both notices can apply, the model's first; with neither the result is none, not an empty
    // text.
    std::vector<std::string> notices;
    if (cloudInstead) notices.push_back(kit_.t()("interp.localModelMissingNotice"));
    if (auto voice = voiceNotice(targetLang)) notices.push_back(std::move(*voice));
    if (notices.empty()) return std::nullopt;
    return text::joined(notices, " ");
}

}  // namespace tolvex
