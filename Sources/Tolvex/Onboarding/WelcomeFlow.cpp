#include "Onboarding/WelcomeFlow.hpp"

#include "State/AppState.hpp"

namespace tolvex {

WelcomeFlow::WelcomeFlow(AppState& state, std::optional<WelcomeMode> mode, WelcomeStep step,
                         std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved,
                         ModelJobs& downloads)
    : state_(state),
      finish_(std::move(finish)),
      step_(step),
      choice_(mode, state.models().localModels().catalog()),
      languages_(state.ui(), state.settings()),
      statuses_(state, choice_),
      fetch_(state.settings(), state.models(), downloads, choice_, std::move(saved)) {
    openSettings = [&state](SettingsSection section, const std::optional<std::string>& panel) {
        state.workspace().openSettings(section, panel);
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
    if (step_ == WelcomeStep::languages && fetch_.pending().any()) fetch_.download();
    if (step_ == WelcomeStep::models) fetch_.measureAfterDownloads();
}

void WelcomeFlow::goOn() {
    switch (step_) {
        case WelcomeStep::mode:
            if (choice_.mode) setStep(WelcomeStep::languages);
            return;
        case WelcomeStep::languages:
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
    if (step_ == WelcomeStep::mode) return;
    setStep(static_cast<WelcomeStep>(static_cast<int>(step_) - 1));
}

void WelcomeFlow::skip() {
    state_.models().diagnostics().cancel();
    setStep(WelcomeStep::finish);
}

WelcomeFlow::Keys WelcomeFlow::applyChoice() {
    if (!choice_.mode) return {};
    Keys changed{"welcomeDone"};
    state_.settings().save({{"welcomeDone", true}});
    const auto patch =
        WelcomeModes::speechSettings(*choice_.mode, choice_.wantWhisper, state_.models().whisperModels().isInstalled());
    if (!patch.empty()) {
        state_.settings().save(patch);
        for (const auto& [key, value] : patch) changed.insert(key);
    }
    fetch_.downloadMissingVoice();
    if (choice_.runsLocally()) fetch_.measureAfterDownloads();
    changed.merge(fetch_.markChosenModel());
    return changed;
}

void WelcomeFlow::openApp() {
    AppState& state = state_;
    finish_(applyChoice());
    state.links().mainWindowOpener();
}

void WelcomeFlow::signIn() {
    AppState& state = state_;
    const auto open = openSettings;
    finish_(applyChoice());
    open(SettingsSection::account, std::nullopt);
    state.links().mainWindowOpener();
}

}  // namespace tolvex
