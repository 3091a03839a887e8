/*
 * Gives callers of any SpeechRecognizer shorter calls and turns a speech source into stored text
 * and back. The free functions forward to the virtual methods with an empty timeout, which leaves
 * the limit to the recogniser behind the reference, and they hold no state of their own.
 */
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

std::string transcribe(SpeechRecognizer& recognizer, Dictation::Samples samples, const WhisperOptions& options,
                       std::stop_token stop) {
    return recognizer.transcribe(samples, options, std::nullopt, std::move(stop));
}

SpeechRecognizer::DetectedText transcribeDetecting(SpeechRecognizer& recognizer, Dictation::Samples samples,
                                                   const WhisperOptions& options, std::stop_token stop) {
    return recognizer.transcribeDetecting(samples, options, std::nullopt, std::move(stop));
}

SpeechRecognizer::LanguageScores detectLanguage(SpeechRecognizer& recognizer, Dictation::Samples samples,
                                                std::stop_token stop) {
    return recognizer.detectLanguage(samples, std::nullopt, std::move(stop));
}

std::pair<std::string, SpeechRecognizer::LanguageScores> transcribeWithLanguages(SpeechRecognizer& recognizer,
                                                                                 Dictation::Samples samples,
                                                                                 const std::string& language,
                                                                                 std::stop_token stop) {
    // Each field is spelled out, so a later change to a default in WhisperOptions does not alter
    // this call.
    const WhisperOptions options{.language = language, .fast = false, .vad = true, .greedy = false, .after = {}};
    return recognizer.transcribeWithLanguages(samples, options, std::nullopt, std::move(stop));
}

std::string_view rawValue(SpeechSource source) { return source == SpeechSource::cloud ? "cloud" : "local"; }

namespace SpeechSources {

std::optional<SpeechSource> fromRawValue(std::string_view raw) {
    if (raw == "local") return SpeechSource::local;
    if (raw == "cloud") return SpeechSource::cloud;
    return std::nullopt;
}

// An empty optional compares unequal to the literal, so an unset value needs no check of its own.
// Stored "Cloud" gives local here, whereas fromRawValue gives none for it.
SpeechSource of(const std::optional<std::string>& stored) {
    return stored == "cloud" ? SpeechSource::cloud : SpeechSource::local;
}

}  // namespace SpeechSources

}  // namespace tolvex
