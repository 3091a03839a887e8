#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Cloud/Updates.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"
#include "Kit/Base/Observed.hpp"
#include "State/AppEnvironment.hpp"

namespace tolvex {

class SettingsStore;

// The release this machine may install and the checks that look for it. A QObject only so that a fetch's late
// answer finds it gone. Main thread only.
class UpdatesState : public QObject {
public:
    enum class Check { idle, checking, upToDate, failed };

    UpdatesState(const SettingsStore& settings, const AppServices& services, std::shared_ptr<MainQueue> main);

    Observed<std::optional<UpdateFeed>> update;
    Observed<Check> updateCheck;

    // Fetches the site's update feed on a worker and stores in update() the release this machine may install, none
    // when the feed names none or could not be fetched. A manual check always fetches and tells its outcome in
    // updateCheck(); a background one fetches only while "updateCheck" is on and never touches updateCheck().
    // `then` runs on the main thread once the outcome is stored (at once when nothing is fetched), while the state
    // exists.
    void checkForUpdates(bool manual, std::function<void()> then = {});
    // Opens the known release's page through the services: only an https page of our site for that version.
    void openUpdate();
    // Whether an update fetch has not ended yet; its outcome is stored by the main thread's next job after it ends.
    bool fetchingUpdate() const;

private:
    const SettingsStore& settings_;
    const AppServices& services_;
    const std::shared_ptr<MainQueue> main_;
    // The update feed fetches; a background and a manual one may run side by side. Each is stopped and waited for
    // when the state goes.
    std::vector<Task<void>> fetches_;
};

}  // namespace tolvex
