#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class KitContext;
class ModelsState;

// What the language-model picker of one provider setting (SettingsKeys::assistProvider, dictationProvider or
// interpreterProvider) shows: the local model or the maker's cloud, as the feature would resolve it now, and
// whether that choice can run. Shows without writing: a stored value that differs stays until the user picks.
// Holds references: the texts, the models and the values must outlive it.
class GrammarModelSelect {
public:
    GrammarModelSelect(const KitContext& kit, const ModelsState& models, const SettingsMap& values,
                       const SettingsKeys::TextSetting& setting);
    GrammarModelSelect(const KitContext&, const ModelsState&, SettingsMap&&, const SettingsKeys::TextSetting&) = delete;

    // The local model, disabled with the reason while it cannot serve the feature, then the maker's cloud.
    std::vector<DSOption<std::string>> options() const;
    // "local" or "cloud:tolvex".
    std::string shownValue() const;
    // The cloud while a cloud credential is held; the local model while it is downloaded and, except for the
    // interpreter, an instruct model.
    bool fits() const;
    // Why it does not fit, as the text key of a line that also says what makes it fit: the cloud without a
    // credential ("s.as.offCloud"), the local model not downloaded ("s.as.offDownload") or not an instruct model
    // ("s.as.offModel"); none while it fits.
    std::optional<std::string> unfitReason() const;

private:
    // The interpreter can use a local model that is not an instruct model.
    bool needsInstruct() const;

    const KitContext& kit_;
    const ModelsState& models_;
    const SettingsMap& values_;
    const SettingsKeys::TextSetting setting_;
};

}  // namespace tolvex
