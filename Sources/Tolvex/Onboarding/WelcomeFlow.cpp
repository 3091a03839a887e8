/*
 * Moves the flow from step to step and hands the work to its parts: the choice, the languages, the
 * statuses and the downloads. A step change goes through setStep(), which tells the views first
 * and then starts what the new step needs. The last step leaves through openApp() or signIn(),
 * which write the choice, call finish_ and then open the main window.
 */
#include "Onboarding/WelcomeFlow.hpp"

#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

// The choice is declared before the statuses and the downloads, which are handed a reference to
// it, so it must stay ahead of them in the class.
WelcomeFlow::WelcomeFlow(const KitContext& ui, SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace,
                         ServiceLinks& links, std::optional<WelcomeMode> mode, WelcomeStep step,
                         std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved,
                         ModelJobs& downloads)
    : settings_(settings),
      models_(models),
      links_(links),
      finish_(std::move(finish)),
      step_(step),
      choice_(mode, models.localModels().catalog()),
      languages_(ui, settings),
      statuses_(ui, models, settings, choice_),
      fetch_(settings, models, downloads, choice_, std::move(saved)) {
    // The workspace is captured by reference and has to outlive this function and its copies.
    openSettings = [&workspace](SettingsSection section, const std::optional<std::string>& panel) {
        workspace.openSettings(section, panel);
    };
}

void WelcomeFlow::choose(WelcomeMode mode) {
    choice_.choose(mode);
    // The cloud needs no local model: what was downloading for another mode stops, its partial files kept for
    // when the user comes back to it.
    if (mode == WelcomeMode::online) fetch_.pauseLocalDownloads();
    Q_EMIT changed();
}

void WelcomeFlow::setStep(WelcomeStep step) {
    step_ = step;
    Q_EMIT changed();
    stepShown();
}

void WelcomeFlow::stepShown() {
    // Coming back to this step starts only what is still pending.
    if (step_ == WelcomeStep::languages && fetch_.pending().any()) fetch_.download();
    if (step_ == WelcomeStep::models) fetch_.measureAfterDownloads();
}

void WelcomeFlow::goOn() {
    switch (step_) {
        case WelcomeStep::mode:
            if (choice_.mode) setStep(WelcomeStep::languages);
            return;
        case WelcomeStep::languages:
            // Asked again on leaving, since a download that failed while the step was shown counts
            // as pending once more.
            if (fetch_.pending().any()) fetch_.download();
            setStep(WelcomeStep::models);
            return;
        case WelcomeStep::models:
            setStep(WelcomeStep::finish);
            return;
        case WelcomeStep::finish:
            openApp();
            return;
    }
}

void WelcomeFlow::back() {
    // The guard keeps the subtraction below from leaving the enumeration; the step before is
    // simply the enumerator one lower, so their order must follow goOn().
    if (step_ == WelcomeStep::mode) return;
    setStep(static_cast<WelcomeStep>(static_cast<int>(step_) - 1));
}

void WelcomeFlow::skip() {
    models_.diagnostics().cancel();
    setStep(WelcomeStep::finish);
}

WelcomeFlow::Keys WelcomeFlow::applyChoice() {
    // Without a mode nothing is written, not even "welcomeDone", and the caller gets an empty set.
    if (!choice_.mode) return {};
    Keys changed{"welcomeDone"};
    settings_.save({{"welcomeDone", true}});
    const auto patch =
        WelcomeModes::speechSettings(*choice_.mode, choice_.wantWhisper, models_.whisperModels().isInstalled());
    if (!patch.empty()) {
        settings_.save(patch);
        for (const auto& [key, value] : patch) changed.insert(key);
    }
    fetch_.downloadMissingVoice();
    if (choice_.runsLocally()) fetch_.measureAfterDownloads();
    changed.merge(fetch_.markChosenModel());
    return changed;
}

void WelcomeFlow::openApp() {
    // Taken out before finish_, which ends the flow, so that nothing after that call reads a
    // member.
    ServiceLinks& links = links_;
    finish_(applyChoice());
    links.mainWindowOpener();
}

void WelcomeFlow::signIn() {
    ServiceLinks& links = links_;
    // A copy for the same reason: the function must still be callable after finish_.
    const auto open = openSettings;
    finish_(applyChoice());
    open(SettingsSection::account, std::nullopt);
    links.mainWindowOpener();
}

}  // namespace tolvex
