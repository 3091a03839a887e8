/*
 * Brings the run its sound, from the microphone or from the outsound helper, and restarts either
 * when it drops out. switchTo() ends the old source, then starts the helper capturing for "system"
 * or goes on to listen(), which starts the microphone and a helper that does not capture. State is
 * checked and changed in jobs on the main queue, while the permission question, the microphone's
 * start and the settling waits run between those jobs. The run may move on in any such gap, so a
 * job first compares what it was started for, such as session, source, attempt or helper
 * generation, with what holds now.
 */
#include "InterpreterService/InterpreterCapture.hpp"

#include <utility>
#include <variant>

#include "App/DebugEnvironment.hpp"
#include "App/HelperBinaries.hpp"
#include "InterpreterService/InterpreterIntake.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Localization/ModelError.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using Status = InterpreterObserved::Status;

// The microphone a "mic:…" source names; none for the default one.
std::optional<std::string> deviceOf(const std::string& source) {
    // Drops the four characters of "mic:", so it must be given a microphone source: "mic:abc"
    // gives "abc", while "mic:default" and a bare "mic:" give none.
    const std::string uid = source.substr(4);
    return uid.empty() || uid == "default" ? std::nullopt : std::optional(uid);
}

}  // namespace

InterpreterCapture::InterpreterCapture(InterpreterRun& run, InterpreterObserved& shown, AppState& state,
                                       InterpreterSpeech& speech, InterpreterIntake& intake,
                                       std::shared_ptr<MicrophoneCapture> microphone)
    : run_(run), shown_(shown), state_(state), speech_(speech), intake_(intake), microphone_(std::move(microphone)) {
    // Both functions are called anew at each startTap(), so one put in their place takes effect
    // from the next helper on.
    outsoundBinary = [] { return HelperBinaries::path("outsound"); };
    makeOutsound = [](const std::filesystem::path& binary, bool capture, auto onAudio, auto onEvent) {
        return std::make_shared<OutsoundTap>(binary, capture, DebugEnvironment::values(), std::move(onAudio),
                                             std::move(onEvent));
    };
    wireMicrophone();
}

std::string InterpreterCapture::text(std::string_view key, const TextParams& params) const {
    return state_.ui().t()(key, params);
}

// The microphone hands each chunk to the main queue, one job per chunk, in order. A service made without one (a
// stand-in of the views' tests) has no microphone to listen to.
void InterpreterCapture::wireMicrophone() {
    if (!microphone_) return;
    microphone_->setKeep(false);
    // The span only views the microphone's samples, so they are copied into a vector that the job
    // owns until it runs on the main queue.
    microphone_->setOnSamples([this, life = run_.life()](std::span<const float> chunk) {
        InterpreterRun::post(life,
                             [this, samples = std::vector<float>(chunk.begin(), chunk.end())] { micBlock(samples); });
    });
    microphone_->setOnInterrupted([this, life = run_.life()] {
        if (!life.expired()) inputChanged();
    });
}

// A microphone block counts only while this microphone is the run's source: blocks still on their way from a
// microphone that was stopped for another source stay out of the intake.
void InterpreterCapture::micBlock(std::span<const float> samples) {
    if (shown_.micRunning() && shown_.isMicSource()) onAudio(samples);
}

// Goes on only while its run, its source and its own attempt hold and the microphone runs: a capture stop meanwhile
// has ended it, and its microphone must not feed a source that has moved on.
bool InterpreterCapture::listen(std::int64_t token, const std::string& id, const std::function<bool()>& askPermission,
                                std::stop_token stop) {
    // Asked outside the main queue's job, since the answer may take a while. It is acted on only
    // after the check below: a refusal that arrives for an abandoned source does not fail the run.
    const bool granted = !askPermission || askPermission();
    const auto attempt = run_.onMain(stop, [&]() -> std::optional<std::int64_t> {
        if (shown_.session() != token || shown_.source() != id) return std::nullopt;
        if (!granted) {
            failRun(text("voice.noMicrophone"));
            return std::nullopt;
        }
        // Tells stop() that a start is under way before micRunning can say so.
        micStarting_ = true;
        return ++micAttempt_;
    });
    // The outer optional is empty when the job gave no result, the inner one when it turned this
    // attempt down.
    if (!attempt || !*attempt) return false;
    std::optional<std::string> failure;
    try {
        if (!microphone_) throw ModelError::keyed("err.noMicInput");
        microphone_->start(deviceOf(id), false);
    } catch (const std::exception& error) {
        // Only kept here; whether the failure still matters is decided in the next job on the main
        // queue.
        failure = error.what();
    }
    const auto listening = run_.onMain(stop, [&]() {
        // stop() raises micAttempt_: if this attempt was 4 and the number is now 5, the microphone
        // is no longer this call's. micStarting_ may then belong to a newer attempt and is left
        // alone.
        const bool current = micAttempt_ == **attempt;
        if (current) micStarting_ = false;
        if (shown_.session() != token || shown_.source() != id) return false;
        if (failure) {
            // A start that was cut short by stop() may also end in an error; that one must not
            // fail the run.
            if (current) failRun(text("interp.micError", {{"error", *failure}}));
            return false;
        }
        if (!current || !microphone_ || !microphone_->running()) return false;
        // From here on micBlock() lets blocks through; those that came in during the start were
        // left out.
        shown_.micRunning.set(true);
        try {
            startTap(token, false);
        } catch (const std::exception& error) {
            // The microphone works without the helper, so a failure here costs only the voice and
            // the run goes on.
            voiceFailed(error.what());
        }
        return true;
    });
    return listening && *listening;
}

// Throws when the helper is missing or cannot be made, so each caller catches and decides whether
// that ends the run or only the voice.
void InterpreterCapture::startTap(std::int64_t token, bool capture) {
    const auto binary = outsoundBinary();
    if (!binary) throw ModelError::keyed("err.helperMissing", {{"name", "outsound"}});
    // Events reach the main queue late. Once helper 2 has replaced helper 1, a late exit of helper
    // 1 still carries generation 1 and is ignored, instead of clearing the tap that now holds
    // helper 2.
    const int generation = ++tapGeneration_;
    auto audio = [this, life = run_.life(), token](std::vector<float> samples) {
        InterpreterRun::post(life, [this, token, samples = std::move(samples)] {
            if (shown_.session() == token) onAudio(samples);
        });
    };
    auto events = [this, life = run_.life(), generation, token, capture](const OutsoundTap::Event& event) {
        InterpreterRun::post(life, [this, generation, token, capture, event] {
            if (tapGeneration_ == generation) tapEvent(event, token, capture);
        });
    };
    shown_.tap.assign(makeOutsound(*binary, capture, std::move(audio), std::move(events)));
    speech_.syncDuck();
}

// AudioRecorder::stop also ends a start under way.
void InterpreterCapture::stop() {
    // Waiting restarts go first, so that neither brings back a source that is being stopped.
    InterpreterRun::cancel(inputRestart_);
    InterpreterRun::cancel(tapRestart_);
    if (shown_.tap()) {
        shown_.tap()->stop();
        shown_.tap.assign(nullptr);
    }
    speech_.helperGone();
    // Makes a listen() that is between its two jobs see that it is no longer current.
    ++micAttempt_;
    if (microphone_ && (shown_.micRunning() || micStarting_)) microphone_->stop();
    micStarting_ = false;
    shown_.micRunning.set(false);
}

// Starts nothing: it clears the count of restarts of both kinds, so that a new source does not
// inherit what the earlier one used up.
void InterpreterCapture::restart() {
    inputRestarts_.reset();
    tapRestarts_.reset();
}

void InterpreterCapture::switchTo(const std::string& id, std::stop_token stop) {
    // The microphone to listen to and whether to ask for it first; none for the computer's sound.
    struct Microphone {
        std::int64_t token = 0;
        std::function<bool()> askPermission;
    };
    const auto next = run_.onMain(stop, [&]() -> std::optional<Microphone> {
        const std::int64_t token = shown_.session();
        state_.save({{"interpreterSource", id}});
        dropHeard(true, false);
        // Written with this-> because the parameter `stop`, a stop token, hides the method's name
        // here. It comes before the new id is set, so the old source has ended by the time the new
        // one is announced.
        this->stop();
        shown_.source.set(id);
        shown_.silentOutsound.set(false);
        intake_.restartPeak();
        restart();
        if (id == "system") {
            try {
                startTap(token, true);
            } catch (const std::exception& error) {
                tapFailed(true, error.what());
            }
            return std::nullopt;
        }
        Microphone microphone{token, nullptr};
        // An empty askPermission means that permission is already there; listen() takes it as
        // granted.
        if (!microphonePermission.authorized()) microphone.askPermission = microphonePermission.request;
        return microphone;
    });
    // Outside the job above, so that asking and starting do not hold up the main queue.
    if (next && *next) listen((*next)->token, id, (*next)->askPermission, stop);
}

void InterpreterCapture::tapFailed(bool capture, const std::string& error) {
    // A capturing helper is the run's only source of sound, so its failure ends the run; otherwise
    // the microphone still delivers and only the voice is lost.
    if (capture)
        failRun(text("interp.outsoundFailed", {{"error", error}}));
    else
        voiceFailed(error);
}

void InterpreterCapture::voiceFailed(const std::string& error) {
    // No notice once the run has ended or while the spoken voice is switched off, as nobody would
    // miss it.
    if (!shown_.running() || !state_.settings().flag(SettingsKeys::interpreterTtsEnabled)) return;
    shown_.showNotice(text("interp.voiceOutputFailed", {{"error", error}}));
}

void InterpreterCapture::tapEvent(const OutsoundTap::Event& event, std::int64_t token, bool capture) {
    if (token != shown_.session()) return;
    if (const auto* speaking = std::get_if<OutsoundTap::Speaking>(&event)) {
        speech_.helperSpeaking(speaking->active);
        if (shown_.isMicSource()) dropHeard(voiceSounds_, true);
        // Cleared only after dropHeard() has been given its value, so the drop at the end of the
        // speech still knows whether the voice was sounding.
        if (!speaking->active) voiceSounds_ = false;
    } else if (const auto* error = std::get_if<OutsoundTap::Error>(&event)) {
        tapFailed(capture, error->message);
    } else if (const auto* exited = std::get_if<OutsoundTap::Exited>(&event)) {
        shown_.tap.assign(nullptr);
        speech_.helperGone();
        const auto& end = exited->termination;
        const bool killed = end.reason == platform::Process::Reason::uncaughtSignal;
        // An exit with status 0, or one after the run, needs no answer. Otherwise a signal leads
        // to a replacement at once, status 3 to a restart after a wait, and any other status, such
        // as 1, to a failure.
        if (!shown_.running() || (!killed && end.status == 0)) return;
        if (killed)
            replaceKilledTap(capture, end.description());
        else if (end.status == 3)
            restartTap(capture);
        else
            tapFailed(capture, end.description());
    }
}

// A killed helper left the other programs lowered and the voice without a player: its successor starts at once,
// gives back what the record of the killed one holds and takes over the ducking and the voice.
void InterpreterCapture::replaceKilledTap(bool capture, const std::string& death) {
    // A delayed restart still waiting would otherwise add a second helper to the one started here.
    InterpreterRun::cancel(tapRestart_);
    if (!tapRestarts_.allow(run_.clock().now())) return tapFailed(capture, death);
    try {
        startTap(shown_.session(), capture);
    } catch (const std::exception& error) {
        tapFailed(capture, error.what());
    }
}

void InterpreterCapture::restartTap(bool capture) {
    const std::int64_t token = shown_.session();
    if (shown_.tap()) shown_.tap()->stop();
    shown_.tap.assign(nullptr);
    speech_.helperGone();
    // Checked after the old helper has been cleared away, so a refusal leaves none behind.
    // replaceKilledTap() draws on the same allowance.
    if (!tapRestarts_.allow(run_.clock().now())) return tapFailed(capture, text("err.inputKeepsChanging"));
    InterpreterRun::cancel(tapRestart_);
    tapRestart_ = run_.launch([this, token, capture](std::stop_token stop) {
        Clock& clock = run_.clock();
        clock.waitUntil(clock.now() + settleTime, stop);
        if (stop.stop_requested()) return;
        run_.onMain(stop, [this, token, capture]() {
            // After the wait the restart is dropped if another helper is already there or the
            // source has changed sides: for capture true and a source now "mic:default", the last
            // test compares false with true.
            if (shown_.session() != token || !shown_.running() || shown_.status() != Status::listening ||
                shown_.tap() || (shown_.source() == "system") != capture)
                return false;
            tapRestart_.reset();
            try {
                startTap(token, capture);
            } catch (const std::exception& error) {
                tapFailed(capture, error.what());
            }
            return true;
        });
    });
}

void InterpreterCapture::inputChanged() {
    if (!shown_.running() || !shown_.isMicSource() || !shown_.micRunning()) return;
    const std::int64_t token = shown_.session();
    dropHeard(true, false);
    // Each new change cancels the wait of the one before, so a burst of changes ends in a single
    // restart, settleTime after the last of them.
    InterpreterRun::cancel(inputRestart_);
    inputRestart_ = run_.launch([this, token](std::stop_token stop) { restartMicrophone(token, stop); });
}

void InterpreterCapture::restartMicrophone(std::int64_t token, std::stop_token stop) {
    Clock& clock = run_.clock();
    clock.waitUntil(clock.now() + settleTime, stop);
    if (stop.stop_requested()) return;
    // The device to start again (none: the default one); no restart when the run moved on or it was refused.
    struct Restart {
        std::optional<std::string> device;
    };
    const auto restart =
        run_.onMain(stop,
                    [this, token]() -> std::optional<Restart> {
                        if (shown_.session() != token || !shown_.running() || shown_.status() != Status::listening ||
                            !shown_.micRunning() || !shown_.isMicSource())
                            return std::nullopt;
                        inputRestart_.reset();
                        // Counted here and not in inputChanged(), so changes that were overtaken
                        // during the wait use up nothing.
                        if (!inputRestarts_.allow(run_.clock().now())) {
                            failRun(text("interp.micError",
                                         {{"error", ModelError::keyed("err.inputKeepsChanging").message()}}));
                            return std::nullopt;
                        }
                        return Restart{deviceOf(shown_.source())};
                    })
            .value_or(std::nullopt);
    if (!restart) return;
    try {
        // microphone_ is set here: this runs only after micRunning was true, which listen() sets
        // only with a microphone.
        microphone_->start(restart->device, false);
    } catch (const std::exception& error) {
        run_.onMain(stop, [this, token, failure = std::string(error.what())]() {
            if (shown_.session() != token || !shown_.running()) return false;
            // Cleared before the run fails, so that micBlock() lets nothing more through.
            shown_.micRunning.set(false);
            failRun(text("interp.micError", {{"error", failure}}));
            return true;
        });
    }
}

}  // namespace tolvex
