#pragma once

#include <QWidget>

#include "LanguageModels/Prompts.hpp"

class QAbstractButton;

namespace tolvex {

class KitContext;
class KitLabel;
class PromptEditor;
class SettingsDraft;
class SharedData;

// One translation style on the styles tab: its name, description and badge on a row that makes the style the active
// one when clicked (the active one too), over the editor of the style's prompt. The active card is tinted with the
// accent and its badge says so; the card follows the draft at once. Main thread only.
class StyleCard : public QWidget {
    Q_OBJECT

public:
    StyleCard(const KitContext& ui, const SharedData& shared, SettingsDraft& draft, TranslationStyle style,
              QWidget* parent = nullptr);

    // Whether the draft's "activeStyle" (formal when it holds no text) is this card's style.
    bool active() const;
    QAbstractButton* head() const { return head_; }
    KitLabel* badge() const { return badge_; }
    PromptEditor* editor() const { return editor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* badgeBox();
    void refresh();

    const KitContext& ui_;
    const SharedData& shared_;
    SettingsDraft& draft_;
    TranslationStyle style_;
    QAbstractButton* head_ = nullptr;
    KitLabel* badge_ = nullptr;
    PromptEditor* editor_ = nullptr;
};

}  // namespace tolvex
