/*
 * Turns recognised text into translated transcript sentences, one turn at a time. hand() queues
 * the text, begin() takes all of it on the main thread into a Turn, a worker asks the model, and
 * read() and end() bring the answer back on the main thread. llmBusy guards the single turn:
 * begin() sets it and close() releases it and starts the next one if text waits. Session and
 * generation counters, copied into the Turn, tell whether the answer still belongs to what is
 * shown. A phrase without an answer goes back to wait and is asked again after a pause, until its
 * tries run out.
 */
#include "InterpreterService/InterpreterTranslation.hpp"

#include <algorithm>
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
#include "InterpreterService/InterpreterFailures.hpp"
#include "InterpreterService/InterpreterIntake.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Localization/ModelError.hpp"
#include "Settings/SharedData.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/CJK.hpp"
#include "Text/Decimal.hpp"
#include "TextEngine/PromptSettings.hpp"

namespace tolvex {

// What a turn took and asked, fixed when it starts; the model calls use only these copies.
struct InterpreterTranslation::Turn {
    // A closing turn: it may start without new text, and the last sentence of its reply is marked
    // done.
    bool finish = false;
    std::int64_t session = 0;
    // forget() raises the member this is copied from, which makes a running turn stale.
    std::int64_t transcriptGeneration = 0;
    std::int64_t languageGeneration = 0;
    std::int64_t heard = 0;  // the recognised texts queued when it began: it took every one of them
    // The end time of the newest text taken, or that of the text taken before when nothing new was
    // queued.
    std::optional<Clock::Date> heardEnd;
    bool local = false;
    std::string phrase;
    std::string request;
    std::string systemPrompt;
    std::string provider;
    std::string target;
    ModelFeature feature = ModelFeature::interpreter;
    std::vector<InterpreterTurn> context;
    // When set, it answers in place of both the local and the cloud model.
    Interpret seam;
    LocalLlmClient* localClient = nullptr;
    AssistEngine* assist = nullptr;
    const Prompts* prompts = nullptr;

    std::optional<InterpreterReply> reply;
    std::size_t issues = 0;  // of the first reply, every kind counted
    std::string secondRequest;
};

// An unset text and an empty one differ: without a text the phrase goes through missing() and may
// be asked again after a pause, while an empty local text leaves the phrase as it was heard.
struct InterpreterTranslation::Answer {
    std::optional<std::string> text;        // none after a time-out or a failure, or when the engine gave none
    std::optional<InterpreterReply> reply;  // the model's text read as a reply, on the worker: it may be long
    bool timedOut = false;
    std::string failureText;  // a local model's error
};

InterpreterTranslation::InterpreterTranslation(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit,
                                               const SettingsState& settings, const ModelsState& models,
                                               const SharedData& shared, const InterpreterIntake& intake)
    : run_(run), shown_(shown), kit_(kit), settings_(settings), models_(models), shared_(shared), intake_(intake) {}

std::string InterpreterTranslation::text(std::string_view key, const TextParams& params) const {
    return kit_.t()(key, params);
}

// Runs on a worker and changes between it and the main thread: begin() and read() are main-queue
// jobs, the slow calls are not. At most two calls are made, since the second answer is never
// checked for another repeat.
void InterpreterTranslation::turn(bool finish, std::stop_token stop) {
    auto begun = run_.onMainOrCancel(stop, [this, finish]() { return begin(finish); });
    if (!begun) return;
    Turn& turn = *begun;
    const ModelFeatures::Scope tagged(turn.feature);
    const Answer answer = turn.local ? askLocal(turn, stop) : ask(turn, turn.request, stop);
    const Outcome outcome = run_.onMainOrCancel(stop, [this, &turn, &answer]() { return read(turn, answer); });
    if (outcome != Outcome::askAgain) return;
    const Answer second = ask(turn, turn.secondRequest, stop);
    run_.onMainOrCancel(stop, [this, &turn, &answer, &second]() {
        if (stale(turn)) return false;
        readAgain(turn, second);
        // end() gets the first answer even after a second call, so a second call that fails or
        // times out counts as no failed try and leaves the first reply in use.
        end(turn, answer);
        return true;
    });
}

// --- The model calls, on the turn's worker ---

InterpreterTranslation::Answer InterpreterTranslation::askLocal(const Turn& turn, std::stop_token stop) const {
    Answer answer;
    try {
        answer.text = withTimeout(
            run_.clock(), localLimit,
            [&turn](std::stop_token race) {
                // A seam that gives none becomes an empty text here, so it reads as an answer
                // without a translation and not as a failure.
                if (turn.seam) return turn.seam(turn.phrase, true, race).value_or("");
                return turn.localClient->interpretPhrase(turn.phrase, turn.target, turn.context, race);
            },
            stop);
    } catch (const TimeoutError&) {
        answer.timedOut = true;
    } catch (const ModelError& error) {
        // An error raised while the worker is being stopped is passed on; otherwise a cancelled
        // turn would be read as a model failure and its phrase asked again.
        if (stop.stop_requested()) throw;
        // A translation cut off again is told as the model road tells its own cut-off answers.
        if (error.key() != "err.localCutOff") answer.failureText = InterpreterFailures::reason(error, kit_.t());
    } catch (const std::exception& error) {
        if (stop.stop_requested()) throw;
        answer.failureText = InterpreterFailures::reason(error, kit_.t());
    }
    return answer;
}

InterpreterTranslation::Answer InterpreterTranslation::ask(const Turn& turn, const std::string& request,
                                                           std::stop_token stop) const {
    Answer answer;
    try {
        answer.text = withTimeout(
            run_.clock(), modelLimit,
            [&turn, &request](std::stop_token race) {
                if (turn.seam) return turn.seam(request, false, race);
                return turn.assist->interpret(turn.systemPrompt, request, turn.provider, turn.feature, race);
            },
            stop);
    } catch (const TimeoutError&) {
        answer.timedOut = true;
    } catch (const std::exception&) {
        // Any other error just leaves the text unset, without a reason; missing() looks for a rate
        // limit in the assist's status instead.
        if (stop.stop_requested()) throw;
    }
    // Read against the request that was sent, which for a second call is the one with the
    // reminder.
    if (answer.text) answer.reply = Interpreter::parseInterpreterReply(*answer.text, request);
    return answer;
}

// --- The steps on the main thread ---

std::optional<InterpreterTranslation::Turn> InterpreterTranslation::begin(bool finish) {
    // The test and the setting of llmBusy below lie in one main-thread job, so two workers cannot
    // both begin a turn. A closing turn passes without waiting text.
    if (shown_.llmBusy() || (!textWaits() && !finish)) return std::nullopt;
    // While the translator fails, the turn after the pause takes whatever came meanwhile.
    if (!finish && run_.clock().now() < retryAt_) return std::nullopt;
    Turn turn;
    turn.finish = finish;
    turn.session = shown_.session();
    turn.transcriptGeneration = transcriptGeneration_;
    turn.languageGeneration = languageGeneration_;
    shown_.llmBusy.set(true);
    shown_.working.set(true);

    const std::string waiting = CJK::join(queue_);
    queue_.clear();
    // Read before queueEnd_ is reset: a closing turn that finds nothing queued still has the end
    // of the last heard text to give to answered().
    turn.heardEnd = queueEnd_ ? queueEnd_ : lastHeardEnd_;
    if (queueEnd_) lastHeardEnd_ = queueEnd_;
    queueEnd_.reset();
    turn.heard = lost_.heardCount();
    turn.provider = provider();
    turn.local = turn.provider == "local";

    if (turn.local) {
        // The local model translates whole sentences only; the unfinished tail waits for more speech.
        const std::string all = CJK::join({localPending_, waiting});
        // A closing turn takes everything, finished or not, because no more speech is awaited; the
        // rest is then empty and the shown draft disappears.
        const auto split = finish ? Interpreter::ReadySpeech{all, ""} : Interpreter::completeSentences(all);
        localPending_ = split.rest;
        shown_.draft.set(split.rest);
        if (split.ready.empty()) {
            // No Turn is given back, so close() will not run: the flags set above are released
            // here, or no later turn could begin.
            shown_.llmBusy.set(false);
            shown_.working.set(shown_.asrBusy());
            return std::nullopt;
        }
        turn.phrase = split.ready;
    } else {
        // Text that local turns held back before the provider changed goes first.
        turn.phrase = CJK::join({localPending_, waiting});
        localPending_.clear();
    }

    lost_.take(turn.phrase);

    const std::string source =
        shown_.sourceLang() == "auto" ? "detect" : Interpreter::languageNameEn(shown_.sourceLang());
    turn.target = shown_.targetLang();
    turn.prompts = &models_.translator().prompts();
    turn.request = Interpreter::buildInterpreterRequest(source, Interpreter::languageNameEn(turn.target),
                                                        shown_.transcript(), turn.phrase, finish) +
                   "\n" + turn.prompts->targetLanguageRules(turn.target);
    turn.systemPrompt =
        PromptSettings::effective(EditablePrompt{EditablePrompt::Kind::interpreter}, settings_.store().all(), shared_);
    // Looks for the wording in the finished request, so this log line depends on the text
    // buildInterpreterRequest() writes.
    if (shown_.debugLatency() && turn.request.find("The speech runs on") != std::string::npos)
        std::cout << "[latency] asked to split "
                  << text::shortestDecimal(static_cast<double>(intake_.samples()) / InterpreterIntake::sampleRate)
                  << std::endl;
    turn.feature = feature();
    turn.context = Interpreter::localContext(shown_.transcript());
    turn.seam = interpretForTesting;
    turn.localClient = &models_.translator().local();
    turn.assist = &models_.assist();
    return turn;
}

// Text held back by local turns counts only once it contains a whole sentence; an unfinished tail
// alone starts no turn and is left to tick().
bool InterpreterTranslation::textWaits() const {
    return !queue_.empty() || (!localPending_.empty() && !Interpreter::completeSentences(localPending_).ready.empty());
}

// True when the answer must not be used; the turn is then already closed. The order matters: a
// forgotten transcript is tested before a changed language, because putBack() would otherwise
// queue again a phrase that forget() had thrown away.
bool InterpreterTranslation::stale(const Turn& turn) {
    if (shown_.session() != turn.session) return true;  // the run that asked has ended: nothing of it stays
    if (transcriptGeneration_ != turn.transcriptGeneration) {
        close(turn);
        return true;
    }
    if (languageGeneration_ != turn.languageGeneration) {
        InterpreterTranscript transcript = shown_.transcript();
        putBack(turn, transcript);  // translated again into the new language
        // The copy differs only when requeueing pushed phrases out and they were written down
        // untranslated, so observers hear of a change only then.
        if (transcript != shown_.transcript()) {
            shown_.transcript.set(std::move(transcript));
            shown_.sentences.set(Interpreter::allSentences(shown_.transcript()));
        }
        close(turn);
        return true;
    }
    return false;
}

InterpreterTranslation::Outcome InterpreterTranslation::read(Turn& turn, const Answer& answer) {
    if (stale(turn)) return Outcome::dropped;
    if (answer.text && turn.local) {
        // An empty local text makes no reply, which leads end() to keep the phrase as heard.
        if (!answer.text->empty())
            turn.reply = InterpreterReply{{InterpreterReply::Sentence{turn.phrase, *answer.text, true, false}}};
    } else if (answer.text) {
        turn.reply = answer.reply;
    }
    if (turn.finish) {
        if (turn.reply && !turn.reply->sentences.empty()) {
            // tick() asks for a closing turn while the last open sentence is not done, so the
            // closing reply has to end in a done one.
            turn.reply->sentences.back().done = true;
        } else if (finishRetries_ < closingRepeats) {
            // The tick may ask for the closing turn again, no sooner than after the pause.
            ++finishRetries_;
            finishNotBefore_ = run_.clock().date() + failurePause;
            // Clearing this lets tick() ask again, at most closingRepeats times until
            // phraseHeard() sets the count back to 0.
            finishSent_ = false;
        }
    }
    if (!turn.local) {
        // Latin words may be names the next phrase explains; asking again for them waits until nothing else does.
        const bool idle = queue_.empty() && intake_.queue().empty() && !shown_.asrBusy();
        const auto issues = Interpreter::untranslatedIssues(turn.reply, turn.target);
        for (const UntranslatedIssue issue : issues) {
            // A wrong language is asked about at once, the other issues only when idle. With
            // another issue first and a wrong language second while speech is still coming in, the
            // first is passed over and the second is the one asked about.
            if (issue != UntranslatedIssue::wrongLanguage && !idle) continue;
            // The full count, including issues passed over: if 2 were found, the second reply
            // replaces the first only when it has 1 or 0.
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
    // An equal count keeps the first reply; the second must be strictly better.
    if (Interpreter::untranslatedIssues(again, turn.target).size() >= turn.issues) return;
    // read() marked the first reply's last sentence done, and this reply replaces it, so the mark
    // is set again.
    if (turn.finish) again->sentences.back().done = true;
    turn.reply = std::move(again);
}

// Works on a copy of the transcript and shows it once, when all changes are made. The message has
// to be set before close(), which reads it to decide whether the next turn starts at once or after
// a pause.
void InterpreterTranslation::end(Turn& turn, const Answer& answer) {
    InterpreterTranscript transcript = shown_.transcript();
    bool waits = false;  // the phrase went back to wait for another turn
    if (turn.reply && !turn.reply->sentences.empty()) {
        if (turn.local) transcript = Interpreter::freezeTranscript(transcript);
        transcript = Interpreter::applyInterpreterReply(transcript, *turn.reply);
        if (shown_.source() == "system" || settings_.store().flag(SettingsKeys::interpreterTtsEnabled))
            transcript = Interpreter::freezeFinished(transcript);
        shown_.message.set(shown_.notice());
    } else if (!answer.text) {
        waits = missing(turn, answer, transcript);
    } else if (!turn.local) {
        const bool nothing = Interpreter::nothingToTranslate(turn.phrase);
        // A reply without sentences is right only for a phrase with nothing to translate; one that
        // could not be read counts as failed either way. A closing turn without a phrase reports
        // no failure here.
        if ((!turn.reply || !nothing) && !turn.phrase.empty()) {
            shown_.message.set(text("interp.modelFailed"));
            // Once more, in case the model stumbled; the same phrase failing twice in a row is let go as it was heard.
            if (retriedSpeech_ != turn.phrase) {
                // The whole phrase is compared: if more speech joined the queue meanwhile, the
                // next phrase is longer, differs, and gets a second try of its own.
                retriedSpeech_ = turn.phrase;
                putBack(turn, transcript);
                waits = true;
            } else {
                Interpreter::LostPhrases::untranslated(transcript, turn.phrase);
            }
        } else if (turn.reply && nothing) {
            shown_.message.set(shown_.notice());
        }
    } else {
        // The local model gave no text for it, asked twice: the phrase stays as it was heard.
        Interpreter::LostPhrases::untranslated(transcript, turn.phrase);
        const bool nothing = Interpreter::nothingToTranslate(turn.phrase);
        shown_.message.set(nothing ? shown_.notice() : text("interp.modelFailed"));
    }
    // Any text, even an unreadable one, shows that the model answers, so the count of unanswered
    // tries starts over.
    if (answer.text) failedTries_ = 0;
    // Held back while this turn's own phrase still waits for another turn; the turn that settles
    // it places them.
    if (!waits) lost_.place(transcript, turn.heard);
    Interpreter::keepRecentFinal(transcript);
    shown_.transcript.set(std::move(transcript));
    // Derived from the transcript just set and read back from there, as the local copy has been
    // moved away.
    shown_.sentences.set(Interpreter::allSentences(shown_.transcript()));
    answered(turn.heardEnd);
    close(turn);
}

// A refusal in a rate limit's cool-down sends nothing and waits its 3 seconds; any other failure is asked again
// after growing pauses, and a phrase asked as often as it may be stays as it was heard.
bool InterpreterTranslation::missing(const Turn& turn, const Answer& answer, InterpreterTranscript& transcript) {
    Interpreter::MissingAnswer why{answer.timedOut, answer.failureText, std::nullopt};
    const AssistStatus status = turn.assist->status();
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value))
        why.rateLimitedTill = limited->until;
    const bool counts = !why.rateLimitedTill && !turn.phrase.empty();  // a closing turn alone repeats by itself
    // With retriesPerPhrase at n, failures 1 to n put the phrase back and failure n + 1 gives it
    // up, so it is asked n + 1 times in all. The reset lets the next phrase start with the full
    // number of tries.
    if (counts && ++failedTries_ > retriesPerPhrase) {
        failedTries_ = 0;
        Interpreter::LostPhrases::untranslated(transcript, turn.phrase);
        shown_.message.set(text("interp.modelFailed"));
        return false;
    }
    putBack(turn, transcript);
    const auto shown = Interpreter::missingAnswerText(why, run_.clock().now());
    // The seconds told are those close() will wait, as both read retryPause() with the same
    // failedTries_. A closing turn without a phrase has nothing to retry and gets the plain text.
    if (shown.key == "interp.modelFailed" && !turn.phrase.empty())
        shown_.message.set(text("interp.modelRetrying", {{"seconds", std::to_string(retryPause().count())}}));
    else
        shown_.message.set(text(shown.key, shown.params));
    return true;
}

// 0 or 1 failed tries give failurePause itself, 2 give twice and 3 four times that. The max keeps
// the shift from going negative at 0, and missing() bounds it from above by resetting the count.
std::chrono::seconds InterpreterTranslation::retryPause() const {
    return failurePause * (1 << std::max(0, failedTries_ - 1));
}

void InterpreterTranslation::putBack(const Turn& turn, InterpreterTranscript& transcript) {
    if (turn.phrase.empty()) return;
    if (turn.local) {
        // The phrase goes back together with the tail held since, which was heard after it.
        localPending_ = Interpreter::heldBack(turn.phrase, localPending_);
        shown_.draft.set(localPending_);
        // The text put back may be an unfinished tail, which textWaits() does not count, so tick()
        // must be free to ask for a closing turn again.
        finishSent_ = false;
        return;
    }
    // Text queued during the turn has a later end, which is kept; the turn's own end returns only
    // when nothing newer came.
    if (!queueEnd_) queueEnd_ = turn.heardEnd;
    // Phrases the queue has no room for are not lost: they enter the transcript as they were
    // heard.
    for (std::string& dropped : Interpreter::requeue(queue_, turn.phrase))
        Interpreter::LostPhrases::untranslated(transcript, std::move(dropped));
}

void InterpreterTranslation::close(const Turn& turn) {
    // The flags may by now belong to another run, whose turn must not be released by this one.
    if (shown_.session() != turn.session) return;
    lost_.settle();
    shown_.llmBusy.set(false);
    shown_.working.set(shown_.asrBusy());
    // begin() refused every turn while this one ran, so text that came meanwhile needs a new pump
    // from here.
    if (!textWaits()) return;
    if (shown_.message() == shown_.notice()) {
        run_.spawn([this](std::stop_token stop) { pump(false, stop); });
        return;
    }
    // A failure shows: the next turn waits, longer with every failed try of the same text, and not at all when the
    // run ends meanwhile.
    const Clock::Instant at = run_.clock().now() + retryPause();
    // Set only after unanswered tries. After an unusable text the count is 0: this worker still
    // waits, but newly handed text may begin a turn earlier and take the phrase with it.
    if (failedTries_ > 0) retryAt_ = at;
    run_.spawn([this, session = turn.session, at](std::stop_token stop) {
        run_.clock().waitUntil(at, stop);
        const bool current = run_.onMainOrCancel(stop, [this, session]() { return shown_.session() == session; });
        if (current) pump(false, stop);
    });
}

// --- What the rest of the run tells ---

void InterpreterTranslation::hand(std::string text, Clock::Date end) {
    // Belongs on the main thread, where begin() takes the queue, the count and the end time
    // together. If a turn is running, the pump started here cannot begin one, and close() sees to
    // the text.
    queue_.push_back(std::move(text));
    lost_.heard();
    queueEnd_ = end;
    run_.spawn([this](std::stop_token stop) { pump(false, stop); });
}

void InterpreterTranslation::phraseHeard() {
    // New speech may need a closing turn of its own, with its full number of repeats.
    finishSent_ = false;
    finishRetries_ = 0;
}

// Asks for a closing turn once speech has paused long enough and a sentence is still open or local
// text is held back. Anything still being recognised, queued or translated puts it off, since more
// text may follow from it.
void InterpreterTranslation::tick(double msSinceSpeech) {
    const auto& open = shown_.transcript().open;
    const bool unfinished = !open.empty() && !open.back().done;
    if (!unfinished && localPending_.empty()) return;
    if (finishSent_ || shown_.asrBusy() || shown_.llmBusy() || !intake_.queue().empty() || !queue_.empty()) return;
    if (msSinceSpeech <= finishAfterMs_ || run_.clock().date() < finishNotBefore_) return;
    if (run_.clock().now() < retryAt_) return;
    // Set before the worker starts, so the next beat does not ask for the same closing turn again.
    finishSent_ = true;
    run_.spawn([this](std::stop_token stop) { pump(true, stop); });
}

void InterpreterTranslation::restart() {
    queue_.clear();
    localPending_.clear();
    // Nothing has been heard yet that could be closed; phraseHeard() clears this with the first
    // speech.
    finishSent_ = true;
    failedTries_ = 0;
    retryAt_ = {};
}

void InterpreterTranslation::warmUp() {
    if (provider() != "local" || interpretForTesting) return;
    // The target is read here, on the main thread, and copied into the worker. A failed warm-up is
    // dropped, since a turn that meets the same error reports it itself.
    run_.spawn([&local = models_.translator().local(), target = shown_.targetLang()](std::stop_token stop) {
        try {
            local.warmUp(target, stop);
        } catch (const std::exception&) {
        }
    });
}

void InterpreterTranslation::giveUp(InterpreterTranscript& transcript) {
    // Held-back local text was heard before the queued texts, so it goes first to keep the order
    // of speech.
    std::vector<std::string> waiting{std::move(localPending_)};
    waiting.insert(waiting.end(), queue_.begin(), queue_.end());
    lost_.giveUp(transcript, waiting);
    queue_.clear();
    // The string was moved from above; clearing it makes it surely empty again.
    localPending_.clear();
}

void InterpreterTranslation::forget() {
    // Makes a running turn stale: its answer is dropped, and close() still releases the busy
    // flags.
    ++transcriptGeneration_;
    queue_.clear();
    localPending_.clear();
    lost_.forget();
    failedTries_ = 0;
    // Ends a pause left by the forgotten text, so that new speech does not wait for it.
    retryAt_ = {};
}

void InterpreterTranslation::forgetHeardEnds() {
    // Both go: with only the first reset, a closing turn would still take up the old end from the
    // second.
    queueEnd_.reset();
    lastHeardEnd_.reset();
}

void InterpreterTranslation::placeLost(std::int64_t upTo) {
    InterpreterTranscript transcript = shown_.transcript();
    // When nothing was placed, observers are not told and nothing is saved.
    if (!lost_.place(transcript, upTo)) return;
    Interpreter::keepRecentFinal(transcript);
    shown_.transcript.set(std::move(transcript));
    shown_.sentences.set(Interpreter::allSentences(shown_.transcript()));
    saveSoon();
}

}  // namespace tolvex
