#pragma once

#include <optional>
#include <string>

#include "Cloud/CloudAccess.hpp"

namespace tolvex {

class AppState;
class InterpreterObserved;

// What an interpreter run uses and what it lacks: the translation provider, the feature its use is counted under,
// and the standing notices about a missing local model or voice. Readers only; main thread.
class InterpreterUsage {
public:
    InterpreterUsage(const InterpreterObserved& shown, const AppState& state) : shown_(shown), state_(state) {}

    // The provider of the translations: the one a development run forces, else the configured one.
    std::string provider() const;
    ModelFeature feature() const;
    // The standing notice about a missing voice: voice output on without a voice model ready.
    std::optional<std::string> voiceNotice(const std::string& targetLang) const;
    // The standing notice of a run: that the local model is not installed when the translations go to the cloud in
    // its place though the interpreter is set to work on this machine, then the voice notice.
    std::optional<std::string> runNotice(const std::string& targetLang) const;

private:
    const InterpreterObserved& shown_;
    const AppState& state_;
};

}  // namespace tolvex
