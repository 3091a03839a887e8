#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// One start of a local server, shared by every caller that waits for it: the readiness work runs on a thread of
// its own and its outcome, the port or the failure, is kept for all of them. Releasing the last reference stops
// the work and waits for its thread, so release it outside any lock that the work takes.
class ServerLaunch {
public:
    // Gets the port on which the server answers, or throws; `self` tells the work which start it belongs to.
    using Readiness = std::function<int(const ServerLaunch* self, std::stop_token stop)>;

    static std::shared_ptr<ServerLaunch> start(Readiness readiness);

    // The port, the start's failure, or CancellationError when `stop` is requested first. When the start failed,
    // `forget` runs before the failure is thrown, so that the next caller starts afresh instead of meeting the same
    // failure again; a caller that merely stopped waiting forgets nothing.
    int wait(std::stop_token stop, const std::function<void()>& forget) const;

    // Asks the readiness work to stop; it ends with CancellationError unless it has already ended.
    void cancel() { task_.cancel(); }

private:
    Promise<int> result_;
    Task<void> task_;
};

}  // namespace tolvex
