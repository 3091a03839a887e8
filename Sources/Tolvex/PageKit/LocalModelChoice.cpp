/*
 * Resolves the chosen model through the catalogue at each call and keeps no result, so a changed
 * setting value counts from the next call on.
 */
#include "PageKit/LocalModelChoice.hpp"

#include "LanguageModels/ProviderChoice.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex {

LocalModelChoice::LocalModelChoice(const LocalLlmModelManager& models, const SettingsMap& values)
    : models_(models), values_(values) {}

std::string LocalModelChoice::id() const {
    return models_.catalog().model(SettingsStore::text(values_, SettingsKeys::localLlmModel)).id;
}

// Asks with the resolved id, as ready does, so both judge the same model even when the stored
// value is unknown.
bool LocalModelChoice::instruct() const { return models_.isInstruct(id()); }

bool LocalModelChoice::ready() const { return models_.isInstalled(id()); }

DSOption<std::string> localRow(std::string value, const std::optional<std::string>& note, bool enabled) {
    std::string title(ModelSourceName::local);
    if (!note) return DSOption<std::string>::item(std::move(value), std::move(title));
    return DSOption<std::string>::item(std::move(value), title + " \u2014 " + *note, enabled);
}

}  // namespace tolvex
