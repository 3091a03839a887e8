/*
 * Derives the voice list from the model's own names, settles which voice id to use, and reads the
 * bounds of the speaking rate from the shared data. Nothing is kept between calls: voice() builds
 * the list anew for each check, and rates() starts from the defaults of RateRange each time.
 */
#include "SpeechOutput/SpeechVoices.hpp"

#include <algorithm>
#include <ostream>

#include "SpeechOutput/Supertonic.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex::SpeechVoices {

std::vector<SpeechVoice> all() {
    std::vector<SpeechVoice> voices;
    for (const auto name : Supertonic::voices)
        voices.push_back({std::string(prefix) + std::string(name), std::string(name)});
    return voices;
}

// The comparison is of the whole id with its prefix, so a bare "F1" gives the default.
std::string voice(const std::optional<std::string>& id) {
    const auto voices = all();
    if (id && std::any_of(voices.begin(), voices.end(), [&](const SpeechVoice& known) { return known.id == *id; }))
        return *id;
    return std::string(defaultVoice);
}

RateRange rates(const SharedData& shared) {
    const auto tts = shared.root().find("tts");
    RateRange range;
    if (tts == shared.root().end() || !tts->is_object()) return range;
    // A missing key and a value that is not a number both keep the default, each bound on its own.
    const auto number = [&](const char* key, double fallback) {
        const auto found = tts->find(key);
        return found != tts->end() && found->is_number() ? found->get<double>() : fallback;
    };
    range.lower = number("MIN_TTS_RATE", range.lower);
    // Needs the lower bound already read: with only a minimum of 2.5 given, the upper 2.0 becomes
    // 2.5.
    range.upper = std::max(number("MAX_TTS_RATE", range.upper), range.lower);
    return range;
}

std::ostream& operator<<(std::ostream& out, const RateRange& rateRange) {
    return FieldPrinter(out)("lower", rateRange.lower)("upper", rateRange.upper).done();
}

}  // namespace tolvex::SpeechVoices

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const SpeechVoice& speechVoice) {
    return FieldPrinter(out)("id", speechVoice.id)("name", speechVoice.name).done();
}

}  // namespace tolvex
