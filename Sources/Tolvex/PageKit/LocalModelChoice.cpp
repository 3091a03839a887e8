#include "PageKit/LocalModelChoice.hpp"

#include "LanguageModels/ProviderChoice.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/SettingsStore.hpp"
#include "State/AppState.hpp"

namespace tolvex {

LocalModelChoice::LocalModelChoice(const AppState& state, const SettingsMap& values) : state_(state), values_(values) {}

std::string LocalModelChoice::id() const {
    return state_.models().localModels().catalog().model(SettingsStore::text(values_, SettingsKeys::localLlmModel)).id;
}

bool LocalModelChoice::instruct() const { return state_.models().localModels().isInstruct(id()); }

bool LocalModelChoice::ready() const { return state_.models().localModels().isInstalled(id()); }

DSOption<std::string> localRow(std::string value, const std::optional<std::string>& note, bool enabled) {
    std::string title(ModelSourceName::local);
    if (!note) return DSOption<std::string>::item(std::move(value), std::move(title));
    return DSOption<std::string>::item(std::move(value), title + " \u2014 " + *note, enabled);
}

}  // namespace tolvex
