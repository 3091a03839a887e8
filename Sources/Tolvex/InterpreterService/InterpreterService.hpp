#pragma once

#include <memory>

#include "Audio/MicrophoneCapture.hpp"

namespace tolvex {

class AppState;

// One interpreter run from audio in to speech out. Stand-in: it stays idle.
class InterpreterService {
public:
    InterpreterService(AppState& state, std::shared_ptr<MicrophoneCapture> microphone);
    virtual ~InterpreterService() = default;

    virtual bool inputMuted() const;
    virtual void setInputMuted(bool muted);
    virtual void stop();
    // Applies the current settings; safe while idle.
    virtual void syncSettings();
    // Whether no interpretation runs and no error of one is shown.
    virtual bool isIdle() const;

protected:
    AppState& state_;
    const std::shared_ptr<MicrophoneCapture> microphone_;
};

}  // namespace tolvex
