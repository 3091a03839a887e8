#include "Processes/ServerLaunch.hpp"

namespace tolvex {

std::shared_ptr<ServerLaunch> ServerLaunch::start(Readiness readiness) {
    auto launch = std::make_shared<ServerLaunch>();
    launch->task_ = Task<void>::spawn([self = launch.get(), result = launch->result_,
                                       readiness = std::move(readiness)](std::stop_token stop) {
        try {
            result.resolve(readiness(self, stop));
        } catch (...) {
            result.reject(std::current_exception());
        }
    });
    return launch;
}

int ServerLaunch::wait(std::stop_token stop, const std::function<void()>& forget) const {
    try {
        return result_.wait(stop);
    } catch (...) {
        if (!stop.stop_requested()) forget();
        throw;
    }
}

}  // namespace tolvex
