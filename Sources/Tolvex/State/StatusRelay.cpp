#include "State/StatusRelay.hpp"

#include <utility>

#include "State/ModelsState.hpp"

namespace tolvex {

StatusRelay::StatusRelay(std::shared_ptr<MainQueue> main) : main_(std::move(main)) {}

void StatusRelay::setTarget(ModelsState* models) { target_ = models; }

template <class Apply>
void StatusRelay::post(Apply apply) const {
    main_->post([relay = shared_from_this(), apply = std::move(apply)] {
        if (ModelsState* models = relay->target_.data()) apply(*models);
    });
}

void StatusRelay::send(const LocalLlmStatus& status) const {
    post([status](ModelsState& models) { models.localModelReported(status); });
}

void StatusRelay::sendWhisper(const WhisperModelStatus& status) const {
    post([status](ModelsState& models) { models.whisperStatus.set(status); });
}

void StatusRelay::sendSupertonic(const SupertonicStatus& status) const {
    post([status](ModelsState& models) { models.supertonicStatus.set(status); });
}

}  // namespace tolvex
