#include "Processes/ServerSlot.hpp"

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "Net/HTTP.hpp"
#include "Processes/ServerProcess.hpp"

namespace tolvex {

namespace {

// Whether the server answers the request with 200; not listening or not answering yet is a no.
bool answers(const HttpRequest& request, std::stop_token stop) {
    try {
        return HTTP::shared().data(request, stop).response.status == 200;
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

ServerSlot::ServerSlot(std::mutex& mutex, std::function<int()> pickPort, ServerProbe probe,
                       ServerPort::Check stillServes, Clock& clock, std::function<int()> threads)
    : mutex_(mutex),
      pickPort_(std::move(pickPort)),
      probe_(std::move(probe)),
      stillServes_(std::move(stillServes)),
      clock_(clock),
      countThreads_(std::move(threads)) {}

int ServerSlot::ensure(const std::function<bool()>& matches,
                       const std::function<std::shared_ptr<ServerLaunch>()>& replace, Spawn spawn,
                       std::stop_token stop) {
    // Declared before the lock, so that a start dropped here is released after it: releasing the last hold on a
    // start waits for its work, which may be waiting for the lock. (A start that was waited for has no work left.)
    std::shared_ptr<ServerLaunch> launch;
    std::shared_ptr<ServerLaunch> launchMeanwhile;
    std::shared_ptr<ServerLaunch> replaced;
    std::unique_lock lock(mutex_);
    if (const auto port = reuse(lock, launch, matches, stop)) return *port;

    // The count may wait, and the owner's readers must not: it is taken outside the lock, and a start that another
    // caller made meanwhile is shared as above.
    lock.unlock();
    const int threads = countThreads_();
    lock.lock();
    if (const auto port = reuse(lock, launchMeanwhile, matches, stop)) return *port;

    // A fresh start, decided under the same hold of the lock as the look above, so that callers that arrive
    // together share one start.
    replaced = replace();
    return startAfresh(lock, replaced, std::move(spawn), threads, stop);
}

// The check that the process still owns its port reads kernel tables, so it runs outside the lock.
std::optional<int> ServerSlot::reuse(std::unique_lock<std::mutex>& lock, std::shared_ptr<ServerLaunch>& held,
                                     const std::function<bool()>& matches, std::stop_token stop) {
    for (int pass = 0; pass < 2 && ready_ && matches() && running(); ++pass) {
        held = ready_;
        lock.unlock();
        const int port = held->wait(stop);
        lock.lock();
        if (ready_ != held || !running()) continue;
        const auto process = process_;
        lock.unlock();
        const bool serves = stillServes_(port, *process);
        lock.lock();
        if (ready_ != held) continue;
        if (serves && running()) return port;
        break;
    }
    return std::nullopt;
}

int ServerSlot::startAfresh(std::unique_lock<std::mutex>& lock, std::shared_ptr<ServerLaunch>& replaced, Spawn spawn,
                            int threads, std::stop_token stop) {
    const int port = pickPort_();
    threads_ = threads;
    process_ = spawn(port, threads);
    auto launch = ServerLaunch::start(
        [this, port, threads, process = process_, spawn = std::move(spawn)](const ServerLaunch* self,
                                                                            std::stop_token taskStop) {
            return readiness(port, process, spawn, threads, self, taskStop);
        },
        [this](const ServerLaunch* self) { failed(self); });
    ready_ = launch;
    lock.unlock();
    replaced.reset();
    return launch->wait(stop);
}

std::shared_ptr<ServerLaunch> ServerSlot::clear() {
    auto launch = std::move(ready_);
    if (launch) launch->cancel();
    ServerProcess::end(process_);
    process_.reset();
    return launch;
}

// A failed start leaves nothing running: its failure goes to the callers that waited for it, and the next call
// starts afresh. The start itself is released by that call or by the owner's stop, never on its own thread.
void ServerSlot::failed(const ServerLaunch* launch) {
    std::lock_guard lock(mutex_);
    if (ready_.get() != launch) return;
    ServerProcess::end(process_);
    process_.reset();
}

int ServerSlot::readiness(int port, std::shared_ptr<platform::Process> process, const Spawn& spawn, int threads,
                          const ServerLaunch* launch, std::stop_token stop) {
    const auto deadline = clock_.now() + probe_.limit;
    const auto relaunch = [&](int newPort) {
        std::lock_guard lock(mutex_);
        if (ready_.get() != launch) throw CancellationError();
        ServerProcess::end(process_);
        process_ = spawn(newPort, threads);
        return process_;
    };
    const auto listening = ServerLaunch::awaitListener(port, process, deadline, pickPort_, relaunch, stop, clock_);
    port = listening.port;
    process = listening.process;
    const auto exited = [&] {
        // A start given up ends its process itself, and may find it ended before it looks at the request again:
        // that end is the start's cancellation, not the server's failure.
        if (stop.stop_requested()) throw CancellationError();
        return ModelError::keyed(probe_.exitedKey, {{"status", ServerProcess::exitStatus(*process)}});
    };
    if (listening.outcome == ServerPort::Wait::exited) throw exited();
    if (listening.outcome == ServerPort::Wait::timeout) throw ModelError::keyed(probe_.timeoutKey);
    if (listening.outcome == ServerPort::Wait::taken) throw ModelError::keyed(probe_.takenKey);

    const HttpRequest request = probe_.request(port);
    for (;;) {
        if (!process->isRunning()) throw exited();
        if (answers(request, stop)) {
            // A foreign server that answers on the port is not ours.
            if (!probe_.ownerChecked || ServerPort::owner(port, process->pid()) == ServerPort::Wait::own) return port;
            throw ModelError::keyed(probe_.takenKey);
        }
        if (clock_.now() > deadline) throw ModelError::keyed(probe_.timeoutKey);
        clock_.sleepFor(probe_.pause, stop);
    }
}

}  // namespace tolvex
