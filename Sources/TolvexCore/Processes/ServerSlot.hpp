#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Net/HttpSession.hpp"
#include "Platform/Process.hpp"
#include "Processes/ServerLaunch.hpp"
#include "Processes/ServerPort.hpp"

namespace tolvex {

// How a local server tells that it is ready, and the text keys of the ways its start fails.
struct ServerProbe {
    std::function<HttpRequest(int port)> request;  // asked until it answers 200
    Clock::Duration pause{};                       // between two requests
    Clock::Duration limit{};                       // from the start of the readiness work, port moves included
    bool ownerChecked = false;                     // an answer counts only when the process itself holds the port
    std::string exitedKey;                         // with the exit status as "status"
    std::string timeoutKey;
    std::string takenKey;
};

// The process of a local server and its current start, guarded by the owner's mutex: starting afresh, sharing
// a start among the callers that wait for it, moving to another port when one is taken, and giving up a failed
// start. A start given up or replaced is handed back to the owner to be released after its lock: releasing a
// start waits for its work, which may be waiting for that lock.
class ServerSlot {
public:
    // Launches the server on the port given with the compute threads given and returns its process; called under
    // the owner's lock.
    using Spawn = std::function<std::shared_ptr<platform::Process>(int port, int threads)>;

    // `threads` counts the compute threads of each fresh start (kept for its moves to other ports); it may wait,
    // so it is asked outside the lock.
    ServerSlot(std::mutex& mutex, std::function<int()> pickPort, ServerProbe probe, ServerPort::Check stillServes,
               Clock& clock, std::function<int()> threads);

    // Under the lock: a process exists and runs.
    bool running() const { return process_ && process_->isRunning(); }
    // Under the lock: the last process launched, running or not; none after clear().
    const std::shared_ptr<platform::Process>& process() const { return process_; }
    // Under the lock: the compute threads of the last start; 0 before the first.
    int threads() const { return threads_; }

    // Gives the port on which the server answers, sharing the current start while `matches` and its process
    // still serves its port; otherwise starts afresh: `replace` gives up the current start (clear() and the
    // owner's own state) and hands it back, and `spawn` launches the server. Takes the owner's lock; throws as the
    // start failed, or CancellationError.
    int ensure(const std::function<bool()>& matches, const std::function<std::shared_ptr<ServerLaunch>()>& replace,
               Spawn spawn, std::stop_token stop);

    // Under the lock: gives up the start and ends the process; gives the start back.
    std::shared_ptr<ServerLaunch> clear();

private:
    // Waits for the current start, looking once more at a start that replaced it meanwhile; holds it in `held`.
    // Nothing when the caller should start afresh.
    std::optional<int> reuse(std::unique_lock<std::mutex>& lock, std::shared_ptr<ServerLaunch>& held,
                             const std::function<bool()>& matches, std::stop_token stop);
    // Launches on a fresh port and starts the readiness work, then releases `lock` and `replaced` and waits.
    int startAfresh(std::unique_lock<std::mutex>& lock, std::shared_ptr<ServerLaunch>& replaced, Spawn spawn,
                    int threads, std::stop_token stop);
    int readiness(int port, std::shared_ptr<platform::Process> process, const Spawn& spawn, int threads,
                  const ServerLaunch* launch, std::stop_token stop);
    void failed(const ServerLaunch* launch);

    std::mutex& mutex_;
    const std::function<int()> pickPort_;
    const ServerProbe probe_;
    const ServerPort::Check stillServes_;
    Clock& clock_;
    const std::function<int()> countThreads_;

    std::shared_ptr<platform::Process> process_;  // guarded by mutex_
    std::shared_ptr<ServerLaunch> ready_;         // guarded by mutex_
    int threads_ = 0;                             // guarded by mutex_
};

}  // namespace tolvex
