#pragma once

#include <optional>
#include <string>

#include "Kit/DS/DSOption.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class LocalLlmModelManager;

// The local language model that these setting values choose ("localLlmModel"; missing, unknown or not a text: the
// catalogue's default), as the model pickers see it. Holds references: the manager and the values must
// outlive it.
class LocalModelChoice {
public:
    LocalModelChoice(const LocalLlmModelManager& models, const SettingsMap& values);
    LocalModelChoice(const LocalLlmModelManager&, SettingsMap&&) = delete;

    // The catalogue id of the chosen model.
    std::string id() const;
    // It is an instruction-tuned chat model (or a stand-in file that is one).
    bool instruct() const;
    // Its files are on disk, its own or a stand-in's.
    bool ready() const;

private:
    const LocalLlmModelManager& models_;
    const SettingsMap& values_;
};

// The local model's row of a model picker: "Tolvex Offline", with " — " and the note after it when there is one.
// Without a note it is always enabled.
DSOption<std::string> localRow(std::string value, const std::optional<std::string>& note, bool enabled);

}  // namespace tolvex
