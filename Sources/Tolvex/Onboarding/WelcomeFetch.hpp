#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"
#include "Onboarding/WelcomeChoice.hpp"
#include "Onboarding/WelcomeStatus.hpp"

namespace tolvex {

class ModelJobs;
class ModelsState;
class SettingsState;

// The welcome flow's model downloads and measurements for a choice: starts what the choice still needs, again
// when a row asks, stops the local ones when the cloud is chosen, and measures the models after them. A snapshot
// run downloads and measures nothing. Main thread only.
class WelcomeFetch {
public:
    using Keys = std::set<std::string>;

    // How often the measurement after the downloads looks whether they are done.
    static constexpr std::int64_t pollSeconds = 2;

    // `saved` reports the setting keys a download's start changed.
    WelcomeFetch(SettingsState& settings, ModelsState& models, ModelJobs& downloads, const WelcomeChoice& choice,
                 std::function<void(const Keys&)> saved);

    WelcomePending pending() const;
    // Saves the chosen local model that stands last in catalogue order as "localLlmModel" (local and hybrid only).
    Keys markChosenModel();
    // Starts the pending downloads and, for local and hybrid, the measurement after them.
    void download();
    // Starts the download of one engine's model again when it is pending, and the measurement after it.
    void retryDownload(ModelEngine engine);
    // Measures one engine's downloaded models again.
    void retryMeasurement(ModelEngine engine);
    void measureAfterDownloads();
    // Stops the recogniser's and the chosen local models' downloads, which keep what they have.
    void pauseLocalDownloads();
    // Starts the voice's download unless it is there or on its way.
    void downloadMissingVoice();

    // Whether this is a snapshot run, which pictures the flow and downloads and measures nothing.
    static bool snapshot();

private:
    void startWhisper();
    void startVoice();
    void startLocal(std::vector<std::string> ids);

    SettingsState& settings_;
    ModelsState& models_;
    ModelJobs& downloads_;
    const WelcomeChoice& choice_;
    std::function<void(const Keys&)> saved_;
    // Whether the local models task still downloads the models after the current one; a new task has its own.
    std::shared_ptr<std::atomic_bool> localWanted_ = std::make_shared<std::atomic_bool>(true);
};

}  // namespace tolvex
