#include "SpeechOutput/SpeechVoices.hpp"

#include <algorithm>

namespace tolvex::SpeechVoices {

RateRange rates(const SharedData& shared) {
    const auto tts = shared.root().find("tts");
    RateRange range;
    if (tts == shared.root().end() || !tts->is_object()) return range;
    const auto number = [&](const char* key, double fallback) {
        const auto found = tts->find(key);
        return found != tts->end() && found->is_number() ? found->get<double>() : fallback;
    };
    range.lower = number("MIN_TTS_RATE", range.lower);
    range.upper = std::max(number("MAX_TTS_RATE", range.upper), range.lower);
    return range;
}

}  // namespace tolvex::SpeechVoices
