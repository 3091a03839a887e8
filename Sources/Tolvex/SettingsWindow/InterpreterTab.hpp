#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class DSSelectBase;
class InterfaceState;
class KitLabel;
class ModelsState;
class PreviewVoiceButton;
class ServiceLinks;
class SettingsDraft;
class SettingsState;
class SharedData;

// The settings window's page of the interpreter: where its models run, warnings with a way to the models while a
// model it needs is missing, what it listens to and shows, whether sessions and their speech are saved, the
// spoken translation with its language, voice (and a sample of it), rate, quality, gaps and the lowering of other
// sound, and its instruction. Rows appear and go as the draft and the voice model change; every edit goes into the
// draft. Main thread only; the roles and the draft must outlive it.
class InterpreterTab : public QWidget {
    Q_OBJECT

public:
    // `openModels` leads to the local models.
    InterpreterTab(const InterfaceState& ui, const ModelsState& models, SettingsState& settings,
                   const SharedData& shared, const ServiceLinks& links, SettingsDraft& draft,
                   std::function<void()> openModels, QWidget* parent = nullptr);

    // The share of other sound while speaking as the label shows it, in whole percent.
    static long duckPercent(const SettingsMap& values);

private:
    QWidget* mainCard();
    void addListeningRows(QWidget* card);
    void addSessionRows(QWidget* card);
    void addSpeechRows(QWidget* card);
    QWidget* voiceField();
    QWidget* tempoChoice();
    QWidget* slider(const SettingsKeys::NumberSetting& setting, double lower, double upper, double step);
    void refreshCallouts();
    void refreshVoice(bool extra);
    void refresh();

    const InterfaceState& ui_;
    const ModelsState& models_;
    SettingsState& settings_;
    const SharedData& shared_;
    const ServiceLinks& links_;
    SettingsDraft& draft_;
    std::function<void()> openModels_;
    QWidget* callouts_ = nullptr;
    KitLabel* pauseLabel_ = nullptr;
    QWidget* draftCost_ = nullptr;
    KitLabel* draftCostText_ = nullptr;
    QWidget* record_ = nullptr;
    QWidget* recordNote_ = nullptr;
    QWidget* voiceField_ = nullptr;
    KitLabel* voiceHint_ = nullptr;
    QWidget* voiceSelect_ = nullptr;
    PreviewVoiceButton* preview_ = nullptr;
    QWidget* rate_ = nullptr;
    KitLabel* rateLabel_ = nullptr;
    QWidget* quality_ = nullptr;
    QWidget* gap_ = nullptr;
    KitLabel* gapLabel_ = nullptr;
    QWidget* duck_ = nullptr;
    QWidget* duckVolume_ = nullptr;
    KitLabel* duckLabel_ = nullptr;
    int shownExtra_ = -1;  // the quality the voice choices were made for; -1 before the first
};

}  // namespace tolvex
