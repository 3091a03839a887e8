#pragma once

#include <QWidget>

namespace tolvex {

class AppState;
class SettingsDraft;

// Everything about the models that run on this machine, one card per local engine: the credit note, the language
// models' card, then the recognition and the voice cards, each with its model card, its device field, its speed line
// while the model is installed, and the idle time of its server.
class LocalModelsPanel : public QWidget {
    Q_OBJECT

public:
    LocalModelsPanel(AppState& state, SettingsDraft& draft, QWidget* parent = nullptr);

private:
    QWidget* recognitionCard();
    QWidget* voiceCard();

    AppState& state_;
    SettingsDraft& draft_;
};

}  // namespace tolvex
