#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

class DSButton;
class InterpreterActions;
class KitContext;
class ModelsState;
class ServiceLinks;
class SettingsState;

// The button that plays the sample sentence of a language in a voice, through the interpreter service's speaking
// queue at the saved speaking settings. While a sample is being made or played it is busy and cannot be pressed,
// so one button never runs two samples; without an interpreter service a press ends at once. Main thread only.
class PreviewVoiceButton : public QWidget {
    Q_OBJECT

public:
    // `source`: the engine that speaks (none: the settings' pick).
    PreviewVoiceButton(const KitContext& ui, const ModelsState& models, SettingsState& settings,
                       const ServiceLinks& links, std::string voice, std::string lang,
                       std::optional<SpeechSource> source, QWidget* parent = nullptr);
    // A sample that still plays stops.
    ~PreviewVoiceButton() override;

    // What the next press plays.
    void setSample(std::string voice, std::string lang, std::optional<SpeechSource> source);
    bool previewing() const { return previewing_; }
    DSButton* button() const { return button_; }

private:
    void preview();
    void setPreviewing(bool previewing);

    const KitContext& ui_;
    const ModelsState& models_;
    SettingsState& settings_;
    const ServiceLinks& links_;
    std::string voice_;
    std::string lang_;
    std::optional<SpeechSource> source_;
    bool previewing_ = false;
    DSButton* button_;
    std::unique_ptr<InterpreterActions> actions_;  // made at the first press, for the service then in place
};

}  // namespace tolvex
