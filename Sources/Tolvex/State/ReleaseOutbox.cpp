#include "State/ReleaseOutbox.hpp"

#include <utility>

namespace tolvex {

ReleaseOutbox::ReleaseOutbox(std::shared_ptr<PendingReleases> releases, Sender send,
                             std::function<std::string()> service, Clock& clock, std::shared_ptr<MainQueue> main)
    : releases_(std::move(releases)),
      send_(std::move(send)),
      service_(std::move(service)),
      clock_(clock),
      calls_(std::move(main)) {}

void ReleaseOutbox::send() {
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    pass();
}

void ReleaseOutbox::pass() {
    again_ = false;
    calls_.run(
        [releases = releases_, send = send_, service = service_(), &clock = clock_](std::stop_token stop) {
            const auto deadline = clock.now() + limit;
            // Past the deadline the pass ends as at an unreachable service: what is left waits for the next one.
            releases->retry(service, clock.date(), [&](const ReleaseRequest& request) {
                if (stop.stop_requested() || clock.now() >= deadline) return ReleaseAnswer::unreachable;
                return send(request, stop);
            });
            return true;
        },
        [this](bool) {
            if (again_) {
                pass();
                return;
            }
            running_ = false;
        });
}

}  // namespace tolvex
