#pragma once

#include <QWidget>

#include <vector>

namespace tolvex {

class KitContext;
class ModelsState;
class SettingsDraft;
class SharedData;
class StyleCard;

// The styles tab of the settings window: the translation model and the offer of recent languages, then a card per
// translation style to make it the active one and edit its prompt. Every control writes into the draft only.
class StylesTab : public QWidget {
    Q_OBJECT

public:
    StylesTab(const KitContext& ui, const ModelsState& models, const SharedData& shared, SettingsDraft& draft,
              QWidget* parent = nullptr);

    const std::vector<StyleCard*>& cards() const { return cards_; }

private:
    QWidget* modelCard(const KitContext& ui, const ModelsState& models, SettingsDraft& draft);

    std::vector<StyleCard*> cards_;
};

}  // namespace tolvex
