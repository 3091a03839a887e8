#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Platform/Process.hpp"
#include "Processes/ServerPort.hpp"

namespace tolvex {

// One start of a local server, shared by every caller that waits for it: the readiness work runs on a thread of
// its own and its outcome, the port or the failure, is kept for all of them. Releasing the last reference stops
// the work and waits for its thread, so release it outside any lock that the work takes.
class ServerLaunch {
public:
    // Gets the port on which the server answers, or throws; `self` tells the work which start it belongs to.
    using Readiness = std::function<int(const ServerLaunch* self, std::stop_token stop)>;
    // Told on the work's thread that the readiness work of `self` threw, before any waiter sees the failure.
    using Failed = std::function<void(const ServerLaunch* self)>;

    // `failed` lets the owner give up a failed start at once, so that its failure reaches only the callers that
    // waited for this start and a later caller starts afresh, whether or not anyone waited. It must not release
    // the owner's reference to the start.
    static std::shared_ptr<ServerLaunch> start(Readiness readiness, Failed failed);

    // Ends the server's last process and launches it again on the port given, in one step under the owner's lock,
    // so that a caller arriving meanwhile still finds a running start to share; throws CancellationError when the
    // start has been given up.
    using Relaunch = std::function<std::shared_ptr<platform::Process>(int port)>;

    // The last launch of a start's server and how waiting for its listener ended.
    struct Listening {
        ServerPort::Wait outcome;
        int port;
        std::shared_ptr<platform::Process> process;
    };

    // Readiness work: waits until `process` listens on `port`, by `deadline`. While another program holds the port,
    // relaunches on a port from `pickPort`, ServerPort::attempts launches in all. The outcome
    // is own, exited, timeout, or taken when the last launch met a taken port too. Throws CancellationError when
    // `stop` is requested.
    static Listening awaitListener(int port, std::shared_ptr<platform::Process> process, Clock::Instant deadline,
                                   const std::function<int()>& pickPort, const Relaunch& relaunch, std::stop_token stop,
                                   Clock& clock);

    // The port, the start's failure, or CancellationError when `stop` is requested first.
    int wait(std::stop_token stop) const { return result_.wait(std::move(stop)); }

    // Asks the readiness work to stop; it ends with CancellationError unless it has already ended.
    void cancel() { task_.cancel(); }

private:
    Promise<int> result_;
    Task<void> task_;
};

}  // namespace tolvex
