#include "InterpreterService/InterpreterService.hpp"

#include <utility>

namespace tolvex {

InterpreterService::InterpreterService(AppState& state, std::shared_ptr<MicrophoneCapture> microphone)
    : state_(state), microphone_(std::move(microphone)) {}

bool InterpreterService::inputMuted() const { return false; }

void InterpreterService::setInputMuted(bool) {}

void InterpreterService::stop() {}

void InterpreterService::syncSettings() {}

bool InterpreterService::isIdle() const { return true; }

}  // namespace tolvex
