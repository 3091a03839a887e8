#pragma once

#include "Settings/SharedData.hpp"

// The voices' speaking rates as the shared data bounds them.
namespace tolvex::SpeechVoices {

struct RateRange {
    double lower = 0.7;
    double upper = 2.0;
    bool operator==(const RateRange&) const = default;
};

// From the shared data's "tts" object: MIN_TTS_RATE (else 0.7) up to MAX_TTS_RATE (else 2.0), the upper bound
// raised to the lower one when it is smaller.
RateRange rates(const SharedData& shared);

}  // namespace tolvex::SpeechVoices
