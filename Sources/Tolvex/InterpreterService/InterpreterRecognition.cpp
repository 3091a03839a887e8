#include "InterpreterService/InterpreterRecognition.hpp"

#include <iostream>
#include <utility>

#include "App/DebugLog.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Interpreter/RecognitionFilters.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Net/NetworkErrors.hpp"
#include "Recognition/CloudSpeech.hpp"
#include "State/AppState.hpp"
#include "Text/Decimal.hpp"

namespace tolvex {

namespace {

using Service = InterpreterService;

// Every phrase is recognised in full, with the speech detector and the greedy search.
WhisperOptions phraseOptions(std::string language, std::optional<std::string> after = std::nullopt) {
    return {.language = std::move(language), .fast = false, .vad = true, .greedy = true, .after = std::move(after)};
}

SpeechRecognizer::Timeout callTimeout() { return std::chrono::duration<double>(Service::transcribeTimeout()); }

bool offered(const AppState& state, const std::optional<std::string>& code) {
    if (!code) return false;
    for (const auto& language : state.languages())
        if (language.code == *code) return true;
    return false;
}

// Letters Bulgarian does not use: a phrase holding one is Russian whatever the recogniser said.
bool hasRussianOnlyLetters(std::string_view text) {
    for (const std::string_view letter : {"ы", "э", "ё", "Ы", "Э", "Ё"})
        if (text.find(letter) != std::string_view::npos) return true;
    return false;
}

bool timedOut(const std::exception& error) {
    if (dynamic_cast<const TimeoutError*>(&error)) return true;
    const auto* failure = dynamic_cast<const TransferFailure*>(&error);
    return failure && failure->urlError() == UrlError::timedOut;
}

std::string seconds(std::size_t samples) { return std::to_string(samples / InterpreterIntake::sampleRate); }

void logDropped(std::size_t samples, std::string why) {
    // Written as an error line, so that a shipped build keeps it too.
    debugLog(
        "interp", [samples, why = std::move(why)] { return "phrase of " + seconds(samples) + " s dropped: " + why; },
        true);
}

}  // namespace

// --- One phrase ---

std::string InterpreterRecognition::recognize(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                              std::stop_token stop) {
    const ModelFeature feature =
        service_.run_.onMainOrCancel(stop, [&service = service_]() { return service.usageFeature(); });
    const ModelFeatures::Scope tagged(feature);
    std::string text = recognizeAsCounted(recognizer, samples, stop);
    if (recognizer.isCloud()) return text;
    const bool local =
        service_.run_.onMainOrCancel(stop, [&service = service_]() { return service.usedProvider() == "local"; });
    return local ? withMarks(std::move(text), recognizer, samples, stop) : text;
}

std::string InterpreterRecognition::recognizeAsCounted(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                                       std::stop_token stop) {
    struct Talk {
        std::string sourceLang;
        std::optional<std::string> language;
        bool latency = false;
    };
    const Talk talk = service_.run_.onMainOrCancel(stop, [&service = service_]() {
        return Talk{service.sourceLang(), service.language(), service.debugLatency()};
    });
    const WhisperOptions options = phraseOptions(talk.language.value_or(talk.sourceLang));
    if (talk.sourceLang != "auto") return recognizer.transcribe(samples, options, callTimeout(), stop);

    auto [text, found] = recognizer.transcribeDetecting(samples, options, callTimeout(), stop);
    if (talk.latency)
        std::cout << "[latency] language " << found.value_or("none") << " "
                  << text::shortestDecimal(static_cast<double>(samples.size()) / InterpreterIntake::sampleRate)
                  << " s: " << text << std::endl;

    // The user may have fixed the language meanwhile, and the talk's language may have moved.
    struct Now {
        bool detecting = false;
        std::optional<std::string> language;
        bool foundOffered = false;
        bool russianOffered = false;
    };
    const Now now = service_.run_.onMainOrCancel(stop, [found = found, &service = service_]() {
        return Now{service.sourceLang() == "auto", service.language(), offered(service.state_, found),
                   offered(service.state_, "ru")};
    });
    if (!now.detecting) return text;
    if (!now.foundOffered) {
        if (!now.language) return text;
        return recognizer.transcribe(samples, phraseOptions(*now.language), callTimeout(), stop);
    }
    const std::string heard = *found;
    if (heard == "bg" && now.russianOffered) {
        const bool talkIsRussian = now.language == "ru";
        if (auto russian = russianHeardAsBulgarian(text, recognizer, samples, stop)) {
            accept("ru", stop);
            return *russian;
        }
        if (talkIsRussian) {
            accept("bg", stop);
            return text;
        }
    }

    // A local recogniser's detection may flicker on a phrase; the talk keeps its language unless a second opinion in
    // that language says clearly that it moved.
    const auto [last, lastOffered] = service_.run_.onMainOrCancel(stop, [&service = service_]() {
        return std::pair(service.language(), offered(service.state_, service.language()));
    });
    if (!last || *last == heard || recognizer.isCloud() || !lastOffered) {
        accept(heard, stop);
        return text;
    }
    std::pair<std::string, SpeechRecognizer::LanguageScores> second;
    try {
        second = recognizer.transcribeWithLanguages(samples, phraseOptions(*last), callTimeout(), stop);
    } catch (const std::exception&) {
        if (stop.stop_requested()) throw;
        accept(heard, stop);
        return text;
    }
    if (Service::switchesLanguage(heard, *last, second.second)) {
        accept(heard, stop);
        return text;
    }
    return second.first;
}

std::optional<std::string> InterpreterRecognition::russianHeardAsBulgarian(const std::string& text,
                                                                           SpeechRecognizer& recognizer,
                                                                           const std::vector<float>& samples,
                                                                           std::stop_token stop) {
    if (hasRussianOnlyLetters(text)) return text;
    const bool talkIsRussian =
        service_.run_.onMainOrCancel(stop, [&service = service_]() { return service.language() == "ru"; });
    if (!talkIsRussian) return std::nullopt;
    try {
        if (recognizer.isCloud()) return recognizer.transcribe(samples, phraseOptions("ru"), callTimeout(), stop);
        auto [russian, scores] = recognizer.transcribeWithLanguages(samples, phraseOptions("ru"), callTimeout(), stop);
        if (Service::switchesLanguage("bg", "ru", scores)) return std::nullopt;
        return russian;
    } catch (const std::exception&) {
        if (stop.stop_requested()) throw;
        return std::nullopt;
    }
}

std::string InterpreterRecognition::withMarks(std::string text, SpeechRecognizer& recognizer,
                                              const std::vector<float>& samples, std::stop_token stop) {
    const auto language = service_.run_.onMainOrCancel(stop, [&service = service_]() {
        return service.sourceLang() == "auto" ? service.language() : std::optional(service.sourceLang());
    });
    if (!language) return text;
    if (!Interpreter::lacksAllMarks(text)) {
        if (auto example = Interpreter::markedExample(text)) {
            service_.run_.onMainOrCancel(stop, [&, &service = service_]() {
                service.marked_ = std::pair(std::move(*example), *language);
                return true;
            });
        }
        return text;
    }
    // An earlier punctuated phrase of the same language shows the recogniser how to punctuate; only when no other
    // phrase waits, since it costs a second recognition.
    const auto example = service_.run_.onMainOrCancel(stop, [&, &service = service_]() -> std::optional<std::string> {
        if (!service.marked_ || service.marked_->second != *language || !service.intake_.queue().empty())
            return std::nullopt;
        return service.marked_->first;
    });
    if (!example) return text;
    try {
        std::string marked = recognizer.transcribe(samples, phraseOptions(*language, example), callTimeout(), stop);
        if (!Interpreter::lacksAllMarks(marked) && Interpreter::sameWords(marked, text)) return marked;
    } catch (const std::exception&) {
        if (stop.stop_requested()) throw;
    }
    return text;
}

void InterpreterRecognition::accept(const std::string& language, std::stop_token stop) {
    service_.run_.onMainOrCancel(stop, [language, &service = service_]() {
        service.setLanguage(language);
        service.setDetectedLang(language);
        return true;
    });
}

// --- The pump ---

void InterpreterRecognition::pump(std::stop_token stop) {
    using Begun = std::pair<std::shared_ptr<SpeechRecognizer>, std::int64_t>;
    const auto begun = service_.run_.onMainOrCancel(stop, [&service = service_]() -> std::optional<Begun> {
        if (service.asrBusy() || service.intake_.queue().empty() || !service.server()) return std::nullopt;
        service.setAsrBusy(true);
        service.setWorking(true);
        return Begun(service.server(), service.session());
    });
    if (!begun) return;
    const std::shared_ptr<SpeechRecognizer> recognizer = begun->first;
    const std::int64_t session = begun->second;
    while (const auto phrase = take(session, stop)) {
        Next next = Next::goOn;
        try {
            next = accepted(*phrase, service_.recognize(*recognizer, phrase->samples, stop), session, stop);
        } catch (const std::exception& error) {
            if (stop.stop_requested()) throw;
            next = failed(*phrase, error, *recognizer, session, stop);
        }
        if (next == Next::end) break;
    }
    // A pump of an earlier run leaves the flags to the run that replaced it.
    service_.run_.onMainOrCancel(stop, [session, &service = service_]() {
        if (service.session() != session) return false;
        service.setAsrBusy(false);
        service.setWorking(service.llmBusy());
        return true;
    });
}

std::optional<InterpreterRecognition::Phrase> InterpreterRecognition::take(std::int64_t session, std::stop_token stop) {
    return service_.run_.onMainOrCancel(stop, [session, &service = service_]() -> std::optional<Phrase> {
        if (service.session() != session) return std::nullopt;
        return service.intake_.take();
    });
}

InterpreterRecognition::Next InterpreterRecognition::accepted(const Phrase& phrase, std::string text,
                                                              std::int64_t session, std::stop_token stop) {
    return service_.run_.onMainOrCancel(stop, [&, &service = service_]() {
        service.asrFailures_ = service.asrTimeouts_ = service.cloudRetries_ = 0;
        const auto lostMessage = service.lost_.countAgain();
        if (service.message() &&
            (*service.message() == service.text("interp.cloudRetrying") || service.message() == lostMessage))
            service.setMessage(service.notice());
        if (service.session() != session) return Next::end;
        service.setDraft(service.localPending_);
        if (text.empty() || Interpreter::isLikelyHallucination(text)) return Next::goOn;
        if (service.debugLatency() && phrase.times)
            std::cout << "[latency] heard " << text::shortestDecimal(phrase.times->first) << " "
                      << text::shortestDecimal(phrase.times->second) << " "
                      << text::shortestDecimal(static_cast<double>(service.intake_.samples()) /
                                               InterpreterIntake::sampleRate)
                      << " " << text << std::endl;
        service.speechQueue_.push_back(std::move(text));
        service.lost_.heard();
        service.speechQueueEnd_ = phrase.end;
        // Translation runs beside the next recognition.
        service.run_.spawn([&service](std::stop_token turnStop) { service.pumpLlm(false, turnStop); });
        return Next::goOn;
    });
}

InterpreterRecognition::Next InterpreterRecognition::failed(const Phrase& phrase, const std::exception& error,
                                                            SpeechRecognizer& recognizer, std::int64_t session,
                                                            std::stop_token stop) {
    const std::string description = error.what();
    const std::size_t samples = phrase.samples.size();
    if (recognizer.isCloud() && CloudSpeech::retries(error)) {
        const Next next = service_.run_.onMainOrCancel(stop, [&, &service = service_]() {
            if (service.session() != session) return Next::end;
            service.setMessage(service.text("interp.cloudRetrying"));
            if (++service.cloudRetries_ >= cloudTriesPerPhrase) {
                service.cloudRetries_ = 0;
                logDropped(samples, "cloud recognition failed " + std::to_string(cloudTriesPerPhrase) + " times (" +
                                        description + ")");
                lost(description);
                return Next::goOn;
            }
            service.intake_.putBack(phrase);
            return Next::goOn;
        });
        if (next == Next::goOn) service_.clock_.waitUntil(service_.clock_.now() + cloudRetryPause, stop);
        return next;
    }
    if (timedOut(error)) {
        const bool restart = service_.run_.onMainOrCancel(stop, [&, &service = service_]() {
            ++service.asrTimeouts_;
            logDropped(samples, "recognition timed out");
            if (service.session() == session) {
                service.setMessage(service.text("interp.asrTooSlow"));
                lost(*service.message());
            }
            if (service.asrTimeouts_ < timeoutsBeforeRestart || recognizer.isCloud()) return false;
            service.asrTimeouts_ = 0;
            return true;
        });
        // The server starts again with the next phrase.
        if (restart) recognizer.stop();
        return Next::goOn;
    }
    return service_.run_.onMainOrCancel(stop, [&, &service = service_]() {
        ++service.asrFailures_;
        logDropped(samples, description);
        if (service.session() == session) lost(description);
        if (service.asrFailures_ < failuresThatEndTheRun && service.session() == session) return Next::goOn;
        if (service.session() == session) {
            service.stop();
            service.setStatus(Service::Status::error);
            service.setMessage(description);
        }
        return Next::end;
    });
}

void InterpreterRecognition::lost(const std::string& why) const {
    Service& service = service_;
    const int inRow = service.lost_.unrecognised();
    // With no turn under way, no text recognised before the phrase is still to come.
    if (!service.llmBusy() && service.speechQueue_.empty()) service.placeLost(service.lost_.heardCount());
    if (inRow < lossesWorthAMessage) return;
    const std::string message = service.text("interp.phrasesUnrecognised", {{"error", why}});
    service.lost_.showing(message);
    service.setMessage(message);
}

}  // namespace tolvex
