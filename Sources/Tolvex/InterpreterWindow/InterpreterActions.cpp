/*
 * Turns the choices made in the interpreter's views into saved settings, then makes the speech
 * calls that must follow them. Two-way controls receive a Binding, whose getter gives the value to
 * show and whose setter saves through state_. Setters that touch speech call syncDuck() after the
 * save, so the order of the two matters. Copying works apart from the settings: it fills the
 * pasteboard, and for a marked copy starts a timed task, kept in copyTimers_, that clears the mark
 * later.
 */
#include "InterpreterWindow/InterpreterActions.hpp"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "Concurrency/MainQueue.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "OtherApps/TextSystem.hpp"
#include "SettingsWindow/SpeechVoiceLabel.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "State/AppState.hpp"

namespace tolvex {

InterpreterActions::InterpreterActions(AppState& state, InterpreterService& service, InterpreterSpeech& speech)
    : state_(state), service_(service), speech_(speech) {}

InterpreterActions::InterpreterActions(AppState& state, InterpreterService& service)
    : InterpreterActions(state, service, service.speech()) {}

// The timers end with the actions: a cancelled wait clears nothing, since its owner goes too.
InterpreterActions::~InterpreterActions() = default;

// A key that is absent, or that holds something other than a boolean such as the number 1, gives
// the fallback instead of being converted.
bool InterpreterActions::flag(const SettingsStore& settings, std::string_view key, bool fallback) {
    const auto value = settings[key];
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

void InterpreterActions::save(const SettingsMap& changes) { state_.save(changes); }

// --- Bindings ---

std::string InterpreterActions::voiceLabel(const AppState& state) {
    // The stored id passes through SpeechVoices::voice() first, and its result is what gets
    // compared with the known ids. Without a match the label is empty.
    const std::string chosen = SpeechVoices::voice(state.settings().string("interpreterTtsVoice"));
    for (const SpeechVoice& voice : SpeechVoices::all())
        if (voice.id == chosen) return speechVoiceLabel(voice, InterpreterModels::extraQuality(state.settings().all()));
    return {};
}

// The getter returns the value captured when the binding was made, so showing a later change takes
// a new binding.
Binding<bool> InterpreterActions::speaksAloud(bool shown) {
    return {[shown] { return shown; }, [this](const bool& on) { setSpeaksAloud(on); }};
}

// The save comes first, so anything the later calls read from the settings is already new. Warming
// up happens on turning on and stopping on turning off, while a running service shows its voice
// notice either way.
void InterpreterActions::setSpeaksAloud(bool on) {
    save({{"interpreterTtsEnabled", on}});
    speech_.syncDuck();
    if (on) speech_.warmUp(service_.targetLang());
    if (service_.running()) service_.showVoiceNotice();
    if (!on) speech_.stop();
}

Binding<std::string> InterpreterActions::voiceChoice() {
    return {[this] { return speech_.currentVoice(); },
            [this](const std::string& voice) {
                save({{"interpreterTtsVoice", voice}});
                speech_.syncDuck();
            }};
}

Binding<double> InterpreterActions::tempo() {
    return {[this] { return shownTempo(); }, [this](const double& value) { setTempo(value); }};
}

// Zero stands for the adaptive tempo, and setTempo() reads it back the same way. A fixed rate is
// rounded to one decimal, so a stored 1.26 shows as 1.3; a rate that is missing, not a number,
// zero or negative shows as 1.0.
double InterpreterActions::shownTempo() const {
    if (speech_.adaptiveTempo()) return 0;
    const auto stored = state_.settings()["interpreterTtsRate"];
    const double rate = stored && stored->is_number() && stored->get<double>() > 0 ? stored->get<double>() : 1.0;
    return std::round(rate * 10) / 10;
}

void InterpreterActions::setTempo(double value) {
    // Set before either save, because the save redraws the views and shownTempo() asks for this
    // mode first.
    speech_.setAdaptiveTempo(value <= 0);
    // The adaptive choice keeps the last fixed rate for later; its empty save still redraws every view.
    if (value > 0) {
        // std::clamp needs range.lower to be no greater than range.upper.
        const auto range = state_.ttsRates();
        save({{"interpreterTtsRate", std::clamp(value, range.lower, range.upper)}});
    } else {
        save({});
    }
    speech_.syncDuck();
}

Binding<double> InterpreterActions::phraseGap(const std::vector<double>& choices, double gap) {
    // The choices are copied into the getter, which may run after the caller's vector is gone.
    // Snapping to the nearest one gives the menu a value it offers even when the stored gap is
    // none of them.
    return {[choices, gap] { return nearest(choices, gap); },
            [this](const double& value) {
                save({{"interpreterTtsGapMs", std::clamp(value, 0.0, gapMaxMs)}});
                speech_.syncDuck();
            }};
}

Binding<double> InterpreterActions::duckLevel(bool duckOn, double nearestLevel) {
    // -1 is the choice for no ducking, and the setter takes any negative value as that. 0 is
    // different: it keeps the ducking on with a volume of 0.
    return {[duckOn, nearestLevel] { return duckOn ? nearestLevel : -1.0; },
            [this](const double& value) {
                // Turning the ducking off keeps the volume for when it comes back.
                if (value < 0)
                    save({{"interpreterDuckOriginal", false}});
                else
                    save({{"interpreterDuckOriginal", true}, {"interpreterDuckVolume", std::min(value, 1.0)}});
                speech_.syncDuck();
            }};
}

Binding<bool> InterpreterActions::highlightWord() {
    return {[this] { return flag(state_.settings(), "interpreterHighlightWord", true); },
            [this](const bool& on) {
                save({{"interpreterHighlightWord", on}});
            }};
}

Binding<bool> InterpreterActions::autoScroll() {
    return {[this] { return flag(state_.settings(), "interpreterAutoScroll", true); },
            [this](const bool& on) {
                save({{"interpreterAutoScroll", on}});
            }};
}

// On a tie the earlier choice stays, since the comparison is strict: 300 between 200 and 400, in
// that order, gives 200. With no choices the value comes back unchanged.
double InterpreterActions::nearest(const std::vector<double>& choices, double value) {
    if (choices.empty()) return value;
    double best = choices.front();
    for (const double choice : choices)
        if (std::abs(choice - value) < std::abs(best - value)) best = choice;
    return best;
}

// --- Header tools ---

double InterpreterActions::fontStep(const SettingsStore& settings, bool larger) {
    // Without a stored number the step starts as if from 18, giving 20 or 16; at or below fontMin
    // it starts as if from 13, giving 15 or 11. A stored size above fontMax is cut to fontMax
    // before stepping, so one click down already shows a change.
    const auto stored = settings["interpreterFontSize"];
    double size = 0;
    if (!stored || !stored->is_number())
        size = larger ? 20 : 16;
    else if (stored->get<double>() <= fontMin)
        size = larger ? 15 : 11;
    else
        size = std::min(stored->get<double>(), fontMax) + (larger ? 2 : -2);
    return std::clamp(size, fontMin, fontMax);
}

void InterpreterActions::stepFont(bool larger) { save({{"interpreterFontSize", fontStep(state_.settings(), larger)}}); }

// Takes the state the button was drawn with, so a click reverses what the user saw. The save
// precedes applyOnTop() because the rule is worked out from the settings; without a window the
// setting is still saved.
void InterpreterActions::togglePin(bool drawnOnTop) {
    save({{"interpreterAlwaysOnTop", !drawnOnTop}});
    InterpreterWindowController* controller = state_.interpreterWindow();
    if (!controller || !controller->window()) return;
    InterpreterWindowController::applyOnTop(controller->window(), InterpreterWindowRules::onTop(state_.settings()));
}

void InterpreterActions::copyTranslation() {
    Pasteboard& pasteboard = TextSystem::system.pasteboard();
    pasteboard.clear();
    pasteboard.write({{{"text/plain", service_.wholeTranslation()}}});
}

void InterpreterActions::copyWithMark(QObject* owner, std::function<void(bool copied)> mark) {
    copyTranslation();
    mark(true);
    // Finished timers are dropped here, at the next marked copy, which keeps the list from growing
    // with each one.
    std::erase_if(copyTimers_, [](const Task<void>& timer) { return timer.done(); });
    Clock& clock = service_.clock();
    const Clock::Instant end = clock.now() + copiedFor;
    // The clock is held by reference, so the service has to outlive the task. The owner is held
    // weakly and may be destroyed during the wait.
    copyTimers_.push_back(Task<void>::spawn([&clock, end, owner = QPointer(owner), mark](std::stop_token stop) {
        // Cut short or not, the wait ends with the mark cleared.
        clock.waitUntil(end, stop);
        // The owner is checked and the mark cleared on the main queue, where widgets may be
        // touched, and not in the waiting task.
        MainQueue::shared()->post([owner, mark] {
            if (owner) mark(false);
        });
    }));
}

}  // namespace tolvex
