#pragma once

#include <string>
#include <vector>

#include "Onboarding/WelcomeStepPage.hpp"

namespace tolvex {

class KitContext;
class ServiceLinks;
class SettingsState;
class WelcomeFlow;

// The last step: all set, or what waits for which download; the four hotkeys; for the cloud, a way to sign in.
class WelcomeFinishStep : public WelcomeStepPage {
public:
    WelcomeFinishStep(WelcomeFlow& flow, const KitContext& kit, const SettingsState& settings,
                      const ServiceLinks& links);

    // The page changes only when what waits changes, not with every byte of a download.
    bool refresh() override;

private:
    QWidget* keyCard(const std::string& icon, const std::string& title, const std::string& description,
                     const std::string& hotkey);

    WelcomeFlow& flow_;
    const KitContext& kit_;
    const SettingsState& settings_;
    const ServiceLinks& links_;
    std::vector<std::string> shownNotes_;  // the waiting notes the page shows
};

}  // namespace tolvex
