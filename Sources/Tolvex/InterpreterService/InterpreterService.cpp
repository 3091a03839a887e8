/*
 * Drives an interpreter run from start to stop and passes its data between the parts: audio goes
 * to the intake, ended phrases to the recognition, their texts to the translation, and the answers
 * to the voice and the saved record. State is changed in main-thread jobs, while work that may
 * block runs on workers that come back through `run_`. A start and a stop both take a new run
 * number, and a worker's job compares its own number with the current one before it acts. A start
 * prepares the state, opens the source, then prepares the recogniser, and shows listening last.
 */
#include "InterpreterService/InterpreterService.hpp"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <tuple>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Audio/AudioProcesses.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/OnMain.hpp"
#include "Interpreter/InterpreterTurns.hpp"
#include "Interpreter/TranslationTurn.hpp"
#include "InterpreterService/InterpreterFailures.hpp"
#include "InterpreterService/InterpreterRecognition.hpp"
#include "InterpreterService/InterpreterTranslation.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Localization/FileFailures.hpp"
#include "Localization/ModelError.hpp"
#include "Recognition/Dictation.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "Text/CJK.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace {

using Service = InterpreterService;

// Stop ends the run within this whatever the servers do; what they still hold stays as marked lines.
constexpr std::chrono::milliseconds finishLimit{1500};
constexpr std::chrono::milliseconds finishPoll{100};
// The most sentences of a continued session that go into the transcript; its record keeps them
// all.
constexpr std::size_t loadedSentences = 300;

}  // namespace

InterpreterService::InterpreterService(const KitContext& kit, SettingsState& settings, ModelsState& models,
                                       RecordsState& records, const SharedData& shared, ServiceLinks& links,
                                       std::shared_ptr<MicrophoneCapture> microphone, Clock& clock)
    : InterpreterObserved(clock),
      kit_(kit),
      settings_(settings),
      models_(models),
      records_(records),
      links_(links),
      run_(clock, [this] { return session(); }),
      usage_(*this, kit, settings, models),
      modelWait_(*this, kit, models),
      speech_(std::make_unique<InterpreterSpeech>(settings, models, clock)),
      intake_(clock, settings.store(), *this),
      voice_(*this, intake_, *speech_),
      translation_(run_, *this, kit, settings, models, shared, intake_),
      recognition_(run_, *this, kit, models, intake_, translation_),
      capture_(run_, *this, kit, settings, *speech_, intake_, std::move(microphone)),
      lagWatch_(run_, *this, settings, models),
      live_(run_, *this, kit, settings, models, records, shared),
      draft_(run_, *this, settings, intake_, translation_),
      tick_(run_, *this, settings, intake_, draft_, translation_) {
    const SettingsStore& stored = settings.store();
    source.set(stored.text(SettingsKeys::interpreterSource));
    sourceLang.set(stored.text(SettingsKeys::interpreterSourceLang));
    const std::string target = stored.text(SettingsKeys::interpreterTargetLang);
    // With no target stored for the interpreter, the general target language stands in until one
    // is chosen here.
    targetLang.set(target.empty() ? stored.text(SettingsKeys::targetLanguage) : target);
    wireSpeech();
    wireParts();
    // A start that waits for a model follows its download, and starts again once the file is there.
    models.whisperStatus.onChange(this, [this] {
        if (modelWait_.follow()) start();
    });
    // The speed checks wait while a run starts, listens or finishes.
    status.onChange(this, [this] {
        links_.interpreterAtWork =
            status() == Status::starting || status() == Status::listening || status() == Status::finishing;
    });
}

// The speech queue calls these on the main thread; none does anything once the service is going.
void InterpreterService::wireSpeech() {
    const auto life = run_.life();
    speech_->tap = [this, life] { return life.expired() ? nullptr : tap(); };
    speech_->isLive = [this, life] { return !life.expired() && running(); };
    speech_->isMicSource = [this, life] { return !life.expired() && isMicSource(); };
    speech_->didStart = [this, life](int id) {
        if (!life.expired()) lagWatch_.noteSpoken(id);
    };
    speech_->willSpeak = [this, life] {
        if (life.expired()) return;
        capture_.voiceStarts();
        dropHeardAudio(true, true);
    };
    speech_->onPlayed = [this, life](const std::vector<float>& samples) {
        if (!life.expired() && live_.recorder()) live_.recorder()->voice(samples);
    };
    speech_->onPlaybackInterrupted = [this, life] {
        if (!life.expired() && live_.recorder()) live_.recorder()->interruptVoice();
    };
    // The late notice is taken back only if it is still the text on show. A message set in the
    // meantime, such as an error, stays; otherwise the run's standing notice returns.
    speech_->onVoiceLate = [this, life](bool late) {
        if (life.expired()) return;
        const std::string told = kit_.t()("interp.voiceLate");
        if (late)
            message.set(told);
        else if (message() == told)
            message.set(notice());
    };
}

// The parts call back into the service's own steps, which tests look into.
void InterpreterService::wireParts() {
    recognition_.feature = [this] { return usage_.feature(); };
    recognition_.provider = [this] { return usage_.provider(); };
    recognition_.stopRun = [this] { stop(); };
    translation_.pump = [this](bool finish, std::stop_token stop) { pumpLlm(finish, stop); };
    translation_.provider = [this] { return usage_.provider(); };
    translation_.feature = [this] { return usage_.feature(); };
    // Runs after a translation answer: the lag watch learns when the speech ended, the voice takes
    // up what is new, and a save is asked for.
    translation_.answered = [this](std::optional<Clock::Date> heardEnd) {
        lagWatch_.noteHeard(heardEnd);
        voice_.speakNew();
        live_.flushSoon();
    };
    translation_.saveSoon = [this] { live_.flushSoon(); };
    capture_.onAudio = [this](std::span<const float> samples) { onAudio(samples); };
    capture_.failRun = [this](const std::string& message) { failRun(message); };
    capture_.dropHeard = [this](bool keepHeard, bool keepNoise) { dropHeardAudio(keepHeard, keepNoise); };
    // Caught up means that nothing is left at any stage: no phrase queued or being recognised, no
    // text queued or being translated, and no sentence being prepared or spoken. One busy stage is
    // enough to make it false.
    lagWatch_.caughtUp = [this] {
        return intake_.queue().empty() && !asrBusy() && translation_.queue().empty() && !llmBusy() &&
               translation_.localPending().empty() && !speech_->working() && !speech_->speaking();
    };
    lagWatch_.provider = [this] { return usage_.provider(); };
    draft_.feature = [this] { return usage_.feature(); };
    draft_.pumpAsr = [this](std::stop_token stop) { pumpAsr(stop); };
}

InterpreterService::~InterpreterService() {
    // Has to come first: it joins the workers while the members they use still exist, and it lets
    // the life handle expire, which turns the speech callbacks into no-ops.
    run_.end();
    links_.interpreterAtWork = false;
}

// --- Helpers ---

// The text is looked up by the caller before the stop, which leaves `message` alone.
void InterpreterService::failRun(const std::string& message) {
    // stop() sets the status to idle, so the error status has to follow it; the other way round
    // the error would be lost at once.
    stop();
    setStatus(Status::error);
    this->message.set(message);
}

// --- Runs ---

// What a start still has to do once its state is prepared: listen to a microphone, and prepare the recogniser.
struct InterpreterService::Starting {
    std::int64_t token = 0;
    std::shared_ptr<SpeechRecognizer> server;
    std::optional<std::string> microphone{};  // the source id when it is a microphone
    std::function<bool()> askPermission{};    // set when the microphone is not allowed yet
};

// Arguments left out are filled from the current state in a main-thread job, since a worker may
// not read that state itself. For example, start("system") changes the source and keeps both
// languages as they are.
void InterpreterService::start(std::optional<std::string> source, std::optional<std::string> sourceLang,
                               std::optional<std::string> targetLang) {
    run_.spawn([this, source, sourceLang, targetLang](std::stop_token stop) {
        const auto values = run_.onMain(stop, [&, &service = *this]() {
            return std::tuple(source.value_or(service.source()), sourceLang.value_or(service.sourceLang()),
                              targetLang.value_or(service.targetLang()));
        });
        if (values) std::apply([&](auto... value) { startSession(value..., stop); }, *values);
    });
}

// Runs on a worker because asking for the microphone and preparing the recogniser can both take
// long. The run number taken in prepareStart() goes along, so that a stop or a newer start in the
// meantime makes the rest of this one void.
void InterpreterService::startSession(std::string source, std::string sourceLang, std::string targetLang,
                                      std::stop_token stop) {
    const auto starting =
        run_.onMain(stop, [&, &service = *this]() { return service.prepareStart(source, sourceLang, targetLang); });
    // The outer optional is empty when the service is going, the inner one when prepareStart() has
    // already ended the start and shown why.
    if (!starting || !*starting) return;
    const auto [token, server, microphone, askPermission] = **starting;
    if (microphone && !capture_.listen(token, *microphone, askPermission, stop)) return;
    std::optional<std::string> failure;
    try {
        server->prepare(stop);
    } catch (const CancellationError&) {
        // Passed on so that a cancelled start is not reported as a recogniser failure; the
        // worker's wrapper in spawn() swallows it.
        throw;
    } catch (const std::exception& error) {
        failure = kit_.t()("interp.recognitionNotStarted", {{"error", InterpreterFailures::reason(error, kit_.t())}});
    }
    run_.onMain(stop, [token, failure, &service = *this]() {
        // prepare() may have waited while the user stopped or started again. Its result, good or
        // bad, then belongs to an older run and must not touch the status of the current one.
        if (service.session() != token) return false;
        if (failure) {
            service.failRun(*failure);
            return false;
        }
        service.setStatus(Status::listening);
        service.tick_.start(token);
        return true;
    });
}

// Brings all state to the beginning of a run in one main-thread job, so no other job sees it half
// done. Returns nothing when the run can't go on; the status is then already an error.
std::optional<InterpreterService::Starting> InterpreterService::prepareStart(const std::string& source,
                                                                             const std::string& sourceLang,
                                                                             const std::string& targetLang) {
    if (!running()) live_.fixSaves(live_.savesNow());
    if (!debugNoCapture())
        settings_.save({{"interpreterSource", source},
                        {"interpreterSourceLang", sourceLang},
                        {"interpreterTargetLang", targetLang}});
    capture_.stop();
    // A start that comes while a resume offer is still open takes the offer up. Callers that have
    // decided otherwise clear the offer before they call start().
    if (resumeOffer()) loadSession(resumeOffer()->id);
    resumeOffer.set(std::nullopt);
    if (!record()) record.set(records_.sessions().create(sourceLang, targetLang));
    // From here on, jobs of the run before carry an older number. The token must be read after
    // this step, or the new run would take itself for an old one.
    advanceSession();
    const std::int64_t token = session();
    capture_.restart();
    recognition_.restart();
    translation_.lost().countAgain();
    draft_.restart();
    recognition_.releaseServer();
    tick_.stop();
    asrBusy.set(false);
    llmBusy.set(false);
    speech_->stop();
    running.set(true);
    voice_.reset(Interpreter::allSentences(transcript()));
    setStatus(Status::starting);
    message.set(std::nullopt);
    modelMissing.set(false);
    silentOutsound.set(false);
    this->source.set(source);
    this->sourceLang.set(sourceLang);
    this->targetLang.set(targetLang);
    speech_->warmUp(targetLang);
    translation_.warmUp();
    detectedLang.set(std::nullopt);
    draft.set("");
    working.set(false);
    // "auto" leaves the language unset until detection finds one; a fixed choice such as "de" is
    // in force from the first phrase.
    language.set(sourceLang == "auto" ? std::nullopt : std::optional(sourceLang));
    dropHeardAudio(false, false);
    translation_.restart();
    intake_.restartCounts();
    showNotice(usage_.runNotice(targetLang));

    const bool cloud = models_.speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::cloud;
    const WhisperModelManager& models = models_.whisperModels();
    // Cloud recognition still needs the voice-detection file on this machine, local recognition
    // the installed model. Without it the start ends here and `modelWait_` follows the download;
    // the status handler set in the constructor starts the run again when follow() says so.
    if (!recognition_.recognizerForTesting && !(cloud ? models.vadInstalled() : models.isInstalled())) {
        running.set(false);
        setStatus(Status::error);
        modelMissing.set(true);
        modelWait_.begin(cloud);
        return std::nullopt;
    }
    auto server = recognition_.acquireServer();
    if (!server) {
        failRun(kit_.t()("err.helperMissing", {{"name", "whisper-server"}}));
        return std::nullopt;
    }
    this->server.assign(server);
    Starting starting{token, server};
    // Without capture no microphone is named, so startSession() goes straight on to preparing the
    // recogniser.
    if (debugNoCapture()) return starting;
    // The system tap opens right here, and a failure ends the run with its reason. Any other
    // source id counts as a microphone and is left to startSession(), where waiting for the
    // permission does not hold up the main thread.
    if (source == "system") {
        try {
            capture_.startTap(token, true);
        } catch (const std::exception& error) {
            failRun(kit_.t()("interp.outsoundFailed", {{"error", InterpreterFailures::reason(error, kit_.t())}}));
            return std::nullopt;
        }
        return starting;
    }
    starting.microphone = source;
    if (!capture_.microphonePermission.authorized()) starting.askPermission = capture_.microphonePermission.request;
    return starting;
}

void InterpreterService::retryModelDownload() { modelWait_.retry(); }

void InterpreterService::renewNotice() {
    if (running()) showNotice(usage_.runNotice(targetLang()));
}

// While muted, onAudio() drops the samples before they are recorded or heard. Muting also empties
// the draft, which would otherwise stay on show with nothing to renew it; unmuting just lets audio
// in again.
void InterpreterService::setInputMuted(bool muted) {
    inputMuted.set(muted);
    if (!muted) return;
    intake_.keepNoise();
    draft.set("");
}

// Ends the run at once, on the main thread. The order matters: the new run number comes early so
// that late worker jobs find themselves outdated, and the save comes last so that it holds the
// settled transcript.
void InterpreterService::stop() {
    // This asks the two finishing workers to stop but does not join them. That lets either of them
    // call stop() through its own main-thread job without waiting for itself.
    InterpreterRun::cancel(finishing_);
    InterpreterRun::cancel(finishLimit_);
    advanceSession();
    running.set(false);
    speech_->stop();
    live_.closeRecorder();
    capture_.stop();
    tick_.stop();
    recognition_.releaseServer();
    // Must come before the queue is cleared, because each phrase still queued gets its line among
    // the lost ones here.
    recognition_.giveUp();
    intake_.clearQueue();
    // What no turn translated stays in the transcript as it was heard, and what no recognition gave back is marked.
    InterpreterTranscript transcript = Interpreter::freezeTranscript(this->transcript());
    translation_.giveUp(transcript);
    Interpreter::keepRecentFinal(transcript);
    asrBusy.set(false);
    llmBusy.set(false);
    this->transcript.set(std::move(transcript));
    setStatus(Status::idle);
    draft.set("");
    working.set(false);
    sentences.set(Interpreter::allSentences(this->transcript()));
    live_.flush();
}

// Stops after giving the speech already heard a short time to be recognised and translated. A run
// that is not listening has nothing to wait for and stops at once; so does one that is already
// finishing, which makes a second call the way to cut the wait short.
void InterpreterService::finishAndStop() {
    if (!running() || status() != Status::listening) return stop();
    capture_.stop();
    tick_.stop();
    // Has to come before kickAsr(), so that the pump finds the phrase that was still being spoken
    // when the capture stopped.
    intake_.finish();
    speech_->stop();
    setStatus(Status::finishing);
    const std::int64_t token = session();
    kickAsr();
    InterpreterRun::cancel(finishing_);
    finishing_ = run_.launch([this, token](std::stop_token stop) { waitToFinish(token, stop); });
    // The wait may be held in a closing request that gets no answer: the run still ends at the limit.
    InterpreterRun::cancel(finishLimit_);
    finishLimit_ = run_.launch([this, token](std::stop_token stop) {
        // A wait that was cancelled returns false: the run has already ended some other way and
        // the limit has nothing left to do.
        if (!clock().waitUntil(clock().now() + finishLimit, stop)) return;
        run_.onMain(stop, [token, &service = *this]() {
            if (service.session() == token) service.stop();
            return true;
        });
    });
}

// Polls until the heard speech is recognised and translated and the last sentence was asked to close once, or
// the time is up; a stop meanwhile leaves another run number behind, which ends the wait.
void InterpreterService::waitToFinish(std::int64_t token, std::stop_token stop) {
    enum class Next { wait, ask, end };
    const Clock::Date deadline = clock().date() + finishLimit;
    bool asked = false;
    for (;;) {
        const auto next = run_.onMain(stop, [token, deadline, asked, &service = *this]() {
            if (service.session() != token || service.clock().date() >= deadline) return Next::end;
            // A phrase under way can still bring new text to translate, so nothing is decided
            // until recognition and translation are both at rest.
            if (service.asrBusy() || !service.intake_.queue().empty() || service.llmBusy()) return Next::wait;
            // The closing request is made once. If the last sentence is still open after it, the
            // run ends all the same and stop() freezes what is there.
            if (asked) return Next::end;
            const auto& open = service.transcript().open;
            const bool unfinished = !open.empty() && !open.back().done;
            // With no text waiting and the last sentence done, there is nothing to ask for. If the
            // last open sentence is not done, or a text still waits, the answer is `ask`: the loop
            // runs one closing turn, waits until both pumps rest, and ends on the next look.
            if (service.translation_.queue().empty() && service.translation_.localPending().empty() && !unfinished)
                return Next::end;
            return Next::ask;
        });
        if (!next) return;
        if (*next == Next::end) break;
        if (*next == Next::wait) {
            // The time limit of 1500 ms allows about 15 of these 100 ms pauses.
            clock().waitUntil(clock().now() + finishPoll, stop);
            continue;
        }
        // Called outside the main-thread job because the turn may block on a server. It runs on
        // this worker, so the loop does not look again until the turn is over.
        pumpLlm(true, stop);
        asked = true;
    }
    run_.onMain(stop, [token, &service = *this]() {
        if (service.session() == token) service.stop();
        return true;
    });
}

void InterpreterService::syncSettings() {
    speech_->syncDuck();
    if (settings_.store().flag(SettingsKeys::interpreterTtsEnabled)) {
        if (running()) speech_->warmUp(targetLang());
    } else {
        speech_->stop();
    }
    // If the settings no longer ask for the speech to be kept, an open recording ends now and not
    // at the next stop.
    if (!live_.recordsSpeech()) live_.closeRecorder();
}

bool InterpreterService::isIdle() const { return status() == Status::idle; }

void InterpreterService::setLanguages(std::optional<std::string> source, std::optional<std::string> target) {
    if (source) {
        sourceLang.set(*source);
        // What was detected belonged to the earlier choice. With "auto" the language is unset and
        // detection begins afresh; with a named language it is used at once.
        detectedLang.set(std::nullopt);
        language.set(*source == "auto" ? std::nullopt : source);
        settings_.save({{"interpreterSourceLang", *source}});
    }
    if (target) {
        targetLang.set(*target);
        settings_.save({{"interpreterTargetLang", *target}});
        // Answers asked for in the old language are dropped and their phrases translated again.
        transcript.set(Interpreter::freezeTranscript(transcript()));
        translation_.retranslate();
        if (running()) speech_->warmUp(*target);
    }
    // The new target may have no fitting voice, so the notice is worked out again; without a run
    // there is none to show.
    if (running()) {
        showNotice(usage_.voiceNotice(targetLang()));
    }
}

void InterpreterService::clear() {
    live_.fixSaves(std::nullopt);
    speech_->stop();
    newSession();
    resumeOffer.set(std::nullopt);
    // newSession() leaves no record behind. A run that goes on needs a fresh one to save its next
    // sentences into, while an idle service gets one at its next start.
    if (running()) record.set(records_.sessions().create(sourceLang(), targetLang()));
}

// --- The live session ---

void InterpreterService::begin() {
    // Does nothing while a run is on its way or an offer waits for its answer. A last session
    // without sentences is not worth offering, so the run starts directly.
    if (status() == Status::listening || status() == Status::starting || resumeOffer()) return;
    const auto last = live_.last();
    if (!last || last->sentences.empty()) return start();
    const auto summary = Sessions::summarizeSession(*last);
    resumeOffer.set(ResumeOffer{last->id, summary.title.empty() ? Sessions::autoTitle(last->sentences) : summary.title,
                                summary.count, summary.updatedAt});
}

void InterpreterService::resume(bool continueLast) {
    const auto offer = resumeOffer();
    // Cleared before start(), because prepareStart() loads the session of an offer that is still
    // open; a user who declined would get the old session back.
    resumeOffer.set(std::nullopt);
    if (continueLast && offer)
        loadSession(offer->id);
    else
        newSession();
    start();
}

void InterpreterService::continueSession(const std::string& id) {
    resumeOffer.set(std::nullopt);
    loadSession(id);
    start();
}

// Phrases and texts still on their way belong to the session being left and must not end up in the
// transcript of the next one.
void InterpreterService::forgetPending() {
    intake_.clear();
    translation_.forget();
}

void InterpreterService::loadSession(const std::string& id) {
    // The session is already the current one; loading it again would replace the live transcript
    // with the saved one.
    if (record() && record()->id == id) return;
    live_.closeRecorder();
    // Saves the session being left, so it has to run before take() puts another record in its
    // place.
    live_.flush();
    auto session = records_.sessions().get(id);
    if (!session) return newSession();
    auto continued = Sessions::continuation(session->sentences);
    session->sentences = continued.sentences;
    live_.take(std::move(session));
    forgetPending();
    InterpreterTranscript transcript{{}, {}, continued.nextId};
    // The first sentences to leave out of the transcript: of 1000 sentences 700 are skipped and
    // the last 300 shown. With 120 the min() makes it 120 - 120 = 0, where a plain 120 - 300 would
    // wrap round, the sizes being unsigned.
    const std::size_t skipped = continued.sentences.size() - std::min(continued.sentences.size(), loadedSentences);
    for (auto sentence = continued.sentences.begin() + static_cast<std::ptrdiff_t>(skipped);
         sentence != continued.sentences.end(); ++sentence)
        transcript.final.push_back(
            {sentence->id, sentence->source, sentence->translation, 0, true, sentence->joins, sentence->lost});
    voice_.reset(transcript.final);
    this->transcript.set(std::move(transcript));
    sentences.set(Interpreter::allSentences(this->transcript()));
    draft.set("");
}

void InterpreterService::startNewSession() {
    resumeOffer.set(std::nullopt);
    newSession();
    // The start is queued and so runs after the current handler has returned. The QPointer turns
    // null if the service is destroyed before then, and the job does nothing.
    MainQueue::shared()->post([self = QPointer(this)] {
        if (self) self->start();
    });
}

// Closes the recording and saves the session in hand first, then empties whatever still refers to
// it: the record, pending phrases, the transcript, the voice's sentences and the lag watch.
void InterpreterService::newSession() {
    live_.closeRecorder();
    live_.flush();
    live_.take(std::nullopt);
    forgetPending();
    transcript.set(Interpreter::emptyTranscript());
    voice_.reset({});
    sentences.set({});
    draft.set("");
    translation_.forgetHeardEnds();
    lagWatch_.forget();
}

void InterpreterService::deleteSession(const std::string& id) {
    // The recording is closed before its session is removed, so that it does not go on writing for
    // a session that no longer exists.
    if (live_.recorder() && live_.recorder()->sessionId() == id) live_.closeRecorder();
    records_.sessions().remove(id);
    if (record() && record()->id == id) {
        // The same clearing as in newSession() but without its flush, which would save the session
        // just removed. A save that is already planned is called off for the same reason.
        live_.cancelSave();
        live_.take(std::nullopt);
        resumeOffer.set(std::nullopt);
        forgetPending();
        speech_->stop();
        transcript.set(Interpreter::emptyTranscript());
        voice_.reset({});
        sentences.set({});
        draft.set("");
        if (running()) record.set(records_.sessions().create(sourceLang(), targetLang()));
    }
    // The setting must not go on naming a removed session; this is checked for any session, not
    // just the current one.
    if (settings_.store().text(SettingsKeys::interpreterLastSessionId) == id)
        settings_.save({{"interpreterLastSessionId", ""}});
    live_.bumpVersion();
}

void InterpreterService::recordSpeech(std::span<const float> samples, bool gated) { live_.record(samples, gated); }
void InterpreterService::renameSession(const std::string& id, const std::string& title) { live_.rename(id, title); }
std::string InterpreterService::wholeTranslation() { return live_.wholeTranslation(); }
InterpreterSession InterpreterService::translateSession(const std::string& id, const std::string& target,
                                                        std::function<void(double percent)> onProgress,
                                                        std::stop_token stop) {
    return live_.translate(id, target, std::move(onProgress), stop);
}

// --- Sources and the system-audio tap ---

void InterpreterService::setSource(const std::string& id) {
    // A listening run changes its input in place and keeps its run number. While starting, or when
    // the same id is chosen again, the run is started anew. In every other state the choice is
    // just stored for the next start.
    if (status() == Status::listening && running() && !debugNoCapture() && id != source()) {
        run_.spawn([this, id](std::stop_token stop) { capture_.switchTo(id, stop); });
    } else if (status() == Status::listening || status() == Status::starting) {
        start(id);
    } else {
        source.set(id);
        settings_.save({{"interpreterSource", id}});
    }
}

// --- Audio intake ---

void InterpreterService::onAudio(std::span<const float> samples) {
    if (!running() || samples.empty() || inputMuted()) return;
    if (isMicSource()) {
        // While the spoken translation occupies the microphone, its sound would be heard as new
        // speech. The samples still go to the recording, marked as gated, but not to the intake.
        // System audio has no such gate here.
        const bool occupied = speech_->occupiesMic();
        recordSpeech(samples, occupied);
        if (occupied) return;
    } else {
        recordSpeech(samples, false);
    }
    // Zero means that no phrase has ended with these samples, which is the usual case. From one
    // on, the translation and the draft are told before the pump starts on the queue.
    if (intake_.hear(samples) == 0) return;
    translation_.phraseHeard();
    draft_.phraseEnded();
    kickAsr();
}

void InterpreterService::kickAsr() {
    // May be called for each phrase without counting pumps: one that finds another at work returns
    // at once, and the one at work goes on until the queue is empty.
    run_.spawn([this](std::stop_token stop) { pumpAsr(stop); });
}

// The two flags go to the intake as they are: a new run passes false for both, the voice about to
// speak passes true for both. If drop() returns true, closing is reopened and the queue is pumped.
void InterpreterService::dropHeardAudio(bool keepHeard, bool keepNoise) {
    if (!intake_.drop(keepHeard, keepNoise)) return;
    translation_.reopenClosing();
    kickAsr();
}

// --- The pumps ---

void InterpreterService::pumpAsr(std::stop_token stop) { recognition_.pump(stop); }
// Both the translation's `pump` hook and waitToFinish() come through here; the latter passes
// `finish` as true to have the last open sentence closed.
void InterpreterService::pumpLlm(bool finish, std::stop_token stop) { translation_.turn(finish, stop); }

}  // namespace tolvex
