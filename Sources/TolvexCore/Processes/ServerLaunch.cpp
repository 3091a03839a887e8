#include "Processes/ServerLaunch.hpp"

#include "Concurrency/Errors.hpp"

namespace tolvex {

std::shared_ptr<ServerLaunch> ServerLaunch::start(Readiness readiness, Failed failed) {
    auto launch = std::make_shared<ServerLaunch>();
    launch->task_ = Task<void>::spawn([self = launch.get(), result = launch->result_, readiness = std::move(readiness),
                                       failed = std::move(failed)](std::stop_token stop) {
        try {
            result.resolve(readiness(self, stop));
        } catch (...) {
            failed(self);
            result.reject(std::current_exception());
        }
    });
    return launch;
}

ServerLaunch::Listening ServerLaunch::awaitListener(int port, std::shared_ptr<platform::Process> process,
                                                    Clock::Instant deadline, const std::function<int()>& pickPort,
                                                    const Relaunch& relaunch, std::stop_token stop, Clock& clock) {
    for (int attempt = 1;; ++attempt) {
        const auto wait = ServerPort::awaitListener(port, *process, deadline, stop, clock);
        if (wait != ServerPort::Wait::taken || attempt == ServerPort::attempts) return {wait, port, process};
        if (stop.stop_requested()) throw CancellationError();
        port = pickPort();
        process = relaunch(port);
    }
}

}  // namespace tolvex
