#include "Processes/ServerLaunch.hpp"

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

}  // namespace tolvex
