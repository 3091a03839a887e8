#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "Onboarding/WelcomeChoice.hpp"
#include "Onboarding/WelcomeFetch.hpp"
#include "Onboarding/WelcomeLanguages.hpp"
#include "Onboarding/WelcomeMode.hpp"
#include "Onboarding/WelcomeStatuses.hpp"
#include "State/SettingsSection.hpp"

namespace tolvex {

class KitContext;
class ModelJobs;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The welcome flow without its window: the step machine, the choice, the languages, the downloads and the rows'
// statuses. Going to a step starts what it starts (the languages step its downloads, the models step the
// measurement); the end of the flow writes the choice. Main thread only.
class WelcomeFlow : public QObject {
    Q_OBJECT

public:
    using Keys = std::set<std::string>;

    // `finish` ends the flow with the changed keys; `saved` reports keys changed while it goes on. The workspace
    // opens the settings, the links the main window.
    WelcomeFlow(const KitContext& ui, SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace,
                ServiceLinks& links, std::optional<WelcomeMode> mode, WelcomeStep step,
                std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved, ModelJobs& downloads);

    WelcomeStep step() const { return step_; }
    const WelcomeChoice& choice() const { return choice_; }
    WelcomeLanguages& languages() { return languages_; }
    const WelcomeStatuses& statuses() const { return statuses_; }
    WelcomeFetch& fetch() { return fetch_; }

    // Starts what the step on screen starts: the languages step the pending downloads, the models step the
    // measurement after them. The view calls it once it shows its first step; the flow itself at every step after.
    void stepShown();
    // Picks a mode; the downloads of local models that it does not need stop and keep what they have.
    void choose(WelcomeMode mode);
    // The main button: the next step (from the mode step only once a mode is chosen), or at the last step the app.
    void goOn();
    // The step before; nothing at the first.
    void back();
    // Stops the measurement and goes to the last step.
    void skip();
    // Writes the choice when the flow ends through its last step and starts the work that follows.
    Keys applyChoice();
    // Ends the flow and opens the main window, first its account section for `signIn`.
    void openApp();
    void signIn();

    // Opens a settings section of the main window; the main window's route unless a test replaces it.
    std::function<void(SettingsSection section, const std::optional<std::string>& panel)> openSettings;

Q_SIGNALS:
    // The step or the choice changed.
    void changed();

private:
    void setStep(WelcomeStep step);

    SettingsState& settings_;
    ModelsState& models_;
    ServiceLinks& links_;
    std::function<void(const Keys&)> finish_;
    WelcomeStep step_;
    WelcomeChoice choice_;
    WelcomeLanguages languages_;
    WelcomeStatuses statuses_;
    WelcomeFetch fetch_;
};

}  // namespace tolvex
