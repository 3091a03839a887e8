/*
 * Turns recordings into text, or into a choice among candidate languages, through the cloud. A
 * recording first passes the speech detector, which leaves the voiced audio; transcription then
 * posts it part by part, in order, and joins the texts, while a language decision sends only its
 * beginning. Both paths build their requests with request() and pass them through send(), which
 * sorts transfer failures into kinds the retry test can tell apart. The shared load_ carries a
 * refusal met by one request over to the later ones, as a pause. Transcription reports failures by
 * throwing, whereas a language decision logs them and gives none.
 */
#include "Recognition/CloudSpeechRecognizer.hpp"

#include <algorithm>
#include <bit>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "Net/AuthHeaders.hpp"
#include "Net/HTTP.hpp"
#include "Net/NetworkErrors.hpp"
#include "Net/UrlParts.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/Subprocess.hpp"
#include "Recognition/DictationText.hpp"
#include "Recognition/Hedged.hpp"
#include "Text/CJK.hpp"
#include "Text/Decimal.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr double defaultRequestTimeout = 60;
// At 16,000 samples per second a hundredth of a second is 160 samples, so 24,000 samples are
// logged as 150 cs; a remainder is dropped.
constexpr std::size_t samplesPerCentisecond = 160;

std::string centiseconds(std::size_t samples) { return std::to_string(samples / samplesPerCentisecond); }

std::string millisecondsSince(Clock::Instant start, const Clock& clock) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count());
}

// The statuses that mark a ModelError as transient, which is what lets ask() try a second time.
// 429 is not among them: post() turns it into a pause instead.
bool isPassing(int status) { return status == 500 || status == 502 || status == 503 || status == 504; }

// The samples as 4-byte little-endian floats, as vadscan reads them.
std::string rawFloats(Dictation::Samples samples) {
    // The floats are copied byte for byte as they lie in memory, so a big-endian build would hand
    // over reversed numbers; it fails to compile instead. One second of audio makes 64,000 bytes.
    static_assert(std::endian::native == std::endian::little);
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size_bytes());
}

}  // namespace

// An empty HedgeDelay or an absent minProbability falls back to the default for the feature. The
// default delay captures the feature by value and so does not depend on this object. load_ is a
// reference, since a Load with its mutex cannot be copied, so the Load must outlive the
// recogniser.
CloudSpeechRecognizer::CloudSpeechRecognizer(ModelFeature feature, std::optional<std::filesystem::path> vadBinary,
                                             std::string vadModel, Log log, HedgeDelay hedgeDelay, Detector detector,
                                             std::optional<double> minProbability,
                                             std::optional<double> minPeakProbability, Clock& clock,
                                             CloudSpeech::Load& load)
    : feature_(feature),
      vadBinary_(std::move(vadBinary)),
      vadModel_(std::move(vadModel)),
      log_(std::move(log)),
      hedgeDelay_(
          hedgeDelay
              ? std::move(hedgeDelay)
              : [feature](
                    Dictation::Samples samples) { return CloudSpeech::hedgeDelay(samples.size(), feature, rate); }),
      detector_(std::move(detector)),
      minProbability_(minProbability.value_or(CloudSpeech::minSpeechProbabilityOf(feature))),
      minPeakProbability_(minPeakProbability),
      clock_(clock),
      load_(load) {}

// Only checks that a pass is there; nothing is loaded or sent. recognise() checks again, so
// transcribing does not depend on this call.
void CloudSpeechRecognizer::prepare(std::stop_token) {
    if (CloudAccess::pass().empty()) throw ModelError(CloudAccess::noPassMessage());
}

std::string CloudSpeechRecognizer::transcribe(Dictation::Samples samples, const WhisperOptions& options,
                                              Timeout timeout, std::stop_token stop) {
    return transcribeDetailed(samples, options, timeout, std::move(stop)).text;
}

SpeechRecognizer::DetectedText CloudSpeechRecognizer::transcribeDetecting(Dictation::Samples samples,
                                                                          const WhisperOptions& options,
                                                                          Timeout timeout, std::stop_token stop) {
    auto result = transcribeDetectingDetailed(samples, options, timeout, std::move(stop));
    return {std::move(result.text), std::move(result.language)};
}

// The options are ignored: the service always detects the language here and the request is never a
// draft. The 1.0 only marks the language reported and is no measured probability; the scores stay
// empty when none was reported.
std::pair<std::string, SpeechRecognizer::LanguageScores> CloudSpeechRecognizer::transcribeWithLanguages(
    Dictation::Samples samples, const WhisperOptions&, Timeout timeout, std::stop_token stop) {
    auto result = recognise(samples, std::nullopt, timeout, false, std::move(stop));
    LanguageScores scores;
    if (result.language) scores[*result.language] = 1.0;
    return {std::move(result.text), std::move(scores)};
}

// Runs a whole transcription of the opening samples and throws its text away. The min() is needed
// because first() must not be asked for more samples than there are.
SpeechRecognizer::LanguageScores CloudSpeechRecognizer::detectLanguage(Dictation::Samples samples, Timeout timeout,
                                                                       std::stop_token stop) {
    return transcribeWithLanguages(samples.first(std::min(samples.size(), detectSamples)), {}, timeout, std::move(stop))
        .second;
}

// With options.fast the recognition is a draft: one request per part, without hedge or second try,
// and repetitions are trimmed from the joined text afterwards.
CloudTranscription CloudSpeechRecognizer::transcribeDetailed(Dictation::Samples samples, const WhisperOptions& options,
                                                             Timeout timeout, std::stop_token stop) {
    auto result = recognise(samples, options.language, timeout, options.fast, std::move(stop));
    if (options.fast) result.text = Dictation::trimRepetitions(result.text);
    return result;
}

// Passes no language even when options.language is set, so that the answer carries what the
// service heard.
CloudTranscription CloudSpeechRecognizer::transcribeDetectingDetailed(Dictation::Samples samples,
                                                                      const WhisperOptions& options, Timeout timeout,
                                                                      std::stop_token stop) {
    auto result = recognise(samples, std::nullopt, timeout, options.fast, std::move(stop));
    if (options.fast) result.text = Dictation::trimRepetitions(result.text);
    return result;
}

std::optional<CloudLanguageDecision> CloudSpeechRecognizer::classifyLanguage(Dictation::Samples samples,
                                                                             const std::vector<std::string>& candidates,
                                                                             bool allowOther, double timeout,
                                                                             std::stop_token stop) {
    if (CloudAccess::pass().empty()) return std::nullopt;
    // A single candidate is a real question only when the answer may be another language;
    // otherwise at least two are needed to choose from.
    if (allowOther ? candidates.empty() : candidates.size() < 2) return std::nullopt;
    // A decision is not worth waiting for: during a pause it is given up at once, where a
    // transcription would sleep.
    if (load_.wait(clock_.now()) > 0) return std::nullopt;
    try {
        auto audio = speech(samples, stop);
        if (!audio) return std::nullopt;
        // Without the min(), resize() would lengthen shorter audio with zeros up to
        // classifySamples.
        audio->resize(std::min(audio->size(), classifySamples));
        const auto url = CloudAccess::url() + "/audio/language";
        if (!UrlParts::isWebAddress(url)) return std::nullopt;
        const auto body = CloudSpeech::languageBody(*audio, candidates, allowOther);
        // Taken after the speech detection, so the time logged below leaves the detector out.
        const auto started = clock_.now();
        load_.noteAsked(started);
        const auto answer = send(request(url, body, timeout, RequestTry(1, 1)), false, stop);
        const int status = answer.response.status;
        if (status == 429) {
            log_(named(": language decision HTTP 429"));
            // Recorded although this call gives up, so that other requests sharing load_ hold back
            // too.
            load_.refused(answer.response.retryAfter(), clock_.now());
            return std::nullopt;
        }
        if (!HttpResponse::isSuccess(status)) {
            log_(named(": language decision HTTP " + std::to_string(status)));
            return std::nullopt;
        }
        auto decision = CloudSpeech::languageAnswer(answer.body);
        if (!decision) {
            log_(named(": language decision unparseable"));
            return std::nullopt;
        }
        // The service may name a language without giving its probability; the log then shows a
        // question mark and the decision still stands.
        const auto probability = decision->probabilities.find(decision->language);
        log_(named(": language decision " + decision->language + " (" +
                   (probability != decision->probabilities.end() ? text::fixedDecimal(probability->second, 2) : "?") +
                   ") in " + millisecondsSince(started, clock_) + " ms"));
        return decision;
    } catch (const std::exception& error) {
        log_(named(": language decision failed (" + std::string(error.what()) + ")"));
        return std::nullopt;
    }
}

// An empty result stands for two cases that send nothing: a draft met by a running pause, and a
// recording without speech. The timeout, whether the caller's or the computed one, bounds each
// request and not the whole recording.
CloudTranscription CloudSpeechRecognizer::recognise(Dictation::Samples samples,
                                                    const std::optional<std::string>& language, Timeout timeout,
                                                    bool draft, std::stop_token stop) {
    if (CloudAccess::pass().empty()) throw ModelError(CloudAccess::noPassMessage());
    if (draft && load_.wait(clock_.now()) > 0) return {};
    const auto started = clock_.now();
    const auto voicedAudio = speech(samples, stop);
    if (!voicedAudio) {
        log_("no speech in " + centiseconds(samples.size()) + " cs: nothing sent");
        return {};
    }

    std::vector<std::string> texts;
    std::optional<std::string> detected;
    CloudSpeech::LogprobMean confidence;
    for (const auto& part : CloudSpeech::parts(*voicedAudio, rate)) {
        // The first language the service reports is fixed for the parts after it, so that a short
        // or unclear later part is not heard as another language. Until then the caller's choice
        // is sent.
        const auto partLanguage = detected ? detected : language;
        // The wait comes before noteAsked() so that the time noted is that of the actual start. An
        // earlier part may have brought on a pause, and then a draft waits here as well.
        waitOutPause(stop);
        load_.noteAsked(clock_.now());
        // Without a caller's timeout a full 28 s part gets 0.4 * 28 + 10 = 21.2 s.
        const auto result =
            draft ? post(part, partLanguage, timeout ? timeout->count() : CloudSpeech::timeout(part.size(), rate),
                         RequestTry(1, 1), false, stop)
                  : ask(part, partLanguage, timeout, stop);
        if (!result.text.empty()) texts.push_back(result.text);
        if (!detected) detected = result.language;
        // The weight is the length of the text, so a long part counts for more than a part of a
        // few words.
        confidence.add(result.avgLogprob, result.text);
    }

    log_(named(": " + centiseconds(samples.size()) + " cs, " + centiseconds(voicedAudio->size()) +
               " cs of speech sent, " + millisecondsSince(started, clock_) + " ms"));
    // A language the caller fixed is returned as given, whatever the service reported; "auto"
    // counts as not fixed.
    const bool fixed = language && *language != "auto";
    return {CJK::join(texts), fixed ? language : detected, confidence.value()};
}

// Sends one part with up to two safeguards: a hedged copy when the first answer is slow, and a
// second try after a passing failure. A caller's timeout rules out the second try, as it would
// spend the same budget twice.
CloudTranscription CloudSpeechRecognizer::ask(const std::vector<float>& part,
                                              const std::optional<std::string>& language, Timeout timeout,
                                              std::stop_token stop) {
    const auto attempt = timeout ? RequestTry(1, 1) : RequestTry(1, 2);
    const double budget = timeout ? timeout->count() : CloudSpeech::timeout(part.size(), rate);
    try {
        // By default a 28 s part is hedged after 0.06 * 28 + 2.2 = 3.88 s in dictation and after
        // 7.86 s elsewhere. The permission must come from mayHedge(), which also records the hedge
        // against the ration.
        return hedged(
            hedgeDelay_(part), [this] { return load_.mayHedge(clock_.now()); },
            [&](bool isHedge, std::stop_token copyStop) {
                // isHedge becomes `fresh`, so the copy travels on a connection of its own and is
                // not held up by whatever slows the first.
                return post(part, language, budget, attempt, isHedge, std::move(copyStop));
            },
            stop, clock_);
    } catch (const std::exception& error) {
        if (timeout || !CloudSpeech::retries(error)) throw;
        log_(named(": asked again after " + std::string(error.what())));
    }
    // The failed try, or another recognition meanwhile, may have started a pause.
    waitOutPause(stop);
    return post(part, language, CloudSpeech::timeout(part.size(), rate), RequestTry(2, 2), true, std::move(stop));
}

// None means that the detector answered and found too little speech. A detector that is missing,
// fails or answers unreadably gives the whole recording instead, so a broken helper costs extra
// upload but never loses speech. An exception from an injected detector_ is not caught here.
std::optional<std::vector<float>> CloudSpeechRecognizer::speech(Dictation::Samples samples, std::stop_token stop) {
    const auto whole = [&] { return std::vector<float>(samples.begin(), samples.end()); };
    std::optional<std::string> output;
    if (detector_) {
        output = detector_(samples, feature_, stop);
    } else if (std::error_code missing; vadBinary_ && std::filesystem::exists(vadModel_, missing)) {
        try {
            output = runVadscan(samples, stop);
        } catch (const CancellationError&) {
            // Must come before the general handler, which would otherwise answer a cancellation by
            // sending the whole recording.
            throw;
        } catch (const std::exception& error) {
            log_("the speech detector failed (" + std::string(error.what()) + "): the recording goes whole");
            return whole();
        }
    } else {
        log_("no speech detector here: the recording goes whole");
        return whole();
    }

    // An unreadable answer and an empty list differ: the first sends everything, while the second
    // is a valid report of silence, for which cut() gives none.
    const auto segments = output ? CloudSpeech::segments(*output) : std::nullopt;
    if (!segments) {
        log_("the speech detector answered nothing readable: the recording goes whole");
        return whole();
    }
    if (!voiced(*segments)) return std::nullopt;
    return CloudSpeech::cut(samples, *segments, rate, minProbability_);
}

// Requires vadBinary_ to be set, which speech() checks before calling.
std::optional<std::string> CloudSpeechRecognizer::runVadscan(Dictation::Samples samples, std::stop_token stop) {
    const auto command = Subprocess::disclaimed(*vadBinary_, CloudSpeech::vadArgs(vadModel_, feature_));
    return Subprocess::output(command.executable, command.arguments, Subprocess::Seconds(vadTimeout),
                              EngineEnvironment::of(DebugEnvironment::values()), rawFloats(samples), std::move(stop),
                              clock_);
}

bool CloudSpeechRecognizer::voiced(const std::vector<CloudSpeech::Segment>& segments) {
    if (!minPeakProbability_) return true;
    double best = 0;
    for (const auto& segment : segments) best = std::max(best, segment.probability);
    if (*minPeakProbability_ <= best) return true;
    log_("no voice: Silero's best segment " + text::fixedDecimal(best, 2) + " under " +
         text::shortestDecimal(*minPeakProbability_));
    return false;
}

CloudTranscription CloudSpeechRecognizer::post(const std::vector<float>& part,
                                               const std::optional<std::string>& language, double timeout,
                                               RequestTry tried, bool fresh, std::stop_token stop) {
    const auto url = CloudAccess::url() + "/audio/transcriptions";
    if (!UrlParts::isWebAddress(url)) throw ModelError::keyed("err.invalidUrl");
    const auto answer = send(request(url, CloudSpeech::body(part, language), timeout, tried), fresh, std::move(stop));
    const int status = answer.response.status;
    if (!HttpResponse::isSuccess(status)) {
        // Noted before the throw, so that whoever handles the error and asks again finds the pause
        // already running.
        if (status == 429) load_.refused(answer.response.retryAfter(), clock_.now());
        throw ModelError::keyed("err.cloudStatus",
                                {{"status", std::to_string(status)}, {"message", errorMessage(lossyUtf8(answer.body))}},
                                isPassing(status));
    }
    auto detail = CloudSpeech::answerDetail(answer.body);
    if (!detail) throw ModelError::keyed("err.failedToAnswer");
    if (!detail->dropped.empty())
        log_(named(": left out as made up on no speech: " + text::joined(detail->dropped, " | ")));
    return {std::move(detail->text), std::move(detail->language), detail->avgLogprob};
}

// A time-out leaves as the TransferFailure it was, cancellations leave as CancellationError, and
// everything else becomes a ModelError with a readable description.
HttpData CloudSpeechRecognizer::send(const HttpRequest& request, bool fresh, std::stop_token stop) {
    auto& http = HTTP::shared();
    const auto session = fresh ? http.freshSession() : http.session();
    try {
        return session->data(request, std::move(stop));
    } catch (const CancellationError&) {
        throw;
    } catch (const TransferFailure& failure) {
        switch (failure.urlError()) {
            case UrlError::timedOut: {
                // A time-out may mean that the shared connection hangs, so later requests get a
                // new session. A request on its own session tells nothing about the shared one and
                // leaves it alone.
                if (!fresh) http.renewSession();
                const auto seconds = static_cast<long long>(request.timeout.value_or(Timeout::value_type(0)).count());
                log_(named(": timed out after " + std::to_string(seconds) + " s" + (fresh ? " (own connection)" : "")));
                throw;
            }
            case UrlError::cancelled:
                throw CancellationError();
            default:
                // The flag marks only a lost connection as transient; other failures, such as an
                // unknown host, end the recognition without a second try.
                throw ModelError(NetworkErrors::describe(failure, request.url),
                                 failure.urlError() == UrlError::networkConnectionLost);
        }
    } catch (const std::exception& error) {
        throw ModelError(NetworkErrors::describe(error, request.url));
    }
}

HttpRequest CloudSpeechRecognizer::request(const std::string& url, const nlohmann::json& body, double timeout,
                                           RequestTry tried) const {
    // The tag depends on the feature current at the moment of the call, so an interpreter's
    // recogniser can have its requests counted under interpreterExtra.
    const bool extra =
        feature_ == ModelFeature::interpreter && ModelFeatures::current() == ModelFeature::interpreterExtra;
    auto headers = authHeaders(CloudAccess::pass(), url);
    std::ranges::move(CloudAccess::tags(extra ? ModelFeature::interpreterExtra : feature_, tried),
                      std::back_inserter(headers));
    return {.url = url,
            .method = "POST",
            .headers = std::move(headers),
            .body = body.dump(),
            .timeout = std::chrono::duration<double>(timeout)};
}

// Sleeps on clock_, the same clock that load_ is asked with, so a substituted clock governs both
// the length of the pause and the waiting.
void CloudSpeechRecognizer::waitOutPause(std::stop_token stop) {
    const double pause = load_.wait(clock_.now());
    if (pause > 0)
        clock_.sleepFor(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(pause)), stop);
}

std::string CloudSpeechRecognizer::named(const std::string& text) const {
    return std::string(rawValue(feature_)) + text;
}

}  // namespace tolvex
