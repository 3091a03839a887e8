#pragma once

#include <QWidget>

namespace tolvex {

class KitContext;
class ModelsState;
class SettingsDraft;
class SharedData;

// The settings window's page of the writing assistant: the model it runs on, its two automatic behaviours with an
// example of each, a privacy line and the instruction of grammar correction. Everything below the model waits,
// dimmed but keeping its values, while the chosen model cannot serve. Edits go into the draft. Main thread only;
// the texts, the models, the shared data and the draft must outlive it.
class AssistantTab : public QWidget {
    Q_OBJECT

public:
    AssistantTab(const KitContext& ui, const ModelsState& models, const SharedData& shared, SettingsDraft& draft,
                 QWidget* parent = nullptr);

private:
    QWidget* completionCard();
    QWidget* proofreadingCard();
    QWidget* promptCard(const SharedData& shared);
    void refresh();

    const KitContext& ui_;
    const ModelsState& models_;
    SettingsDraft& draft_;
    QWidget* completion_;
    QWidget* proofreading_;
    QWidget* prompt_;
};

}  // namespace tolvex
