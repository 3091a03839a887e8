/*
 * Looks for a newer release on a worker and keeps the outcome for the main thread. checkForUpdates
 * starts a task that fetches the feed, then posts a job to the main queue; that job alone stores
 * the release, sets the manual check's result and runs the callback. openUpdate later reads the
 * stored release and checks its address again before handing it on.
 */
#include "State/UpdatesState.hpp"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "App/CpuArchitecture.hpp"
#include "Settings/SettingsStore.hpp"
#include "State/BuildIdentity.hpp"

namespace tolvex {

UpdatesState::UpdatesState(const SettingsStore& settings, const AppServices& services, std::shared_ptr<MainQueue> main)
    : updateCheck(Check::idle), settings_(settings), services_(services), main_(std::move(main)) {}

void UpdatesState::checkForUpdates(bool manual, std::function<void()> then) {
    if (!manual && !settings_.flag(SettingsKeys::updateCheck)) {
        if (then) then();
        return;
    }
    if (manual) updateCheck.set(Check::checking);
    // Only tasks that have ended are dropped, so a check still running is neither stopped nor
    // waited for by a new one.
    std::erase_if(fetches_, [](const Task<void>& fetch) { return fetch.done(); });
    // The task works on copies of what it needs; `self` is tested and followed only in the posted
    // job, on the main thread.
    fetches_.push_back(
        Task<void>::spawn([self = QPointer(this), main = main_, fetchFeed = services_.fetchFeed,
                           site = BuildIdentity::site(), manual, then = std::move(then)](std::stop_token stop) {
            auto feed = fetchFeed(site + "/updates.json", site, stop);
            // A stopped fetch posts nothing, so its `then` never runs.
            if (stop.stop_requested()) return;
            main->post([self, feed = std::move(feed), site, manual, then] {
                if (!self) return;
                std::optional<UpdateFeed> available;
                if (feed) {
                    available = Updates::available(*feed, BuildIdentity::version(), Updates::runningSystem(), site,
                                                   CpuArchitectures::build);
                }
                // A failed fetch forgets a release found before.
                self->update.set(available);
                if (manual) {
                    // A release found leaves the check idle, because `update` already tells it; a
                    // feed without one gives upToDate.
                    self->updateCheck.set(!feed ? Check::failed : !available ? Check::upToDate : Check::idle);
                }
                if (then) then();
            });
        }));
}

bool UpdatesState::fetchingUpdate() const {
    return std::ranges::any_of(fetches_, [](const Task<void>& fetch) { return !fetch.done(); });
}

void UpdatesState::openUpdate() {
    const auto& known = update();
    if (!known || !Updates::isOwnDownload(known->url, known->version, BuildIdentity::site())) return;
    if (!QUrl(QString::fromStdString(known->url), QUrl::StrictMode).isValid()) return;
    services_.open(known->url);
}

}  // namespace tolvex
