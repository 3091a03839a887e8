#pragma once

#include <QWidget>

#include <functional>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class KitContext;
class KitLabel;
class ModelsState;
class SettingsDraft;
class SettingsState;

// The settings window's page of dictation: the switch, where speech is recognised (with a warning and a way to the
// models while its model is missing), plain or cleaned-up dictation with the clean-up model, switch and wishes,
// the terms, the live preview, the spoken language and the extra languages, and where the hotkey is changed.
// Rows appear, go and dim as the draft changes; every edit goes into the draft. Main thread only; the texts, the
// models, the settings and the draft must outlive it.
class VoiceTab : public QWidget {
    Q_OBJECT

public:
    // `openModels` leads to the local models.
    VoiceTab(const KitContext& ui, const ModelsState& models, SettingsState& settings, SettingsDraft& draft,
             std::function<void()> openModels, QWidget* parent = nullptr);

    // The clean-up switch, read as the dictation reads it.
    static bool cleanupOn(const SettingsMap& values);
    // Whether dictation will be cleaned up: the checked mode, the switch on and a clean-up model that can serve.
    static bool cleansUp(const KitContext& ui, const ModelsState& models, const SettingsMap& values);

private:
    QWidget* dictationCard();
    QWidget* modeField();
    QWidget* cleanupPanel();
    QWidget* termsField();
    QWidget* languageFields();
    QWidget* hintLine() const;
    void refresh();

    const KitContext& ui_;
    const ModelsState& models_;
    SettingsState& settings_;
    SettingsDraft& draft_;
    std::function<void()> openModels_;
    QWidget* missing_ = nullptr;
    KitLabel* modeCaption_ = nullptr;
    QWidget* cleanup_ = nullptr;
    QWidget* fitting_ = nullptr;
    QWidget* wishes_ = nullptr;
    QWidget* termsNote_ = nullptr;
    QWidget* liveWarning_ = nullptr;
    QWidget* extras_ = nullptr;
};

}  // namespace tolvex
