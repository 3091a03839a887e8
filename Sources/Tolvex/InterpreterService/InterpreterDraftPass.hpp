#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

#include "Cloud/CloudAccess.hpp"

namespace tolvex {

class InterpreterIntake;
class InterpreterObserved;
class InterpreterRun;
class InterpreterTranslation;
class SettingsState;

// The draft pass: while a phrase is still being heard, a quick recognition of what was heard of it so far shows as
// the draft after the text the translation holds back. It runs again only once the phrase has grown enough since the
// last pass (0.8 s on this machine, 2 s in the cloud), over at most its last 28 s, and never beside another
// recognition on the same recogniser. Main thread, but `run` on a worker of the run.
class InterpreterDraftPass {
public:
    static constexpr std::size_t localGrowth = 12800;
    static constexpr std::size_t cloudGrowth = 32000;
    static constexpr std::size_t limit = 448000;

    InterpreterDraftPass(InterpreterRun& run, InterpreterObserved& shown, const SettingsState& settings,
                         const InterpreterIntake& intake, const InterpreterTranslation& translation);

    // --- Set by the service right after construction ---
    std::function<ModelFeature()> feature;
    // The recognition pump, which a local pass hands its recogniser back to.
    std::function<void(std::stop_token stop)> pumpAsr;

    // One pass, on a worker; does nothing with the draft off.
    void run(std::stop_token stop);
    // A phrase was queued: the next phrase's passes start from its beginning.
    void phraseEnded() { at_ = 0; }
    // A new run: no cloud pass is under way.
    void restart() { cloudBusy_ = false; }

    // How long the phrase was at the last pass.
    std::size_t at() const { return at_; }

private:
    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const SettingsState& settings_;
    const InterpreterIntake& intake_;
    const InterpreterTranslation& translation_;
    std::size_t at_ = 0;
    bool cloudBusy_ = false;
};

}  // namespace tolvex
