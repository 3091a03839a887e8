#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Settings/SharedData.hpp"

namespace tolvex {

// One local voice: its id is the prefix "supertonic:" and the voice model's name for it.
struct SpeechVoice {
    std::string id;
    std::string name;
    bool operator==(const SpeechVoice&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const SpeechVoice& speechVoice);

}  // namespace tolvex

// The local voices that the settings and the interpreter offer, and their speaking rates as the shared data bounds
// them.
namespace tolvex::SpeechVoices {

inline constexpr std::string_view prefix = "supertonic:";
inline constexpr std::string_view defaultVoice = "supertonic:F1";

// The voice model's ten voices, in its order.
std::vector<SpeechVoice> all();

// `id` when it is exactly the id of one of all(), else defaultVoice.
std::string voice(const std::optional<std::string>& id);

struct RateRange {
    double lower = 0.7;
    double upper = 2.0;
    bool operator==(const RateRange&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RateRange& rateRange);

// From the shared data's "tts" object: MIN_TTS_RATE (else 0.7) up to MAX_TTS_RATE (else 2.0), the upper bound
// raised to the lower one when it is smaller.
RateRange rates(const SharedData& shared);

}  // namespace tolvex::SpeechVoices
