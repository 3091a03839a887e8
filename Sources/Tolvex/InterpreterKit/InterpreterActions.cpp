#include "InterpreterKit/InterpreterActions.hpp"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "Concurrency/MainQueue.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

std::vector<double> tenths(double first, int count) {
    std::vector<double> made;
    for (int step = 0; step < count; ++step) made.push_back(std::round((first + 0.1 * step) * 10) / 10);
    return made;
}

}  // namespace

InterpreterActions::InterpreterActions(SettingsState& settings, const ModelsState& models,
                                       const InterpreterObserved& observed, InterpreterCommands& commands,
                                       InterpreterSpeech& speech)
    : settings_(settings), models_(models), observed_(observed), commands_(commands), speech_(speech) {}

// The timers end with the actions: a cancelled wait clears nothing, since its owner goes too.
InterpreterActions::~InterpreterActions() = default;

void InterpreterActions::save(const SettingsMap& changes) { settings_.save(changes); }

// --- Values and choices ---

double InterpreterActions::gapMs(const SettingsStore& settings) {
    return settings.number(SettingsKeys::interpreterTtsGapMs);
}

double InterpreterActions::gapMs(const SettingsMap& settings) {
    return SettingsStore::number(settings, SettingsKeys::interpreterTtsGapMs);
}

double InterpreterActions::fontSize(const SettingsStore& settings) {
    return settings.number(SettingsKeys::interpreterFontSize);
}

const std::vector<double>& InterpreterActions::fixedRates() {
    static const std::vector<double> rates = tenths(0.7, 14);
    return rates;
}

const std::vector<double>& InterpreterActions::gapChoices() {
    static const std::vector<double> choices{0, 100, 150, 250, 400, 600, 800, 1000, 1500, 2000};
    return choices;
}

const std::vector<double>& InterpreterActions::duckLevels() {
    static const std::vector<double> levels = tenths(0, 10);
    return levels;
}

// --- Bindings ---

std::string InterpreterActions::voiceLabel(const SettingsState& settings) {
    const std::string chosen = SpeechVoices::voice(settings.store().text(SettingsKeys::interpreterTtsVoice));
    for (const SpeechVoice& voice : SpeechVoices::all())
        if (voice.id == chosen) return speechVoiceLabel(voice, InterpreterModels::extraQuality(settings.store().all()));
    return {};
}

Binding<bool> InterpreterActions::speaksAloud(bool shown) {
    return {[shown] { return shown; }, [this](const bool& on) { setSpeaksAloud(on); }};
}

void InterpreterActions::setSpeaksAloud(bool on) {
    save({{"interpreterTtsEnabled", on}});
    speech_.syncDuck();
    if (on) speech_.warmUp(observed_.targetLang());
    commands_.renewNotice();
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

double InterpreterActions::shownTempo() const {
    return shownTempo(settings_.store().number(SettingsKeys::interpreterTtsRate));
}

double InterpreterActions::shownTempo(std::optional<double> stored) {
    return InterpreterSpeech::adaptiveTempo(stored) ? 0 : fixedTempo(*stored);
}

double InterpreterActions::fixedTempo(double stored) {
    const double rate = stored > 0 ? stored : 1.0;
    return std::round(rate * 10) / 10;
}

double InterpreterActions::storedTempo(double chosen, SpeechVoices::RateRange range) {
    // Auto is stored as 0, so that it holds for the next run and every window.
    return chosen > 0 ? std::clamp(chosen, range.lower, range.upper) : 0.0;
}

void InterpreterActions::setTempo(double value) {
    save({{"interpreterTtsRate", storedTempo(value, models_.ttsRates())}});
    speech_.syncDuck();
}

Binding<double> InterpreterActions::phraseGap(const std::vector<double>& choices, double gap) {
    return {[choices, gap] { return nearest(choices, gap); },
            [this](const double& value) {
                save({{"interpreterTtsGapMs", std::clamp(value, 0.0, gapMaxMs)}});
                speech_.syncDuck();
            }};
}

Binding<double> InterpreterActions::duckLevel(bool duckOn, double nearestLevel) {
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
    return {[this] { return settings_.store().flag(SettingsKeys::interpreterHighlightWord); },
            [this](const bool& on) {
                save({{"interpreterHighlightWord", on}});
            }};
}

Binding<bool> InterpreterActions::autoScroll() {
    return {[this] { return settings_.store().flag(SettingsKeys::interpreterAutoScroll); },
            [this](const bool& on) {
                save({{"interpreterAutoScroll", on}});
            }};
}

void InterpreterActions::previewVoice() { previewVoice(speech_.currentVoice(), observed_.targetLang(), std::nullopt); }

void InterpreterActions::previewVoice(std::string voice, std::string lang, std::optional<SpeechSource> source,
                                      std::function<void()> ended) {
    std::erase_if(previews_, [](const Task<void>& preview) { return preview.done(); });
    previews_.push_back(Task<void>::spawn([&speech = speech_, voice = std::move(voice), lang = std::move(lang), source,
                                           ended = std::move(ended)](std::stop_token stop) {
        speech.preview(voice, lang, source, stop);
        if (ended) MainQueue::shared()->post(ended);
    }));
}

double InterpreterActions::nearest(const std::vector<double>& choices, double value) {
    if (choices.empty()) return value;
    double best = choices.front();
    for (const double choice : choices)
        if (std::abs(choice - value) < std::abs(best - value)) best = choice;
    return best;
}

// --- Header tools ---

double InterpreterActions::fontStep(const SettingsStore& settings, bool larger) {
    return std::clamp(fontSize(settings) + (larger ? 2 : -2), fontMin, fontMax);
}

void InterpreterActions::stepFont(bool larger) { save({{"interpreterFontSize", fontStep(settings_.store(), larger)}}); }

void InterpreterActions::togglePin(bool drawnOnTop) { save({{"interpreterAlwaysOnTop", !drawnOnTop}}); }

void InterpreterActions::copyTranslation() {
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", commands_.wholeTranslation()}}});
}

void InterpreterActions::copyWithMark(QObject* owner, std::function<void(bool copied)> mark) {
    copyTranslation();
    mark(true);
    std::erase_if(copyTimers_, [](const Task<void>& timer) { return timer.done(); });
    Clock& clock = observed_.clock();
    const Clock::Instant end = clock.now() + copiedFor;
    copyTimers_.push_back(Task<void>::spawn([&clock, end, owner = QPointer(owner), mark](std::stop_token stop) {
        // Cut short or not, the wait ends with the mark cleared.
        clock.waitUntil(end, stop);
        MainQueue::shared()->post([owner, mark] {
            if (owner) mark(false);
        });
    }));
}

}  // namespace tolvex
