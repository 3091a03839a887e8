#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Kit/Base/Binding.hpp"
#include "Recognition/SpeechRecognizer.hpp"
#include "Settings/SettingsNumbers.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "SpeechOutput/SpeechVoices.hpp"

class QObject;

namespace tolvex {

class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class ModelsState;
class SettingsState;
class SettingsStore;

// What the interpreter's controls do, shared by the own window's header and voice bar and the page's controls and
// settings panel: the two-way bindings of the voice settings with their choices, the voice preview, the text size
// steps, the pin, and the copy with its mark. Every change goes through SettingsState::save; a change that alters
// playback then re-applies the ducking at once. Main thread only.
class InterpreterActions {
public:
    static constexpr double fontMin = SettingsKeys::interpreterFontSize.lower;
    static constexpr double fontMax = SettingsKeys::interpreterFontSize.upper;
    static constexpr double gapMaxMs = SettingsKeys::interpreterTtsGapMs.upper;
    static constexpr std::chrono::milliseconds copiedFor{1500};

    // `speech` is the interpreter's speaking queue; all must outlive the actions.
    InterpreterActions(SettingsState& settings, const ModelsState& models, const InterpreterObserved& observed,
                       InterpreterCommands& commands, InterpreterSpeech& speech);
    ~InterpreterActions();
    InterpreterActions(const InterpreterActions&) = delete;
    InterpreterActions& operator=(const InterpreterActions&) = delete;

    // The chosen voice's name as the settings show it (the cloud's stand-in with the extra quality); empty when no
    // local voice has the chosen id.
    static std::string voiceLabel(const SettingsState& settings);

    // --- The stored values as the controls show them (as SettingsStore::number reads them), and their choices ---
    // "interpreterTtsGapMs". Of the store, or of a snapshot such as a settings draft's.
    static double gapMs(const SettingsStore& settings);
    static double gapMs(const SettingsMap& settings);
    // "interpreterFontSize", held to fontMin ... fontMax.
    static double fontSize(const SettingsStore& settings);
    // The fixed speaking rates, 0.7 to 2.0 by tenths.
    static const std::vector<double>& fixedRates();
    // The pauses between phrases offered, in milliseconds.
    static const std::vector<double>& gapChoices();
    // The levels other sound can be lowered to, 0 to 0.9 by tenths.
    static const std::vector<double>& duckLevels();

    // --- Two-way bindings; `shown` values are those the control was drawn with ---
    Binding<bool> speaksAloud(bool shown);
    Binding<std::string> voiceChoice();
    Binding<double> tempo();
    Binding<double> phraseGap(const std::vector<double>& choices, double gap);
    Binding<double> duckLevel(bool duckOn, double nearestLevel);
    Binding<bool> highlightWord();
    Binding<bool> autoScroll();

    // The voice switch: saves it, re-applies the ducking, warms the voice up when on, shows the voice notice
    // while a run goes on, and stops the speaking when off.
    void setSpeaksAloud(bool on);
    // The tempo shown: 0 while adaptive, else the fixed rate to one decimal; of the settings, or of a stored rate.
    double shownTempo() const;
    static double shownTempo(std::optional<double> stored);
    // The fixed rate a stored "interpreterTtsRate" shows as: to one decimal, 1.0 for one at or below 0.
    static double fixedTempo(double stored);
    // What a chosen tempo stores: 0 for Auto (0 or less), else the rate within the voice's range.
    static double storedTempo(double chosen, SpeechVoices::RateRange range);
    void setTempo(double value);

    // Speaks the sample sentence of the service's target language with the chosen voice, from the source the
    // settings pick, on a worker; its result is of no use. A new preview ends the one before; the actions' end
    // stops any that still plays.
    void previewVoice();
    // The same with the voice, the language and the source (none: the settings' pick) given; `ended`, when given,
    // runs on the main thread once the preview has ended, however it ended.
    void previewVoice(std::string voice, std::string lang, std::optional<SpeechSource> source,
                      std::function<void()> ended = {});

    // The first of `choices` nearest to `value`, a later one winning only when strictly nearer; `value` itself
    // when there are no choices.
    static double nearest(const std::vector<double>& choices, double value);

    // --- The header's tools ---
    // The size the font step saves from "interpreterFontSize", clamped to fontMin ... fontMax.
    static double fontStep(const SettingsStore& settings, bool larger);
    void stepFont(bool larger);
    // Saves the opposite of the pin as drawn; the window that shows the pin puts itself above the others or not.
    void togglePin(bool drawnOnTop);
    // The session's whole translation alone on the clipboard as plain text.
    void copyTranslation();
    // The copy, then `mark` true, and `mark` false `copiedFor` later on the service's clock while `owner` lives;
    // each copy has its own timer, so the first to end clears the mark.
    void copyWithMark(QObject* owner, std::function<void(bool copied)> mark);

private:
    void save(const SettingsMap& changes);

    SettingsState& settings_;
    const ModelsState& models_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterSpeech& speech_;
    std::vector<Task<void>> copyTimers_;
    std::vector<Task<void>> previews_;
};

}  // namespace tolvex
