#include "InterpreterPage/InterpreterLanguageChips.hpp"

#include <QBoxLayout>

#include "InterpreterPage/InterpreterSources.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"

namespace tolvex {

void addLanguageChips(QBoxLayout& row, const KitContext& ui, const InterpreterObserved& observed,
                      InterpreterCommands& commands, AButtonStyle::Size size) {
    auto* heard = new AChipMenu<std::string>(
        {[&observed] { return observed.sourceLang(); },
         [&commands](const std::string& code) { commands.setLanguages(code, std::nullopt); }},
        languageOptions(ui, ui.t()("ws.autoDetect"), {}), InterpreterSources::heardLabel(ui, observed), size, false,
        std::nullopt, "interp.sourceLang");
    heard->setAccessibility(ui.t()("interp.spokenLanguage"));
    row.addWidget(heard);
    auto* arrow = new KitLabel("→");
    arrow->setColour(A::subtle);
    row.addWidget(arrow);
    auto* target = new AChipMenu<std::string>(
        {[&observed] { return observed.targetLang(); },
         [&commands](const std::string& code) { commands.setLanguages(std::nullopt, code); }},
        languageOptions(ui, std::nullopt, {}), LanguageNames::inInterface(observed.targetLang(), ui), size, true,
        std::nullopt, "interp.targetLang");
    target->setAccessibility(ui.t()("interp.translateInto"));
    row.addWidget(target);
}

}  // namespace tolvex
