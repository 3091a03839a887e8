#pragma once

#include <optional>
#include <string>

#include "Cloud/CloudAccess.hpp"

namespace tolvex {

class InterpreterObserved;
class KitContext;
class ModelsState;
class SettingsState;

// What an interpreter run uses and what it lacks: the translation provider, the feature its use is counted under,
// and the standing notices about a missing local model or voice. Readers only; main thread.
class InterpreterUsage {
public:
    InterpreterUsage(const InterpreterObserved& shown, const KitContext& kit, const SettingsState& settings,
                     const ModelsState& models)
        : shown_(shown), kit_(kit), settings_(settings), models_(models) {}

    // The provider of the translations: the one a development run forces, else the configured one.
    std::string provider() const;
    // The same, read from `shown` and the models alone.
    static std::string provider(const InterpreterObserved& shown, const ModelsState& models);
    ModelFeature feature() const;
    // The standing notice about a missing voice: voice output on without a voice model ready.
    std::optional<std::string> voiceNotice(const std::string& targetLang) const;
    // The standing notice of a run: that the local model is not installed when the translations go to the cloud in
    // its place though the interpreter is set to work on this machine, then the voice notice.
    std::optional<std::string> runNotice(const std::string& targetLang) const;

private:
    const InterpreterObserved& shown_;
    const KitContext& kit_;
    const SettingsState& settings_;
    const ModelsState& models_;
};

}  // namespace tolvex
