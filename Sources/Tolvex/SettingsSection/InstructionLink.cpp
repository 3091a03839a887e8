#include "SettingsSection/InstructionLink.hpp"

#include "Kit/Base/KitContext.hpp"
#include "Settings/SharedData.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

bool InstructionLink::own(const SharedData& shared, const SettingsDraft& draft, EditablePrompt key) {
    return !PromptSettings::override(key, draft.values(), shared).empty();
}

std::string InstructionLink::subject(const KitContext& kit, EditablePrompt key) {
    const auto& t = kit.t();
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

InstructionLink::InstructionLink(const KitContext& kit, const SharedData& shared, const SettingsDraft& draft,
                                 EditablePrompt key, std::function<void()> action, QWidget* parent)
    : InstructionLink(kit, own(shared, draft, key), std::move(action), parent) {
    // Several links read alike on a page: a screen reader hears which instruction each one opens.
    setAccessibleName(QString::fromStdString(
        kit.t()("s.instructionOf", {{"what", subject(kit, key)}, {"state", accessibleName().toStdString()}})));
}

InstructionLink::InstructionLink(const KitContext& kit, bool own, std::function<void()> action, QWidget* parent)
    : SNest(kit.t()(own ? "s.ownInstruction" : "s.builtInInstruction"), own, std::move(action), parent) {}

}  // namespace tolvex
