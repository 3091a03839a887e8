#include "InterpreterService/InterpreterUsage.hpp"

#include <utility>
#include <vector>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "State/AppState.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

std::string InterpreterUsage::provider() const {
    if (shown_.debugProvider()) return *shown_.debugProvider() == "local" ? "local" : "cloud";
    return state_.models().translator().interpreterProvider();
}

ModelFeature InterpreterUsage::feature() const {
    const SettingsStore& settings = state_.settings().store();
    return settings.flag(SettingsKeys::interpreterTtsEnabled) && InterpreterModels::extraQuality(settings.all())
               ? ModelFeature::interpreterExtra
               : ModelFeature::interpreter;
}

std::optional<std::string> InterpreterUsage::voiceNotice(const std::string&) const {
    if (state_.settings().store().flag(SettingsKeys::interpreterTtsEnabled) && !state_.models().voiceReady())
        return state_.ui().t()("interp.noDownloadedVoiceNotice");
    return std::nullopt;
}

std::optional<std::string> InterpreterUsage::runNotice(const std::string& targetLang) const {
    // A provider forced for a development run is no choice of the user's that could be missing its model.
    const bool cloudInstead = !shown_.debugProvider() && !InterpreterModels::isCloud(state_.settings().store().all()) &&
                              !state_.models().translator().local().isReady() && provider() != "local";
    std::vector<std::string> notices;
    if (cloudInstead) notices.push_back(state_.ui().t()("interp.localModelMissingNotice"));
    if (auto voice = voiceNotice(targetLang)) notices.push_back(std::move(*voice));
    if (notices.empty()) return std::nullopt;
    return text::joined(notices, " ");
}

}  // namespace tolvex
