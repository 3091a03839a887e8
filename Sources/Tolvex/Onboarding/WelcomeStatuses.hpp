#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"
#include "Onboarding/WelcomeChoice.hpp"
#include "Onboarding/WelcomeStatus.hpp"

namespace tolvex {

class KitContext;
class ModelsState;
class SettingsState;

// What the welcome flow's rows show for a choice: the download rows' and the speed rows' statuses, what a missing
// model means, and the sizes of the modes. Reads the models' statuses and measurements and the settings each time.
class WelcomeStatuses {
public:
    WelcomeStatuses(const KitContext& ui, const ModelsState& models, const SettingsState& settings,
                    const WelcomeChoice& choice)
        : ui_(ui), models_(models), settings_(settings), choice_(choice) {}

    // Bytes a mode downloads.
    std::int64_t size(WelcomeMode mode) const;
    WelcomeRowStatus rowStatus(ModelEngine engine) const;
    WelcomeSpeedStatus speedStatus(ModelEngine engine) const;
    WelcomeNeed need(ModelEngine engine) const;
    // What the missing model of a needed engine means for the user: none while it is ready.
    std::optional<std::string> needNote(ModelEngine engine) const;
    // The notes of every engine the mode needs whose model is missing, in the download rows' order.
    std::vector<std::string> waitingNotes() const;
    // The downloads as they stand, in words: one failed (with the way to try again: Retry beside it, or Back on the
    // last step), else they go on in the background while one runs or waits, else all are done.
    std::string downloadsNote(bool lastStep) const;
    // The slowest downloaded model against its limit, in words; none when every model is fast enough.
    std::optional<std::string> slowHint() const;
    // The engines of the download rows and of the speed rows, in their order.
    std::vector<ModelEngine> downloadEngines() const;
    std::vector<ModelEngine> speedEngines() const;

private:
    const KitContext& ui_;
    const ModelsState& models_;
    const SettingsState& settings_;
    const WelcomeChoice& choice_;
};

}  // namespace tolvex
