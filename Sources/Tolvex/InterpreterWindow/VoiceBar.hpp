#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"

namespace tolvex {

class InterfaceState;
class InterpreterActions;
class InterpreterSpeech;
class KitContext;
class ModelsState;
class SettingsState;
class SettingsStore;

// The own window's row that steers the spoken translation: the voice switch and, while the voice is on, the voice,
// the tempo, the pause between phrases, the voice download's progress, the lowering of other sound and the word
// highlight; the auto-scroll switch always. It keeps no state: it is built again from the settings, the speaking
// queue and the voice model's status whenever one of them changes, and wraps onto more lines when narrow.
class VoiceBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int paddingX = 12;
    static constexpr int paddingY = 10;

    // The values the bar shows, with their defaults and limits applied.
    struct Values {
        bool voiceOn = false;
        bool speaking = false;
        bool duckOn = true;
        double duckVolume = 0.2;
        double rate = 1.0;
        double gapMs = 250;
        bool adaptive = false;
        std::optional<std::string> rateCaption;
        bool operator==(const Values&) const = default;
    };
    static Values read(const SettingsStore& settings, bool adaptive, bool sentenceSpoken,
                       const std::string& adaptiveCaption);

    // What the voice slot holds.
    enum class Slot { voiceMenu, downloadOffer, empty };
    static Slot slot(bool extraQuality, bool markerInstalled, const SupertonicStatus& status);

    static std::vector<DSOption<std::string>> voiceOptions(bool extraQuality);
    static std::vector<DSOption<double>> rateOptions(const InterfaceState& ui);
    static std::vector<DSOption<double>> gapOptions(const InterfaceState& ui);
    static std::vector<DSOption<double>> duckOptions(const KitContext& ui);
    // "N%" of a download, N truncated; a total below 2 counts as 1.
    static std::string progressText(std::int64_t received, std::int64_t total);
    static std::string duckAccessibleName(const KitContext& ui, const Values& values);

    // `actions` and `openModels` act for the controls; `speech` and `actions` must outlive the bar.
    VoiceBar(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
             const InterpreterSpeech& speech, InterpreterActions& actions, std::function<void()> openModels,
             QWidget* parent = nullptr);

    Values values() const;
    // The voice switch carries its outline: aurora while a sentence is spoken.
    bool outlined() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* voiceSlot(Slot slot);

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const InterpreterSpeech& speech_;
    InterpreterActions& actions_;
    std::function<void()> openModels_;
    QWidget* controls_ = nullptr;
};

}  // namespace tolvex
