/*
 * Records who asked for the text and when, under one lock, and filters those requests on reading.
 */
#include "OtherApps/PasteSource.hpp"

namespace tolvex {

const std::string& PasteSource::provide(std::optional<std::uint32_t> client) {
    const std::lock_guard lock(lock_);
    requests_.push_back({clock_.now(), client});
    return text_;
}

void PasteSource::setTarget(std::optional<std::uint32_t> client) {
    const std::lock_guard lock(lock_);
    target_ = client;
}

std::vector<Clock::Instant> PasteSource::times() const {
    const std::lock_guard lock(lock_);
    std::vector<Clock::Instant> times;
    for (const Request& request : requests_) {
        // Filtering here means a target set later also screens earlier requests; those from
        // unknown clients still count.
        if (!target_ || !request.client || request.client == target_) times.push_back(request.at);
    }
    return times;
}

}  // namespace tolvex
