/*
 * Takes a dictation from one toggle to the next through the phases idle, recording and
 * transcribing, with an error phase that shows notices. State changes on the main thread, while
 * slow steps such as asking for the microphone, recording the tail and recognising run on spawned
 * workers that come back through onMain. A dictation's workers carry a run number; stop and
 * abandonRun move it on, so that late results of an older run are dropped. runStop_ also
 * interrupts a transcription that was cancelled. wireParts must have joined the parts before a
 * session begins.
 */
#include "Dictation/DictationService.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/OnMain.hpp"
#include "Desktop/Hotkey.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/Subprocess.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

using Service = DictationService;

constexpr std::size_t tailWindow = 160'000;  // ten seconds of samples
// How long the end of the recording must be quiet for the tail to finish before its time limit.
constexpr double tailQuietSeconds = 0.15;
constexpr std::chrono::seconds warmUpLimit{180};

// The microphone stays open after the second press until the speaker is quiet, for at most tailSeconds. Each tick
// takes what the recorder holds short of a chunk, rather than waiting up to a chunk's length for it.
void recordTail(const std::weak_ptr<DictationService>& life, MicrophoneCapture& recorder, Clock& clock,
                std::int64_t run, std::stop_token stop) {
    if (!recorder.running()) return;
    // Quiet counts only after new samples have arrived. Otherwise a pause just before the press
    // would end the tail at the first tick.
    const std::size_t before = recorder.recordedCount();
    const Clock::Instant begin = clock.now();
    const auto limit =
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(Dictation::tailSeconds));
    for (;;) {
        // Checked before the wait, so the tail can run over its limit by about one tick.
        if (clock.now() - begin >= limit) return;
        clock.waitUntil(clock.now() + DictationService::tailTick, stop);
        // The run is compared after each wait, so a cancel ends the tail at the next tick at the
        // latest.
        const auto current = onMain(life, stop, [run](Service& service) { return service.context().run() == run; });
        if (!current || !*current) return;
        recorder.flush();
        if (recorder.recordedCount() > before &&
            Dictation::endsQuiet(recorder.lastSamples(tailWindow), tailQuietSeconds, Dictation::sampleRate))
            return;
    }
}

}  // namespace

DictationService::DictationService(const KitContext& ui, SettingsState& settings, ModelsState& models,
                                   RecordsState& records, ServiceLinks& links, const SharedData& shared,
                                   std::shared_ptr<MicrophoneCapture> recorder, Clock& clock)
    : context_(ui, settings, models, records, links, shared, std::move(recorder), clock),
      life_(context_.lifeOf(*this)) {
    // The recorder is shared and may outlive the service, so its callbacks hold this weak handle
    // and do nothing once the service is gone.
    const Life life = life_;
    context_.changed = [this] { changed(); };
    bindEscape = [](std::function<void()> action) { HotkeyCenter::shared().bindEscape(std::move(action)); };
    unbindEscape = [] { HotkeyCenter::shared().unbindEscape(); };
    // Called on the service's own workers, which it joins when it goes.
    finish = [this](std::vector<float> samples, std::int64_t run, std::stop_token stop) {
        finalPass_.run(std::move(samples), run, stop);
    };
    if (const auto& recorder = context_.recorder) {
        recorder->setOnLevel([life](float level) {
            const auto alive = life.lock();
            if (!alive) return;
            // The oldest level falls out at the front and the newest goes in at the back; the
            // number of bars stays the same.
            std::shift_left(alive->levels_.begin(), alive->levels_.end(), 1);
            alive->levels_.back() = level;
            alive->changed();
        });
        recorder->setOnInterrupted([life] {
            if (const auto alive = life.lock()) alive->inputWatch_.inputChanged();
        });
    }
    wireParts();
}

// The parts reach the service and one another only through what is set here.
void DictationService::wireParts() {
    recognition_.draft = [this] { return preview_.draft(); };
    recognition_.cleansUp = [this] { return cleanup_.cleansUp(); };
    // The preview is stopped before its server is given back. Afterwards the session has no
    // recogniser, so its remaining stretches go to whisper-cli.
    recognition_.serverFailed = [this] {
        preview_.stop();
        recognition_.release();
        preview_.setEnabled(false);
    };
    // The clean-up moves on at the same beat as the cutting, so that it sees a piece cut in that
    // second.
    cutting_.eachSecond = [this] { cleanup_.step(); };
    insertion_.intoMainWindow = [this](const std::string& text) { insertIntoMainWindow(text); };
    insertion_.showNotice = [this](const std::string& message, double seconds) { showError(message, seconds); };
    inputWatch_.stopRun = [this] { stop(); };
    finalPass_.endSession = [this] { endSession(); };
    finalPass_.backToIdle = [this] { setPhase(Phase::idle); };
    finalPass_.fail = [this](const std::string& message) { fail(message); };
    finalPass_.showError = [this](const std::string& message, double seconds) { showError(message, seconds); };
}

// The workers are joined last but still inside the body, while the members exist: finish, which
// runs on them, holds a plain pointer to the service.
DictationService::~DictationService() {
    context_.links.dictationAtWork = false;
    context_.end();
    preview_.stop();
    recognition_.release();
    context_.joinWorkers();
}

// The work is handed the weak handle and its stop token in place of a pointer to the service, so
// it reaches the service's state through onMain.
void DictationService::spawn(std::function<void(Life life, std::stop_token stop)> work) {
    context_.spawn([life = life_, work = std::move(work)](std::stop_token stop) { work(life, stop); });
}

bool DictationService::isAvailable() const { return !missing(); }

// The order decides which reason is told: while dictation is switched off, a missing model is not
// mentioned. With the cloud only the voice activity model is needed on this machine; otherwise the
// local models must be installed.
std::optional<DictationService::Missing> DictationService::missing() const {
    if (!context_.settings.store().flag(SettingsKeys::dictationEnabled)) return Missing::switchedOff;
    const WhisperModelManager& models = context_.models.whisperModels();
    if (context_.models.speechSource(SettingsKeys::dictationAsrProvider) == SpeechSource::cloud)
        return models.vadInstalled() ? std::nullopt : std::optional(Missing::voiceActivityModel);
    return models.isInstalled() ? std::nullopt : std::optional(Missing::speechModel);
}

DictationService::MissingNotice DictationService::missingNotice(const Localizer& t, Missing missing) {
    switch (missing) {
        case Missing::switchedOff:
            return {t("voice.missingOff"), t("voice.missingSettings")};
        case Missing::speechModel:
            return {t("voice.missingSpeech"), t("voice.missingDownload")};
        case Missing::voiceActivityModel:
            break;
    }
    // That model comes down by itself once the cloud is chosen: there is nothing to press, only to wait.
    return {t("voice.missingDetection"), ""};
}

// Empty both when no notice about something missing is up and when that notice has nothing to
// press, as for the voice activity model.
std::optional<std::string> DictationService::noticeAction() const {
    if (!told_) return std::nullopt;
    auto action = missingNotice(context_.ui.t(), *told_).action;
    return action.empty() ? std::nullopt : std::optional(std::move(action));
}

// The notice stays up while it is read, and says at every press what is still missing.
void DictationService::tellMissing(Missing missing) {
    debugLog("dictation", [] { return std::string("not started: something it needs is missing"); });
    showNotice(missingNotice(context_.ui.t(), missing).message, missingSeconds, missing);
}

void DictationService::runNoticeAction() {
    if (!noticeAction()) return;
    // Copied first, because setPhase(idle) clears told_.
    const Missing missing = *told_;
    setPhase(Phase::idle);
    openVoiceSettings(missing);
}

std::string DictationService::hotkeyLabel() const {
    std::string label;
    for (const auto& cap :
         Hotkey::keycaps(context_.settings.store().text(SettingsKeys::dictationHotkey), context_.ui.t()))
        label += cap;
    return label;
}

// --- Phases ---

void DictationService::toggle(std::optional<bool> intoMainWindow) {
    // A press while transcribing is ignored. A press while a notice is up starts a new dictation
    // just as from idle.
    switch (context_.phase()) {
        case Phase::recording:
            stop();
            return;
        case Phase::transcribing:
            return;
        case Phase::idle:
        case Phase::error:
            break;
    }
    // Asked here for an immediate answer, and once more in start, since the settings may change
    // before the worker gets going.
    if (const auto why = missing()) {
        tellMissing(*why);
        return;
    }
    // The phase turns to recording only once the microphone runs; until then this flag keeps a
    // second press from starting a second recorder.
    if (starting_) return;  // dropped, not queued
    context_.assign(starting_, true);
    spawn([intoMainWindow](Life life, std::stop_token stop) {
        try {
            start(life, intoMainWindow, stop);
        } catch (const CancellationError&) {
        }
        // Reached after a successful start, a refused one and a cancelled one alike, so that the
        // next press is accepted again.
        onMain(life, stop, [](Service& service) {
            service.context_.assign(service.starting_, false);
            return true;
        });
    });
}

void DictationService::start(const Life& life, std::optional<bool> intoMainWindow, std::stop_token stop) {
    struct Begin {
        std::shared_ptr<MicrophoneCapture> recorder;
        MicrophonePermission permission;
    };
    // Two layers of optional: the outer one is empty when the main thread gave no answer, the
    // inner one when something is missing and the user has been told.
    const auto begin = onMain(life, stop, [](Service& service) -> std::optional<Begin> {
        const auto why = service.missing();
        if (!why) return Begin{service.context_.recorder, service.microphonePermission};
        service.tellMissing(*why);
        return std::nullopt;
    });
    if (!begin || !*begin) return;
    const Begin& ready = **begin;
    // Runs on the worker, because a request may wait for the user's answer. It is made only if
    // permission is not there already.
    if (!ready.permission.authorized() && !ready.permission.request()) {
        onMain(life, stop, [](Service& service) {
            service.fail(service.context_.ui.t()("voice.noMicrophone"));
            return true;
        });
        return;
    }
    // The run number is read before the recorder starts, so that both the failure and the success
    // below can tell whether this start is still the current one.
    const auto run = onMain(life, stop, [intoMainWindow](Service& service) {
        service.prepareStart(intoMainWindow);
        return service.context_.run();
    });
    if (!run) return;
    try {
        ready.recorder->start(std::nullopt, false);
    } catch (const std::exception& error) {
        // The message is made here, while the exception exists; only the text travels to the main
        // thread.
        onMain(life, stop, [message = DictationContext::messageOf(error), run = *run](Service& service) {
            if (service.context_.run() == run) service.fail(message);
            return true;
        });
        return;
    }
    // A cancel while the recorder started leaves it to this run to let the recorder go: no recording without a
    // running microphone, and none that the cancel already ended.
    onMain(life, stop, [run = *run](Service& service) {
        MicrophoneCapture& recorder = *service.context_.recorder;
        if (service.context_.run() != run || !recorder.running()) {
            recorder.stop();
            return false;
        }
        // The session comes first: it chooses the recogniser and clears the previous pieces, which
        // cutting_.start below builds on.
        service.startSession();
        service.setPhase(Phase::recording);
        debugLog("dictation", [&service] {
            const DictationInsertion::Target target = service.insertion_.target();
            const auto& server = service.recognition_.server();
            return "run " + std::to_string(service.context_.run()) + " started into " +
                   (target.mainWindow ? std::string("the main window") : "process " + std::to_string(target.pid)) +
                   ", recognised by " +
                   (!server             ? "whisper-cli"
                    : server->isCloud() ? "the cloud"
                                        : "the local server");
        });
        // setPhase binds Escape only for transcribing, so the recording has to bind it here.
        service.bindEscape(service.cancelAction());
        service.cutting_.start();
        return true;
    });
}

void DictationService::prepareStart(std::optional<bool> intoMainWindow) {
    // The target is fixed before the microphone opens, so a change of focus during that time does
    // not redirect the text. Without a given choice, the main window is the target if it has the
    // focus.
    insertion_.aim(intoMainWindow ? *intoMainWindow : mainWindowFocused());
    inputWatch_.reset();
    context_.assign(levels_, {});
}

void DictationService::setPhase(Phase phase, std::optional<std::string> message) {
    const Phase previous = context_.phase();
    context_.setPhase(phase);
    // The speed checks wait while a dictation records or transcribes.
    context_.links.dictationAtWork = phase == Phase::recording || phase == Phase::transcribing;
    // The reason for a notice lives only as long as the error phase; showNotice sets it just
    // before coming here.
    if (phase != Phase::error) told_.reset();
    context_.assign(message_, std::move(message));
    showPill(phase != Phase::idle);
    // Idle and error release Escape. Transcribing binds it on entry only, so that setting the same
    // phase again does not bind twice.
    if (phase == Phase::idle || phase == Phase::error)
        unbindEscape();
    else if (phase == Phase::transcribing && previous != Phase::transcribing)
        bindEscape(cancelAction());
}

void DictationService::stop() {
    if (context_.phase() != Phase::recording) return;
    // The preview and the loops end before the phase changes. A piece still being recognised is
    // left to go on, since the final pass can use its text.
    preview_.stop();
    // Escape stays bound: it cancels the transcription as it cancelled the recording.
    cutting_.stopLoops();
    setPhase(Phase::transcribing);
    // From here on, whatever still carries the recording's number is out of date. The worker below
    // takes the new number.
    context_.nextRun();
    insertion_.readAhead();
    // A stop source that has been triggered stays so; without a fresh one, a transcription
    // following a cancelled one would begin already stopped.
    runStop_ = std::stop_source();
    spawn([run = context_.run(), recorder = context_.recorder, &clock = context_.clock,
           abandoned = runStop_.get_token()](Life life, std::stop_token serviceGone) {
        // A cancel ends the recognition's children at once, rather than letting them run for nobody.
        std::stop_source either;
        const std::stop_callback onServiceGone(serviceGone, [&] { either.request_stop(); });
        const std::stop_callback onAbandoned(abandoned, [&] { either.request_stop(); });
        const std::stop_token stop = either.get_token();
        recordTail(life, *recorder, clock, run, stop);
        struct Stopped {
            std::vector<float> samples;
            std::function<void(std::vector<float>, std::int64_t, std::stop_token)> finish;
        };
        // Run and phase are checked again, since a cancel may have come during the tail. The
        // recorder is stopped in the same turn as the check, so no cancel can slip in between the
        // two.
        auto stopped = onMain(life, stop, [run](Service& service) -> std::optional<Stopped> {
            if (service.context_.run() != run || service.phase() != Phase::transcribing) return std::nullopt;
            return Stopped{service.context_.recorder->stop(), service.finish};
        });
        // The final pass runs on this worker, which keeps the main thread free while it
        // recognises.
        if (stopped && *stopped) (*stopped)->finish(std::move((*stopped)->samples), run, stop);
    });
}

// Ends the loops that run while recording and the Escape binding.
void DictationService::clearRecordingGuards() {
    cutting_.stopLoops();
    unbindEscape();
}

// Also closes a notice that is still up, since only idle is left alone.
void DictationService::cancel() {
    if (context_.phase() == Phase::idle) return;
    abandonRun();
    setPhase(Phase::idle);
}

void DictationService::fail(const std::string& message) {
    abandonRun();
    showError(message, DictationContext::errorSeconds);
}

// What a cancel and a failure share: the recorder stops and whatever works for this run drops its result.
void DictationService::abandonRun() {
    clearRecordingGuards();
    if (context_.recorder) context_.recorder->stop();
    // The two lines complement each other: the new number makes results already on their way to
    // the main thread count for nothing, and the stop request interrupts the transcription still
    // at work.
    context_.nextRun();
    runStop_.request_stop();
    endSession();
    // endSession does not touch the clean-up, so an abandoned run has to drop it separately.
    cleanup_.drop();
}

void DictationService::showError(const std::string& message, double seconds) {
    showNotice(message, seconds, std::nullopt);
}

// What the notice is about is known before the pill is built for it, so that its button is there from the start.
void DictationService::showNotice(const std::string& message, double seconds, std::optional<Missing> about) {
    told_ = about;
    setPhase(Phase::error, message);
    // Each notice gets its own number, so that its timer closes no other. If a second notice comes
    // up one second after the first, the first timer finds 2 where it expects 1 and leaves the
    // newer notice to its own timer.
    context_.assign(errorsShown_, errorsShown_ + 1);
    spawn([shown = errorsShown_, seconds, &clock = context_.clock](Life life, std::stop_token stop) {
        clock.waitUntil(
            clock.now() + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)), stop);
        onMain(life, stop, [shown](Service& service) {
            if (service.phase() != Phase::error || service.errorsShown_ != shown) return false;
            service.setPhase(Phase::idle);
            return true;
        });
    });
}

// The binding may be kept outside the service, so the action holds the weak handle and does
// nothing after the service is gone.
std::function<void()> DictationService::cancelAction() {
    return [life = life_] {
        if (const auto alive = life.lock()) alive->cancel();
    };
}

// --- Sessions ---

void DictationService::startSession() {
    // Must come first: choose may start a server, and that start takes the session's number and
    // end signal from the context.
    context_.beginSession();
    cleanup_.drop();
    cutting_.drop();
    preview_.beginSession();
    preview_.setEnabled(recognition_.choose(recognition_.languages()));
    // Only after choose, which decides both whether there is a preview and which recogniser serves
    // it.
    if (preview_.enabled()) preview_.start();
}

// The preview stops before the recogniser is released, so that it does not work on a server
// already back in the pool. The pieces are cleared as well, so a caller must have taken what it
// needs of them beforehand.
void DictationService::endSession() {
    context_.endSession();
    preview_.stop();
    inputWatch_.drop();
    recognition_.release();
    cutting_.drop();
    preview_.setEnabled(false);
    preview_.clearText();
}

// --- Warm-up ---

void DictationService::warmUp() {
    // One run per service, only while idle and only for local recognition.
    const bool allowed = context_.phase() == Phase::idle && isAvailable() &&
                         context_.models.speechSource(SettingsKeys::dictationAsrProvider) != SpeechSource::cloud &&
                         context_.models.whisperModels().isInstalled() && !warmedUp_;
    if (!allowed) return;
    const auto program = HelperBinaries::path("whisper-cli");
    if (!program) return;  // a later call may try again
    // Set before the outcome is known: a run that fails is not repeated, whereas a missing
    // whisper-cli, handled above, leaves the flag unset.
    context_.assign(warmedUp_, true);

    std::mt19937 random{std::random_device{}()};
    // The distribution leaves out its upper bound, so the next float above 0.001 is given to let
    // 0.001 itself occur. The result is one second of very faint noise.
    std::uniform_real_distribution<float> noise(-0.001f, std::nextafter(0.001f, 1.0f));
    std::vector<float> samples(Dictation::sampleRate);
    for (float& sample : samples) sample = noise(random);
    const WhisperModelManager& models = context_.models.whisperModels();
    // "-f -" makes whisper-cli read the sound from standard input, where the WAV bytes below are
    // sent, so no file is written.
    const auto command = Subprocess::disclaimed(
        *program, {"-m", (models.dir() / models.model().name).string(), "-f", "-", "-l", "en", "-t", "4", "-nt"});
    // Command and sound are captured by value, because the task goes on after this function has
    // returned. The text and an ordinary failure are both ignored.
    warmUpRun_ =
        Task<void>::spawn([command, wav = Dictation::encodeWav(samples, Dictation::sampleRate)](std::stop_token stop) {
            try {
                Subprocess::output(command.executable, command.arguments, warmUpLimit,
                                   EngineEnvironment::of(DebugEnvironment::values()), wav, stop);
            } catch (const std::exception&) {
            }
        });
}

bool DictationService::isIdle() const { return context_.phase() == Phase::idle; }

// --- Sessions by hand ---

void DictationService::beginByHand(Phase phase, std::optional<std::int32_t> pasteInto) {
    // With no process given the text goes to the main window, and the 0 merely fills the argument.
    insertion_.aim(!pasteInto, pasteInto.value_or(0));
    startSession();
    setPhase(phase);
    if (phase == Phase::recording) cutting_.start();
}

// Unlike stop, this leaves the run number and the recorder alone; finishByHand picks up both.
// Escape is released first and bound again by the change to transcribing.
void DictationService::stopRecordingByHand() {
    clearRecordingGuards();
    preview_.stop();
    setPhase(Phase::transcribing);
}

// A chunk's bar is its loudest sample, raised so that speech fills most of the bar's height.
void DictationService::feedByHand(std::span<const float> chunk) {
    // An empty chunk would otherwise push a bar of height zero into the levels.
    if (chunk.empty()) return;
    context_.recorder->appendSamples(chunk);
    float peak = 0;
    for (const float sample : chunk) peak = std::max(peak, std::abs(sample));
    std::shift_left(levels_.begin(), levels_.end(), 1);
    // A peak of 0.3 gives a bar of 0.66; from a peak of about 0.45 upwards the bar stays at its
    // full height of 1.
    levels_.back() = std::min(1.0f, 2.2f * peak);
    changed();
}

void DictationService::finishByHand(std::function<void()> done) {
    // Run number, samples and finish are copied on the main thread before the worker starts. The
    // recorder is only read here, not stopped.
    spawn([run = context_.run(), samples = context_.recorder->recordedSamples(), finish = finish,
           done = std::move(done)](Life life, std::stop_token stop) mutable {
        finish(std::move(samples), run, stop);
        // done is called on the main thread and only after finish has returned, so the caller
        // finds the final pass behind it.
        onMain(life, stop, [done = std::move(done)](Service&) {
            done();
            return true;
        });
    });
}

}  // namespace tolvex
