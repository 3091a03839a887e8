#pragma once

#include <functional>

#include "SettingsSection/SNest.hpp"
#include "TextEngine/PromptSettings.hpp"

namespace tolvex {

class KitContext;
class SettingsDraft;
class SharedData;

// The way from a settings row to the editor of one system prompt: "s.ownInstruction" on the accent while the user
// has an instruction of their own under the prompt, else "s.builtInInstruction". A click runs `action`.
class InstructionLink : public SNest {
    Q_OBJECT

public:
    InstructionLink(const KitContext& kit, const SharedData& shared, const SettingsDraft& draft, EditablePrompt key,
                    std::function<void()> action, QWidget* parent = nullptr);

    // Whether the user has an instruction of their own under `key` that counts.
    static bool own(const SharedData& shared, const SettingsDraft& draft, EditablePrompt key);
    // What the prompt instructs, in the interface language: "the Formal style", "Quick fix".
    static std::string subject(const KitContext& kit, EditablePrompt key);

private:
    InstructionLink(const KitContext& kit, bool own, std::function<void()> action, QWidget* parent);
};

}  // namespace tolvex
