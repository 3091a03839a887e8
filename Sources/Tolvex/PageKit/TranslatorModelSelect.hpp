#pragma once

#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class KitContext;
class ModelsState;
class SettingsDraft;

// What the translation-provider picker shows: the local model or the maker's cloud, read from "apiProvider" and
// "activeCloudPreset". Holds references: the texts, the models and the values must outlive it.
class TranslatorModelSelect {
public:
    TranslatorModelSelect(const KitContext& kit, const ModelsState& models, const SettingsMap& values);
    TranslatorModelSelect(const KitContext&, const ModelsState&, SettingsMap&&) = delete;

    // The local model (disabled while it is not downloaded), then the maker's cloud.
    std::vector<DSOption<std::string>> options() const;
    // "cloud:tolvex" while the maker's cloud is the selected provider; "local" otherwise, another cloud preset too.
    std::string shownValue() const;
    // "local" keeps the cloud preset as it is; any other value selects the maker's cloud.
    static void choose(SettingsDraft& draft, const std::string& value);

private:
    const KitContext& kit_;
    const ModelsState& models_;
    const SettingsMap& values_;
};

}  // namespace tolvex
