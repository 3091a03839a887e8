#pragma once

#include <QWidget>

#include <string>

#include "TextEngine/PromptSettings.hpp"

class QAbstractButton;
class QTextEdit;

namespace tolvex {

class KitContext;
class KitLabel;
class SettingsDraft;
class SharedData;

// The settings window's editor of one system prompt: a monospaced field showing the prompt in force (the user's
// own text, else the built-in one), its length in user-perceived characters against the prompt's limit, and, while
// the text differs from the built-in one, a mark and a restore button. Every accepted edit goes into the draft at
// once; the editor never writes the settings file. It loads once, when first shown: later edits made to the draft
// elsewhere are not picked up. Main thread only.
class PromptEditor : public QWidget {
    Q_OBJECT

public:
    // `rows`: how many lines of text the field shows.
    PromptEditor(const KitContext& ui, const SharedData& shared, SettingsDraft& draft, EditablePrompt key, int rows,
                 QWidget* parent = nullptr);

    QTextEdit* field() const { return field_; }
    KitLabel* countLine() const { return count_; }
    // The mark and the restore button; hidden while the text is the built-in one.
    QWidget* editedRow() const { return editedRow_; }
    QAbstractButton* restoreButton() const { return restore_; }
    std::string text() const;
    // The text, trimmed, differs from the built-in text, trimmed.
    bool edited() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Cuts an overlong text to the limit (itself a change), else stores it; then shows the count and the mark.
    void changed();
    void refresh();
    std::string builtIn() const;
    QWidget* restoreRow();

    const KitContext& ui_;
    const SharedData& shared_;
    SettingsDraft& draft_;
    EditablePrompt key_;
    QWidget* frame_;
    QTextEdit* field_;
    KitLabel* count_;
    QWidget* editedRow_ = nullptr;
    QAbstractButton* restore_ = nullptr;
    bool loaded_ = false;
};

}  // namespace tolvex
