#pragma once

#include "Dictation/MicrophoneCapture.hpp"

namespace tolvex {

// The microphone recorder. Stand-in: it records nothing.
class AudioRecorder : public MicrophoneCapture {};

}  // namespace tolvex
