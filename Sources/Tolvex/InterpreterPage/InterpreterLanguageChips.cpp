#include "InterpreterPage/InterpreterLanguageChips.hpp"

#include <QBoxLayout>

#include "InterpreterPage/InterpreterSources.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "State/AppState.hpp"

namespace tolvex {

void addLanguageChips(QBoxLayout& row, const AppState& state, const InterpreterObserved& observed,
                      InterpreterCommands& commands, AButtonStyle::Size size) {
    auto* heard = new AChipMenu<std::string>(
        {[&observed] { return observed.sourceLang(); },
         [&commands](const std::string& code) { commands.setLanguages(code, std::nullopt); }},
        languageOptions(state.ui(), state.ui().t()("ws.autoDetect"), {}),
        InterpreterSources::heardLabel(state, observed), size, false, std::nullopt, "interp.sourceLang");
    heard->setAccessibility(state.ui().t()("interp.spokenLanguage"));
    row.addWidget(heard);
    auto* arrow = new KitLabel("→");
    arrow->setColour(A::subtle);
    row.addWidget(arrow);
    auto* target = new AChipMenu<std::string>(
        {[&observed] { return observed.targetLang(); },
         [&commands](const std::string& code) { commands.setLanguages(std::nullopt, code); }},
        languageOptions(state.ui(), std::nullopt, {}), LanguageNames::inInterface(observed.targetLang(), state.ui()),
        size, true, std::nullopt, "interp.targetLang");
    target->setAccessibility(state.ui().t()("interp.translateInto"));
    row.addWidget(target);
}

}  // namespace tolvex
