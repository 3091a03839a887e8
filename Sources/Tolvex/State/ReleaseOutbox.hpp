#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "Cloud/PendingReleases.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/MainCalls.hpp"

namespace tolvex {

// Sends the sign-outs that could not reach the account service: one pass of the outbox at a time, on a worker, and
// no new request once the pass has run for `limit`; a send asked for while a pass runs makes one more pass after it,
// so an entry is never sent twice at once. Main thread only.
class ReleaseOutbox {
public:
    using Sender = std::function<ReleaseAnswer(const ReleaseRequest& request, std::stop_token stop)>;
    static constexpr std::chrono::seconds limit{30};

    // `service` gives the current account service base, the entries of other bases are left alone.
    ReleaseOutbox(std::shared_ptr<PendingReleases> releases, Sender send, std::function<std::string()> service,
                  Clock& clock, std::shared_ptr<MainQueue> main);

    void send();
    // A pass runs or waits to run.
    bool sending() const { return running_; }

private:
    void pass();

    std::shared_ptr<PendingReleases> releases_;  // shared with a pass that outlives the outbox
    Sender send_;
    std::function<std::string()> service_;
    Clock& clock_;
    bool running_ = false;
    bool again_ = false;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
