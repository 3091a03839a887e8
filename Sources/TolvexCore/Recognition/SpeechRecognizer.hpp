#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "Recognition/Dictation.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// The options every recognition request takes.
struct WhisperOptions {
    std::string language = "auto";       // a language code, or "auto" to let the recogniser detect it
    bool fast = false;                   // a quick draft pass
    bool vad = true;                     // false sends "vad" = "false"
    bool greedy = false;                 // search width 1 for a pass that is not fast
    std::optional<std::string> after{};  // preceding text, sent as the prompt instead of the terms
};

// What the services that need text from speech hold: the local whisper server or the cloud recogniser, chosen by
// the user and shared by reference. Samples are 16 kHz mono floats. An absent timeout means the recogniser's own
// default; `stop` cancels the call (CancellationError).
class SpeechRecognizer {
public:
    using Timeout = std::optional<std::chrono::duration<double>>;
    using DetectedText = std::pair<std::string, std::optional<std::string>>;  // text, language
    using LanguageScores = std::map<std::string, double>;                     // language code → probability

    virtual ~SpeechRecognizer() = default;

    virtual bool isCloud() const = 0;
    // The warm-up call before the first recognition.
    virtual void prepare(std::stop_token stop) = 0;
    // Ends the recogniser's own server process, when it has one; its next request starts it again.
    virtual void stop() {}
    virtual std::string transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                                   std::stop_token stop) = 0;
    virtual DetectedText transcribeDetecting(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout,
                                             std::stop_token stop) = 0;
    virtual std::pair<std::string, LanguageScores> transcribeWithLanguages(Dictation::Samples samples,
                                                                           const WhisperOptions& options,
                                                                           Timeout timeout, std::stop_token stop) = 0;
    virtual LanguageScores detectLanguage(Dictation::Samples samples, Timeout timeout, std::stop_token stop) = 0;
};

// The calls with the recogniser's default timeout.
std::string transcribe(SpeechRecognizer& recognizer, Dictation::Samples samples, const WhisperOptions& options,
                       std::stop_token stop = {});
SpeechRecognizer::DetectedText transcribeDetecting(SpeechRecognizer& recognizer, Dictation::Samples samples,
                                                   const WhisperOptions& options, std::stop_token stop = {});
SpeechRecognizer::LanguageScores detectLanguage(SpeechRecognizer& recognizer, Dictation::Samples samples,
                                                std::stop_token stop = {});
// With the options {language, not fast, voice-activity detection on, not greedy, no preceding text}.
std::pair<std::string, SpeechRecognizer::LanguageScores> transcribeWithLanguages(SpeechRecognizer& recognizer,
                                                                                 Dictation::Samples samples,
                                                                                 const std::string& language,
                                                                                 std::stop_token stop = {});

// Where a feature's speech is recognised or made.
enum class SpeechSource { local, cloud };

// "local", "cloud".
std::string_view rawValue(SpeechSource source);

namespace SpeechSources {

// Exactly "local" or "cloud"; anything else gives none.
std::optional<SpeechSource> fromRawValue(std::string_view raw);

// A setting's stored text as a source: exactly "cloud" is the cloud; everything else, none included, is local.
SpeechSource of(const std::optional<std::string>& stored);

}  // namespace SpeechSources

}  // namespace tolvex
