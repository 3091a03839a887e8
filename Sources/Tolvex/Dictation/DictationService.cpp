#include "Dictation/DictationService.hpp"

#include <utility>

namespace tolvex {

DictationService::DictationService(AppState& state, std::shared_ptr<MicrophoneCapture> recorder)
    : state_(state), recorder_(std::move(recorder)) {}

bool DictationService::isAvailable() const {
    return false;
}

void DictationService::toggle(std::optional<bool>) {}

void DictationService::warmUp() {}

bool DictationService::isIdle() const {
    return true;
}

}  // namespace tolvex
