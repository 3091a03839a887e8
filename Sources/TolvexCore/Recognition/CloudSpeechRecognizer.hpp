#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Clock.hpp"
#include "Net/HttpSession.hpp"
#include "Recognition/CloudSpeech.hpp"
#include "Recognition/CloudSpeechLoad.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

// The recogniser that sends speech to the Tolvex cloud model API. A recognition refuses at once without the cloud
// pass; runs vadscan over the samples and keeps only the voiced stretches, so silence is never uploaded; cuts
// them into parts of at most 28 s and posts the parts one after another to "/audio/transcriptions", each with a
// time budget that grows with its length, a hedged second copy when it is slow and one more try after a passing
// failure; obeys the process-wide pause the service asks for with HTTP 429; and joins the texts. Holds nothing
// that changes: any number of recognitions may run at once from any thread.
//
// Failures are ModelError (the missing-pass text, "err.invalidUrl", "err.cloudStatus" with "status" and
// "message", transient for 500, 502, 503 and 504, "err.failedToAnswer", or a transport failure's text, transient
// for a lost connection), the transport's own TransferFailure for a time-out, and CancellationError.
class CloudSpeechRecognizer final : public SpeechRecognizer {
public:
    // Gives output in vadscan's format for the samples (none when it has nothing readable).
    using Detector = std::function<std::optional<std::string>(Dictation::Samples, ModelFeature, std::stop_token)>;
    using Log = std::function<void(const std::string&)>;
    // Seconds before a hedged second request for a part.
    using HedgeDelay = std::function<double(Dictation::Samples)>;

    static constexpr int rate = Dictation::sampleRate;
    static constexpr std::size_t detectSamples = 480000;   // the audio detectLanguage() looks at (30 s)
    static constexpr std::size_t classifySamples = 40000;  // the voiced audio classifyLanguage() sends (2.5 s)
    static constexpr double vadTimeout = 30;               // seconds vadscan may take

    // `log` receives one line per noteworthy event, from any thread. Left out, `hedgeDelay` is
    // CloudSpeech::hedgeDelay of the feature, `minProbability` CloudSpeech::minSpeechProbabilityOf the feature;
    // without `detector` vadscan runs (`vadBinary` with `vadModel`, behind soloexec when the helper folder has it),
    // and without `minPeakProbability` any voiced segment counts. `clock` times sleeps and budgets; `load` is the
    // shared record of the service's pause and of the hedges.
    CloudSpeechRecognizer(ModelFeature feature, std::optional<std::filesystem::path> vadBinary, std::string vadModel,
                          Log log, HedgeDelay hedgeDelay = {}, Detector detector = {},
                          std::optional<double> minProbability = {}, std::optional<double> minPeakProbability = {},
                          Clock& clock = Clock::real(), CloudSpeech::Load& load = CloudSpeech::Load::shared());

    bool isCloud() const override { return true; }
    const std::optional<std::filesystem::path>& vadBinary() const { return vadBinary_; }
    const std::string& vadModel() const { return vadModel_; }
    // Fails with the missing-pass error when there is no cloud pass; otherwise does nothing.
    void prepare(std::stop_token stop = {}) override;

    // Only the options' language and fast are read; a fast pass is a draft (skipped while a pause runs, one
    // attempt per part) whose text loses its repetitions.
    std::string transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout = {},
                           std::stop_token stop = {}) override;
    // As transcribe(), the language left to the service.
    DetectedText transcribeDetecting(Dictation::Samples samples, const WhisperOptions& options, Timeout timeout = {},
                                     std::stop_token stop = {}) override;
    // The text and the detected language with probability 1 (nothing when none is known); options not read.
    std::pair<std::string, LanguageScores> transcribeWithLanguages(Dictation::Samples samples,
                                                                   const WhisperOptions& options, Timeout timeout = {},
                                                                   std::stop_token stop = {}) override;
    // As transcribeWithLanguages() for the first 30 s of the samples.
    LanguageScores detectLanguage(Dictation::Samples samples, Timeout timeout = {}, std::stop_token stop = {}) override;

    // transcribe() and transcribeDetecting() with the whole result.
    CloudTranscription transcribeDetailed(Dictation::Samples samples, const WhisperOptions& options,
                                          Timeout timeout = {}, std::stop_token stop = {});
    CloudTranscription transcribeDetectingDetailed(Dictation::Samples samples, const WhisperOptions& options,
                                                   Timeout timeout = {}, std::stop_token stop = {});

    // Which of `candidates` is spoken (or another language when `allowOther`), from at most 2.5 s of voiced
    // audio, in one attempt. None without a pass, with too few candidates, while a pause runs, without voice,
    // and for every failure; never throws.
    std::optional<CloudLanguageDecision> classifyLanguage(Dictation::Samples samples,
                                                          const std::vector<std::string>& candidates, bool allowOther,
                                                          double timeout, std::stop_token stop = {});

private:
    CloudTranscription recognise(Dictation::Samples samples, const std::optional<std::string>& language,
                                 Timeout timeout, bool draft, std::stop_token stop);
    // One part, hedged and tried again as the caller's timeout allows.
    CloudTranscription ask(const std::vector<float>& part, const std::optional<std::string>& language, Timeout timeout,
                           std::stop_token stop);
    // The voiced audio; none when it holds no speech; the samples whole when no detector answers.
    std::optional<std::vector<float>> speech(Dictation::Samples samples, std::stop_token stop);
    std::optional<std::string> runVadscan(Dictation::Samples samples, std::stop_token stop);
    bool voiced(const std::vector<CloudSpeech::Segment>& segments);
    CloudTranscription post(const std::vector<float>& part, const std::optional<std::string>& language, double timeout,
                            RequestTry tried, bool fresh, std::stop_token stop);
    HttpData send(const HttpRequest& request, bool fresh, std::stop_token stop);
    // A POST of `body` to the address with the pass and the tags of `tried`.
    HttpRequest request(const std::string& url, const nlohmann::json& body, double timeout, RequestTry tried) const;
    // Sleeps out the service's pause, if one runs.
    void waitOutPause(std::stop_token stop);
    // The line prefix: this recogniser's own feature, never the interpreter-extra stand-in.
    std::string named(const std::string& text) const;

    const ModelFeature feature_;
    const std::optional<std::filesystem::path> vadBinary_;
    const std::string vadModel_;
    const Log log_;
    const HedgeDelay hedgeDelay_;
    const Detector detector_;
    const double minProbability_;
    const std::optional<double> minPeakProbability_;
    Clock& clock_;
    CloudSpeech::Load& load_;
};

}  // namespace tolvex
