#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "TextEngine/PromptSettings.hpp"

class QAbstractButton;

namespace tolvex {

class KitContext;
class KitLabel;
class SEditor;
class SettingsDraft;
class SharedData;

// The subpage that edits one system prompt: what the prompt is for, an editor holding the user's own text or else
// the built-in one, a count of characters against the prompt's limit, and buttons that restore the built-in text
// and close the page. Every change loses its control characters but the line breaks, is cut to the limit (a line
// under the editor says so) and is stored in the draft as it happens; a blank text, or one that is the built-in text
// but for white space at its ends, is stored empty, which means the built-in text. A restore of the built-in text can
// be undone until the text changes again. The dictation prompt has no text of the user's: its editor only shows the
// built-in one.
class InstructionPage : public QWidget {
    Q_OBJECT

public:
    InstructionPage(const KitContext& kit, const SharedData& shared, SettingsDraft& draft, EditablePrompt key,
                    std::function<void()> close, QWidget* parent = nullptr);

    // What the page says the prompt is for.
    static std::string explain(const KitContext& kit, EditablePrompt key);
    // Writes `text` into the draft as the user's own text for the prompt (nothing for the dictation prompt).
    void store(const std::string& text);
    // Whether the editor's text, trimmed, differs from the built-in text, trimmed.
    bool edited() const;

    SEditor* editor() const { return editor_; }
    KitLabel* counter() const { return counter_; }
    QAbstractButton* restoreButton() const { return restore_; }
    QAbstractButton* undoButton() const { return undo_; }
    KitLabel* cutNote() const { return cutNote_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Cuts the text to the limit, stores it and shows its count.
    void changed();
    void refreshFooter();
    void restore();
    // Puts back the text the last restore replaced.
    void undoRestore();
    QWidget* footer(std::function<void()> close);
    std::string builtIn() const;

    const KitContext& kit_;
    const SharedData& shared_;
    SettingsDraft& draft_;
    EditablePrompt key_;
    SEditor* editor_;
    KitLabel* counter_ = nullptr;
    QAbstractButton* restore_ = nullptr;
    QAbstractButton* undo_ = nullptr;
    KitLabel* cutNote_ = nullptr;
    std::optional<std::string> beforeRestore_;  // the text a restore replaced, while it may be put back
    bool restoring_ = false;
    bool loaded_ = false;
    bool cutting_ = false;
};

}  // namespace tolvex
