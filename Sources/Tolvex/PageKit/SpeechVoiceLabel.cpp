/*
 * Finds a local voice by the first half of the Supertonic name pairs and shows the second half, or
 * the name unchanged when no pair matches; cloud names come from `CloudVoice`.
 */
#include "PageKit/SpeechVoiceLabel.hpp"

#include <algorithm>

#include "SpeechOutput/CloudVoice.hpp"
#include "SpeechOutput/Supertonic.hpp"

namespace tolvex {

std::string speechVoiceLabel(const SpeechVoice& voice, bool cloud) {
    if (cloud) return CloudVoice::displayName(voice.name);
    const auto& names = Supertonic::voiceNames;
    const auto found = std::ranges::find(names, voice.name, &std::pair<std::string_view, std::string_view>::first);
    return std::string(found == names.end() ? std::string_view(voice.name) : found->second);
}

}  // namespace tolvex
