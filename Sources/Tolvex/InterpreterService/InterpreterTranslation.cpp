#include "InterpreterService/InterpreterTranslation.hpp"

#include <iostream>
#include <utility>
#include <variant>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Concurrency/WithTimeout.hpp"
#include "Interpreter/InterpreterTurns.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "Interpreter/TranslationTurn.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "State/AppState.hpp"
#include "Text/CJK.hpp"
#include "Text/Decimal.hpp"
#include "TextEngine/PromptSettings.hpp"

namespace tolvex {

namespace {

using Service = InterpreterService;

}  // namespace

// What a turn took and asked, fixed when it starts; the model calls use only these copies.
struct InterpreterTranslation::Turn {
    bool finish = false;
    std::int64_t session = 0;
    std::int64_t transcriptGeneration = 0;
    std::int64_t languageGeneration = 0;
    std::int64_t heard = 0;  // the recognised texts queued when it began: it took every one of them
    std::optional<Clock::Date> heardEnd;
    bool local = false;
    std::string phrase;
    std::string request;
    std::string systemPrompt;
    std::string provider;
    std::string target;
    ModelFeature feature = ModelFeature::interpreter;
    std::vector<InterpreterTurn> context;
    Service::Interpret seam;
    LocalLlmClient* localClient = nullptr;
    AssistEngine* assist = nullptr;
    const Prompts* prompts = nullptr;

    std::optional<InterpreterReply> reply;
    std::size_t issues = 0;  // of the first reply, every kind counted
    std::string secondRequest;
};

struct InterpreterTranslation::Answer {
    std::optional<std::string> text;        // none after a time-out or a failure, or when the engine gave none
    std::optional<InterpreterReply> reply;  // the model's text read as a reply, on the worker: it may be long
    bool timedOut = false;
    std::string failureText;  // a local model's error
};

void InterpreterTranslation::turn(bool finish, std::stop_token stop) {
    auto begun = service_.run_.onMainOrCancel(stop, [this, finish]() { return begin(finish); });
    if (!begun) return;
    Turn& turn = *begun;
    const ModelFeatures::Scope tagged(turn.feature);
    const Answer answer = turn.local ? askLocal(turn, stop) : ask(turn, turn.request, stop);
    const Outcome outcome = service_.run_.onMainOrCancel(stop, [this, &turn, &answer]() { return read(turn, answer); });
    if (outcome != Outcome::askAgain) return;
    const Answer second = ask(turn, turn.secondRequest, stop);
    service_.run_.onMainOrCancel(stop, [this, &turn, &answer, &second]() {
        if (stale(turn)) return false;
        readAgain(turn, second);
        end(turn, answer);
        return true;
    });
}

// --- The model calls, on the turn's worker ---

InterpreterTranslation::Answer InterpreterTranslation::askLocal(const Turn& turn, std::stop_token stop) const {
    Answer answer;
    try {
        answer.text = withTimeout(
            service_.clock_, localLimit,
            [&turn](std::stop_token race) {
                if (turn.seam) return turn.seam(turn.phrase, true, race).value_or("");
                return turn.localClient->interpretPhrase(turn.phrase, turn.target, turn.context, race);
            },
            stop);
    } catch (const TimeoutError&) {
        answer.timedOut = true;
    } catch (const std::exception& error) {
        if (stop.stop_requested()) throw;
        answer.failureText = error.what();
    }
    return answer;
}

InterpreterTranslation::Answer InterpreterTranslation::ask(const Turn& turn, const std::string& request,
                                                           std::stop_token stop) const {
    Answer answer;
    try {
        answer.text = withTimeout(
            service_.clock_, modelLimit,
            [&turn, &request](std::stop_token race) {
                if (turn.seam) return turn.seam(request, false, race);
                return turn.assist->interpret(turn.systemPrompt, request, turn.provider, turn.feature, race);
            },
            stop);
    } catch (const TimeoutError&) {
        answer.timedOut = true;
    } catch (const std::exception&) {
        if (stop.stop_requested()) throw;
    }
    if (answer.text) answer.reply = Interpreter::parseInterpreterReply(*answer.text);
    return answer;
}

// --- The steps on the main thread ---

std::optional<InterpreterTranslation::Turn> InterpreterTranslation::begin(bool finish) const {
    Service& service = service_;
    if (service.llmBusy() || (!textWaits() && !finish)) return std::nullopt;
    Turn turn;
    turn.finish = finish;
    turn.session = service.session();
    turn.transcriptGeneration = service.transcriptGeneration_;
    turn.languageGeneration = service.languageGeneration_;
    service.setLlmBusy(true);
    service.setWorking(true);

    const std::string waiting = CJK::join(service.speechQueue_);
    service.speechQueue_.clear();
    turn.heardEnd = service.speechQueueEnd_ ? service.speechQueueEnd_ : service.lastHeardEnd_;
    if (service.speechQueueEnd_) service.lastHeardEnd_ = service.speechQueueEnd_;
    service.speechQueueEnd_.reset();
    turn.heard = service.lost_.heardCount();
    turn.provider = service.usedProvider();
    turn.local = turn.provider == "local";

    if (turn.local) {
        // The local model translates whole sentences only; the unfinished tail waits for more speech.
        const std::string all = CJK::join({service.localPending_, waiting});
        const auto split = finish ? Interpreter::ReadySpeech{all, ""} : Interpreter::completeSentences(all);
        service.localPending_ = split.rest;
        service.setDraft(split.rest);
        if (split.ready.empty()) {
            service.setLlmBusy(false);
            service.setWorking(service.asrBusy());
            return std::nullopt;
        }
        turn.phrase = split.ready;
    } else {
        // Text that local turns held back before the provider changed goes first.
        turn.phrase = CJK::join({service.localPending_, waiting});
        service.localPending_.clear();
    }

    service.lost_.take(turn.phrase);

    AppState& state = service.state_;
    const std::string source =
        service.sourceLang() == "auto" ? "detect" : Interpreter::languageNameEn(service.sourceLang());
    turn.target = service.targetLang();
    turn.prompts = &state.translator().prompts();
    turn.request = Interpreter::buildInterpreterRequest(source, Interpreter::languageNameEn(turn.target),
                                                        service.transcript(), turn.phrase, finish) +
                   "\n" + turn.prompts->targetLanguageRules(turn.target);
    turn.systemPrompt = PromptSettings::effective(EditablePrompt{EditablePrompt::Kind::interpreter},
                                                  state.settings().all(), state.shared());
    if (service.debugLatency() && turn.request.find("The speech runs on") != std::string::npos)
        std::cout << "[latency] asked to split "
                  << text::shortestDecimal(static_cast<double>(service.intake_.samples()) /
                                           InterpreterIntake::sampleRate)
                  << std::endl;
    turn.feature = service.usageFeature();
    turn.context = Interpreter::localContext(service.transcript());
    turn.seam = service.interpretForTesting;
    turn.localClient = &state.translator().local();
    turn.assist = &state.assist();
    return turn;
}

bool InterpreterTranslation::textWaits() const {
    const Service& service = service_;
    return !service.speechQueue_.empty() ||
           (!service.localPending_.empty() && !Interpreter::completeSentences(service.localPending_).ready.empty());
}

bool InterpreterTranslation::stale(const Turn& turn) const {
    Service& service = service_;
    if (service.session() != turn.session) return true;  // the run that asked has ended: nothing of it stays
    if (service.transcriptGeneration_ != turn.transcriptGeneration) {
        close(turn);
        return true;
    }
    if (service.languageGeneration_ != turn.languageGeneration) {
        InterpreterTranscript transcript = service.transcript();
        putBack(turn, transcript);  // translated again into the new language
        if (transcript != service.transcript()) {
            service.setTranscript(std::move(transcript));
            service.setSentences(Interpreter::allSentences(service.transcript()));
        }
        close(turn);
        return true;
    }
    return false;
}

InterpreterTranslation::Outcome InterpreterTranslation::read(Turn& turn, const Answer& answer) const {
    Service& service = service_;
    if (stale(turn)) return Outcome::dropped;
    if (answer.text && turn.local) {
        if (!answer.text->empty())
            turn.reply = InterpreterReply{{InterpreterReply::Sentence{turn.phrase, *answer.text, true, false}}};
    } else if (answer.text) {
        turn.reply = answer.reply;
    }
    if (turn.finish) {
        if (turn.reply && !turn.reply->sentences.empty()) {
            turn.reply->sentences.back().done = true;
        } else if (service.finishRetries_ < closingRepeats) {
            // The tick may ask for the closing turn again, no sooner than after the pause.
            ++service.finishRetries_;
            service.finishNotBefore_ = service.clock_.date() + failurePause;
            service.finishSent_ = false;
        }
    }
    if (!turn.local) {
        // Latin words may be names the next phrase explains; asking again for them waits until nothing else does.
        const bool idle = service.speechQueue_.empty() && service.intake_.queue().empty() && !service.asrBusy();
        const auto issues = Interpreter::untranslatedIssues(turn.reply, turn.target);
        for (const UntranslatedIssue issue : issues) {
            if (issue != UntranslatedIssue::wrongLanguage && !idle) continue;
            turn.issues = issues.size();
            turn.secondRequest = turn.request + "\n" + turn.prompts->untranslatedReminder(issue, turn.target);
            return Outcome::askAgain;
        }
    }
    end(turn, answer);
    return Outcome::applied;
}

void InterpreterTranslation::readAgain(Turn& turn, const Answer& answer) const {
    if (!answer.text) return;
    auto again = answer.reply;
    if (!again || again->sentences.empty()) return;
    if (Interpreter::untranslatedIssues(again, turn.target).size() >= turn.issues) return;
    if (turn.finish) again->sentences.back().done = true;
    turn.reply = std::move(again);
}

void InterpreterTranslation::end(Turn& turn, const Answer& answer) const {
    Service& service = service_;
    InterpreterTranscript transcript = service.transcript();
    bool waits = false;  // the phrase went back to wait for another turn
    if (turn.reply && !turn.reply->sentences.empty()) {
        if (turn.local) transcript = Interpreter::freezeTranscript(transcript);
        transcript = Interpreter::applyInterpreterReply(transcript, *turn.reply);
        if (service.source() == "system" || service.state_.settings().boolean("interpreterTtsEnabled"))
            transcript = Interpreter::freezeFinished(transcript);
        service.setMessage(service.notice());
    } else if (!answer.text) {
        putBack(turn, transcript);
        waits = true;
        Interpreter::MissingAnswer missing{answer.timedOut, answer.failureText, std::nullopt};
        const AssistStatus status = turn.assist->status();
        if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value))
            missing.rateLimitedTill = limited->until;
        const auto shown = Interpreter::missingAnswerText(missing, service.clock_.now());
        service.setMessage(service.text(shown.key, shown.params));
    } else if (!turn.local) {
        const bool nothing = Interpreter::nothingToTranslate(turn.phrase);
        if ((!turn.reply || !nothing) && !turn.phrase.empty()) {
            service.setMessage(service.text("interp.modelFailed"));
            // Once more, in case the model stumbled; the same phrase failing twice in a row is let go as it was heard.
            if (service.retriedSpeech_ != turn.phrase) {
                service.retriedSpeech_ = turn.phrase;
                putBack(turn, transcript);
                waits = true;
            } else {
                Interpreter::LostPhrases::untranslated(transcript, turn.phrase);
            }
        } else if (turn.reply && nothing) {
            service.setMessage(service.notice());
        }
    } else {
        // The local model gave no text for it.
        Interpreter::LostPhrases::untranslated(transcript, turn.phrase);
    }
    if (!waits) service.lost_.place(transcript, turn.heard);
    Interpreter::keepRecentFinal(transcript);
    service.setTranscript(std::move(transcript));
    service.setSentences(Interpreter::allSentences(service.transcript()));
    service.noteHeard(turn.heardEnd);
    service.speakNewSentences();
    service.saveSessionSoon();
    close(turn);
}

void InterpreterTranslation::putBack(const Turn& turn, InterpreterTranscript& transcript) const {
    Service& service = service_;
    if (turn.phrase.empty()) return;
    if (turn.local) {
        service.localPending_ = Interpreter::heldBack(turn.phrase, service.localPending_);
        service.setDraft(service.localPending_);
        service.finishSent_ = false;
        return;
    }
    if (!service.speechQueueEnd_) service.speechQueueEnd_ = turn.heardEnd;
    for (std::string& dropped : Interpreter::requeue(service.speechQueue_, turn.phrase))
        Interpreter::LostPhrases::untranslated(transcript, std::move(dropped));
}

void InterpreterTranslation::close(const Turn& turn) const {
    Service& service = service_;
    if (service.session() != turn.session) return;
    service.lost_.settle();
    service.setLlmBusy(false);
    service.setWorking(service.asrBusy());
    if (!textWaits()) return;
    if (service.message() == service.notice()) {
        service.run_.spawn([&service](std::stop_token stop) { service.pumpLlm(false, stop); });
        return;
    }
    // A failure shows: the next turn waits, and not at all when the run ends meanwhile.
    service.run_.spawn([&service, session = turn.session](std::stop_token stop) {
        service.clock_.waitUntil(service.clock_.now() + failurePause, stop);
        const bool current =
            service.run_.onMainOrCancel(stop, [session, &alive = service]() { return alive.session() == session; });
        if (current) service.pumpLlm(false, stop);
    });
}

}  // namespace tolvex
