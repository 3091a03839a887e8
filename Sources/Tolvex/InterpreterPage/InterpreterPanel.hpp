#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class InterpreterActions;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class ModelsState;
class SettingsState;

// The interpreter page's column of settings for its right panel, in three captioned groups: how the translation is
// spoken (voice), how the transcript looks (screen) and whether a run is saved (session). Each control shows the
// stored value and saves a change at once; the voice's changes reach a running interpreter through the same actions
// as the own window's voice bar. It keeps no state: its rows are built again whenever the settings, the interface
// language or the speaking queue's adaptive tempo change.
class InterpreterPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 6;

    // The menus' options.
    static std::vector<DSOption<std::string>> voiceOptions(bool extraQuality);
    static std::vector<DSOption<double>> rateOptions(const InterfaceState& ui);
    // The fixed rates alone, without the adaptive tempo.
    static std::vector<DSOption<double>> fixedRateOptions(const InterfaceState& ui);
    static std::vector<DSOption<double>> gapOptions(const InterfaceState& ui);
    static std::vector<DSOption<double>> duckOptions(const InterfaceState& ui);
    // The name of the quality the voice speaks in; the product's own words, in English in every language.
    static std::string qualityText(bool extraQuality);

    // `live`: the page shows its live screen, where the voice mode and the saving of sessions are not offered and a
    // note says that changes apply at once. The service must outlive the panel.
    InterpreterPanel(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                     const InterpreterObserved& observed, InterpreterCommands& commands, InterpreterSpeech& speech,
                     bool live, QWidget* parent = nullptr);
    ~InterpreterPanel() override;

    // The rows as last built, top to bottom.
    QWidget* rows() const { return rows_; }

private:
    void rebuild();
    void addVoiceRows(QVBoxLayout* rows);
    void addScreenRows(QVBoxLayout* rows);
    void addSessionRows(QVBoxLayout* rows);
    QWidget* voiceChoice();
    QWidget* textSize();

    const InterfaceState& ui_;
    SettingsState& settings_;
    InterpreterSpeech& speech_;
    const bool live_;
    std::unique_ptr<InterpreterActions> actions_;
    QWidget* rows_ = nullptr;
};

}  // namespace tolvex
