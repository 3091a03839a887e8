#pragma once

#include <QWidget>

namespace tolvex {

class InterfaceState;
class ModelsState;
class ServiceLinks;
class SettingsDraft;
class SettingsState;

// Everything about the models that run on this machine, one card per local engine: the credit note, the language
// models' card, then the recognition and the voice cards, each with its model card, its device field, its speed line
// while the model is installed, and the idle time of its server.
class LocalModelsPanel : public QWidget {
    Q_OBJECT

public:
    LocalModelsPanel(const InterfaceState& ui, ModelsState& models, SettingsState& settings, const ServiceLinks& links,
                     SettingsDraft& draft, QWidget* parent = nullptr);

private:
    QWidget* recognitionCard();
    QWidget* voiceCard();

    const InterfaceState& ui_;
    ModelsState& models_;
    SettingsState& settings_;
    const ServiceLinks& links_;
    SettingsDraft& draft_;
};

}  // namespace tolvex
