#include "InterpreterService/InterpreterRecognition.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "App/HelperBinaries.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterService/InterpreterFailures.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "InterpreterService/InterpreterTranslation.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Net/NetworkErrors.hpp"
#include "Recognition/CloudSpeech.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Recognition/Hallucinations.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "State/ModelsState.hpp"
#include "Text/Decimal.hpp"

namespace tolvex {

namespace {

// Every phrase is recognised in full, with the speech detector and the greedy search.
WhisperOptions phraseOptions(std::string language, std::optional<std::string> after = std::nullopt) {
    return {.language = std::move(language), .fast = false, .vad = true, .greedy = true, .after = std::move(after)};
}

SpeechRecognizer::Timeout callTimeout() {
    return std::chrono::duration<double>(InterpreterRecognition::transcribeTimeout());
}

bool offered(const KitContext& kit, const std::optional<std::string>& code) {
    if (!code) return false;
    for (const auto& language : kit.languages())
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

InterpreterRecognition::InterpreterRecognition(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit,
                                               const ModelsState& models, InterpreterIntake& intake,
                                               InterpreterTranslation& translation)
    : run_(run), shown_(shown), kit_(kit), models_(models), intake_(intake), translation_(translation) {
    recognizeOne = [this](SpeechRecognizer& recognizer, std::vector<float> samples, const Talk& talk,
                          std::stop_token stop) { return recognize(recognizer, samples, talk, stop); };
}

std::shared_ptr<SpeechRecognizer> InterpreterRecognition::acquireServer() {
    if (recognizerForTesting) return recognizerForTesting;
    const WhisperModelManager& models = models_.whisperModels();
    const std::string vadPath = (models.dir() / models.vad().name).string();
    if (models_.speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::cloud)
        return std::make_shared<CloudSpeechRecognizer>(
            ModelFeature::interpreter, HelperBinaries::path("vadscan"), vadPath,
            [](const std::string& line) { debugLog("interpreter", [line] { return line; }); });
    const auto program = HelperBinaries::path("whisper-server");
    if (!program) return nullptr;
    return models_.whisperPool().acquire(*program, (models.dir() / models.model().name).string(), vadPath);
}

void InterpreterRecognition::releaseServer() {
    if (const auto local = std::dynamic_pointer_cast<WhisperServer>(shown_.server()))
        models_.whisperPool().release(local);
    shown_.server.assign(nullptr);
}

double InterpreterRecognition::transcribeTimeout() {
    static const double timeout = transcribeTimeoutOf(DebugEnvironment::value("TOLVEX_INTERPRET_ASR_TIMEOUT"));
    return timeout;
}

double InterpreterRecognition::transcribeTimeoutOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 30;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    if (end != text->c_str() + text->size() || value != value) return 30;
    return std::clamp(value, 5.0, 600.0);
}

bool InterpreterRecognition::switchesLanguage(const std::string& to, const std::string& from,
                                              const SpeechRecognizer::LanguageScores& scores) {
    const auto probability = [&](const std::string& code) {
        if (const auto found = scores.find(code); found != scores.end()) return found->second;
        const auto& names = WhisperLanguages::names();
        const auto name = names.find(code);
        const auto byName = scores.find(name == names.end() ? code : name->second);
        return byName == scores.end() ? 0.0 : byName->second;
    };
    const double toProbability = probability(to);
    return toProbability >= 0.7 && toProbability > probability(from);
}

void InterpreterRecognition::restart() {
    asrFailures_ = asrTimeouts_ = cloudRetries_ = 0;
    marked_.reset();
    recognising_ = false;  // a pump of the run before ends without a word for this one
}

void InterpreterRecognition::giveUp() {
    const std::size_t unheard = intake_.queue().size() + (recognising_ ? 1 : 0);
    for (std::size_t phrase = 0; phrase < unheard; ++phrase) translation_.lost().unrecognised();
    recognising_ = false;
}

std::string InterpreterRecognition::text(std::string_view key, const TextParams& params) const {
    return kit_.t()(key, params);
}

// --- One phrase ---

InterpreterRecognition::Talk InterpreterRecognition::currentTalk() const {
    return Talk{feature(), shown_.sourceLang(), shown_.language(), shown_.debugLatency(), provider() == "local"};
}

std::string InterpreterRecognition::recognize(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                              std::stop_token stop) {
    return recognize(recognizer, samples, run_.onMainOrCancel(stop, [this]() { return currentTalk(); }), stop);
}

std::string InterpreterRecognition::recognize(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                              const Talk& talk, std::stop_token stop) {
    const ModelFeatures::Scope tagged(talk.feature);
    std::string text = recognizeAsCounted(recognizer, samples, talk, stop);
    if (recognizer.isCloud() || !talk.localProvider) return text;
    return withMarks(std::move(text), recognizer, samples, talk, stop);
}

std::string InterpreterRecognition::recognizeAsCounted(SpeechRecognizer& recognizer, const std::vector<float>& samples,
                                                       const Talk& talk, std::stop_token stop) {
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
    const Now now = run_.onMainOrCancel(stop, [this, found = found]() {
        return Now{shown_.sourceLang() == "auto", shown_.language(), offered(kit_, found), offered(kit_, "ru")};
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
    const auto [last, lastOffered] =
        run_.onMainOrCancel(stop, [this]() { return std::pair(shown_.language(), offered(kit_, shown_.language())); });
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
    if (switchesLanguage(heard, *last, second.second)) {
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
    const bool talkIsRussian = run_.onMainOrCancel(stop, [this]() { return shown_.language() == "ru"; });
    if (!talkIsRussian) return std::nullopt;
    try {
        if (recognizer.isCloud()) return recognizer.transcribe(samples, phraseOptions("ru"), callTimeout(), stop);
        auto [russian, scores] = recognizer.transcribeWithLanguages(samples, phraseOptions("ru"), callTimeout(), stop);
        if (switchesLanguage("bg", "ru", scores)) return std::nullopt;
        return russian;
    } catch (const std::exception&) {
        if (stop.stop_requested()) throw;
        return std::nullopt;
    }
}

std::string InterpreterRecognition::withMarks(std::string text, SpeechRecognizer& recognizer,
                                              const std::vector<float>& samples, const Talk& talk,
                                              std::stop_token stop) {
    // A language the user chose is the talk's, taken with the phrase; a detected one may have moved since.
    const auto language =
        talk.sourceLang != "auto" ? std::optional(talk.sourceLang) : run_.onMainOrCancel(stop, [this]() {
            return shown_.sourceLang() == "auto" ? shown_.language() : std::optional(shown_.sourceLang());
        });
    if (!language) return text;
    if (!Interpreter::lacksAllMarks(text)) {
        // Noted without waiting: the main queue runs it before the phrase's text is taken there.
        if (auto example = Interpreter::markedExample(text))
            InterpreterRun::post(run_.life(), [this, example = std::move(*example), language = *language] {
                marked_ = std::pair(example, language);
            });
        return text;
    }
    // An earlier punctuated phrase of the same language shows the recogniser how to punctuate; only when no other
    // phrase waits, since it costs a second recognition.
    const auto example = run_.onMainOrCancel(stop, [&]() -> std::optional<std::string> {
        if (!marked_ || marked_->second != *language || !intake_.queue().empty()) return std::nullopt;
        return marked_->first;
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
    run_.onMainOrCancel(stop, [this, language]() {
        shown_.language.set(language);
        shown_.detectedLang.set(language);
        return true;
    });
}

// --- The pump ---

void InterpreterRecognition::pump(std::stop_token stop) {
    // The job that marks the pump busy also takes its first phrase: every job costs a turn of the main thread.
    struct Begun {
        std::shared_ptr<SpeechRecognizer> recognizer;
        std::int64_t session = 0;
        std::optional<Taken> first;
    };
    auto begun = run_.onMainOrCancel(stop, [this]() -> std::optional<Begun> {
        if (shown_.asrBusy() || intake_.queue().empty() || !shown_.server()) return std::nullopt;
        shown_.asrBusy.set(true);
        shown_.working.set(true);
        recognising_ = true;
        auto phrase = intake_.take();
        return Begun{shown_.server(), shown_.session(), Taken{std::move(*phrase), currentTalk()}};
    });
    if (!begun) return;
    const std::shared_ptr<SpeechRecognizer> recognizer = begun->recognizer;
    const std::int64_t session = begun->session;
    for (auto next = std::move(begun->first); next; next = take(session, stop)) {
        const Phrase& phrase = next->phrase;
        Next after = Next::goOn;
        try {
            after = accepted(phrase, recognizeOne(*recognizer, phrase.samples, next->talk, stop), session, stop);
        } catch (const std::exception& error) {
            if (stop.stop_requested()) throw;
            after = failed(phrase, error, *recognizer, session, stop);
        }
        if (after == Next::end) break;
    }
    // A pump of an earlier run leaves the flags to the run that replaced it.
    run_.onMainOrCancel(stop, [this, session]() {
        if (shown_.session() != session) return false;
        shown_.asrBusy.set(false);
        shown_.working.set(shown_.llmBusy());
        return true;
    });
}

std::optional<InterpreterRecognition::Taken> InterpreterRecognition::take(std::int64_t session, std::stop_token stop) {
    return run_.onMainOrCancel(stop, [this, session]() -> std::optional<Taken> {
        if (shown_.session() != session) return std::nullopt;
        auto phrase = intake_.take();
        if (!phrase) return std::nullopt;
        recognising_ = true;
        return Taken{std::move(*phrase), currentTalk()};
    });
}

InterpreterRecognition::Next InterpreterRecognition::accepted(const Phrase& phrase, std::string text,
                                                              std::int64_t session, std::stop_token stop) {
    return run_.onMainOrCancel(stop, [&]() {
        settled(session);
        asrFailures_ = asrTimeouts_ = cloudRetries_ = 0;
        const auto lostMessage = translation_.lost().countAgain();
        if (shown_.message() &&
            (*shown_.message() == this->text("interp.cloudRetrying") || shown_.message() == lostMessage))
            shown_.message.set(shown_.notice());
        if (shown_.session() != session) return Next::end;
        shown_.draft.set(translation_.localPending());
        if (text.empty() || isLikelyHallucination(text)) return Next::goOn;
        if (shown_.debugLatency() && phrase.times)
            std::cout << "[latency] heard " << text::shortestDecimal(phrase.times->first) << " "
                      << text::shortestDecimal(phrase.times->second) << " "
                      << text::shortestDecimal(static_cast<double>(intake_.samples()) / InterpreterIntake::sampleRate)
                      << " " << text << std::endl;
        translation_.hand(std::move(text), phrase.end);
        return Next::goOn;
    });
}

InterpreterRecognition::Next InterpreterRecognition::failed(const Phrase& phrase, const std::exception& error,
                                                            SpeechRecognizer& recognizer, std::int64_t session,
                                                            std::stop_token stop) {
    const std::string description = error.what();
    const std::string why = InterpreterFailures::reason(error, kit_.t());
    const std::size_t samples = phrase.samples.size();
    if (recognizer.isCloud() && CloudSpeech::retries(error)) {
        const Next next = run_.onMainOrCancel(stop, [&]() {
            settled(session);
            if (shown_.session() != session) return Next::end;
            shown_.message.set(text("interp.cloudRetrying"));
            if (++cloudRetries_ >= cloudTriesPerPhrase) {
                cloudRetries_ = 0;
                logDropped(samples, "cloud recognition failed " + std::to_string(cloudTriesPerPhrase) + " times (" +
                                        description + ")");
                lost(why);
                return Next::goOn;
            }
            intake_.putBack(phrase);
            return Next::goOn;
        });
        if (next == Next::goOn) run_.clock().waitUntil(run_.clock().now() + cloudRetryPause, stop);
        return next;
    }
    if (timedOut(error)) {
        const bool restart = run_.onMainOrCancel(stop, [&]() {
            settled(session);
            ++asrTimeouts_;
            logDropped(samples, "recognition timed out");
            if (shown_.session() == session) {
                shown_.message.set(text("interp.asrTooSlow"));
                lost(why);
            }
            if (asrTimeouts_ < timeoutsBeforeRestart || recognizer.isCloud()) return false;
            asrTimeouts_ = 0;
            return true;
        });
        // The server starts again with the next phrase.
        if (restart) recognizer.stop();
        return Next::goOn;
    }
    return run_.onMainOrCancel(stop, [&]() {
        settled(session);
        ++asrFailures_;
        logDropped(samples, description);
        if (shown_.session() == session) lost(why);
        if (asrFailures_ < failuresThatEndTheRun && shown_.session() == session) return Next::goOn;
        if (shown_.session() == session) {
            stopRun();
            shown_.setStatus(InterpreterObserved::Status::error);
            shown_.message.set(text("interp.recognitionFailing", {{"error", why}}));
        }
        return Next::end;
    });
}

void InterpreterRecognition::settled(std::int64_t session) {
    if (shown_.session() == session) recognising_ = false;
}

void InterpreterRecognition::lost(const std::string& why) {
    const int inRow = translation_.lost().unrecognised();
    // With no turn under way, no text recognised before the phrase is still to come.
    if (!shown_.llmBusy() && translation_.queue().empty()) translation_.placeLost(translation_.lost().heardCount());
    if (inRow < lossesWorthAMessage) return;
    const std::string message = text("interp.phrasesUnrecognised", {{"error", why}});
    translation_.lost().showing(message);
    shown_.message.set(message);
}

}  // namespace tolvex
