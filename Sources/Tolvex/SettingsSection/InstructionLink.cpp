#include "SettingsSection/InstructionLink.hpp"

#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

bool InstructionLink::own(const AppState& state, const SettingsDraft& draft, EditablePrompt key) {
    return !PromptSettings::override(key, draft.values(), state.shared()).empty();
}

std::string InstructionLink::subject(const AppState& state, EditablePrompt key) {
    const auto& t = state.ui().t();
    switch (key.kind) {
        case EditablePrompt::Kind::style:
            return t("s.styleNamed", {{"name", t("style." + std::string(rawValue(key.style)) + ".short")}});
        case EditablePrompt::Kind::grammar:
            return t("s.quickFix");
        case EditablePrompt::Kind::dictation:
            return t("ws.page.dictation");
        case EditablePrompt::Kind::interpreter:
            return t("ws.page.interpreter");
    }
    return {};
}

InstructionLink::InstructionLink(AppState& state, const SettingsDraft& draft, EditablePrompt key,
                                 std::function<void()> action, QWidget* parent)
    : InstructionLink(state, own(state, draft, key), std::move(action), parent) {
    // Several links read alike on a page: a screen reader hears which instruction each one opens.
    setAccessibleName(QString::fromStdString(
        state.ui().t()("s.instructionOf", {{"what", subject(state, key)}, {"state", accessibleName().toStdString()}})));
}

InstructionLink::InstructionLink(AppState& state, bool own, std::function<void()> action, QWidget* parent)
    : SNest(state.ui().t()(own ? "s.ownInstruction" : "s.builtInInstruction"), own, std::move(action), parent) {}

}  // namespace tolvex
