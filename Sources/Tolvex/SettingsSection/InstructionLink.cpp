#include "SettingsSection/InstructionLink.hpp"

#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

bool InstructionLink::own(const AppState& state, const SettingsDraft& draft, EditablePrompt key) {
    return !PromptSettings::override(key, draft.values(), state.shared()).empty();
}

InstructionLink::InstructionLink(AppState& state, const SettingsDraft& draft, EditablePrompt key,
                                 std::function<void()> action, QWidget* parent)
    : InstructionLink(state, own(state, draft, key), std::move(action), parent) {}

InstructionLink::InstructionLink(AppState& state, bool own, std::function<void()> action, QWidget* parent)
    : SNest(state.t()(own ? "s.ownInstruction" : "s.builtInInstruction"), own, std::move(action), parent) {}

}  // namespace tolvex
