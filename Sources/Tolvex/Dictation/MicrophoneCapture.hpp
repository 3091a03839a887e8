#pragma once

namespace tolvex {

// A microphone recording as the dictation and the interpreter use it. Stand-in: no member yet.
class MicrophoneCapture {
public:
    virtual ~MicrophoneCapture() = default;
};

}  // namespace tolvex
