#pragma once

#include <functional>

#include "SettingsSection/SNest.hpp"
#include "TextEngine/PromptSettings.hpp"

namespace tolvex {

class AppState;
class SettingsDraft;

// The way from a settings row to the editor of one system prompt: "s.ownInstruction" on the accent while the user
// has an instruction of their own under the prompt, else "s.builtInInstruction". A click runs `action`.
class InstructionLink : public SNest {
    Q_OBJECT

public:
    InstructionLink(AppState& state, const SettingsDraft& draft, EditablePrompt key, std::function<void()> action,
                    QWidget* parent = nullptr);

    // Whether the user has an instruction of their own under `key` that counts.
    static bool own(const AppState& state, const SettingsDraft& draft, EditablePrompt key);
    // What the prompt instructs, in the interface language: "the Formal style", "Quick fix".
    static std::string subject(const AppState& state, EditablePrompt key);

private:
    InstructionLink(AppState& state, bool own, std::function<void()> action, QWidget* parent);
};

}  // namespace tolvex
