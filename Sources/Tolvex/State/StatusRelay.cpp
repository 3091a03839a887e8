#include "State/StatusRelay.hpp"

#include <utility>

#include "State/AppState.hpp"

namespace tolvex {

StatusRelay::StatusRelay(std::shared_ptr<MainQueue> main) : main_(std::move(main)) {}

template <class Apply>
void StatusRelay::post(Apply apply) const {
    main_->post([relay = shared_from_this(), apply = std::move(apply)] {
        if (AppState* state = relay->target_.data()) apply(*state);
    });
}

void StatusRelay::send(const LocalLlmStatus& status) const {
    post([status](AppState& state) { state.localModelReported(status); });
}

void StatusRelay::sendWhisper(const WhisperModelStatus& status) const {
    post([status](AppState& state) { state.setWhisperStatus(status); });
}

void StatusRelay::sendSupertonic(const SupertonicStatus& status) const {
    post([status](AppState& state) { state.setSupertonicStatus(status); });
}

}  // namespace tolvex
