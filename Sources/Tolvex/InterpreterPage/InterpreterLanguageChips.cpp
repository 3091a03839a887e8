#include "InterpreterPage/InterpreterLanguageChips.hpp"

#include <QBoxLayout>

#include "InterpreterPage/InterpreterSources.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "State/AppState.hpp"

namespace tolvex {

void addLanguageChips(QBoxLayout& row, const AppState& state, InterpreterService& service, AButtonStyle::Size size) {
    auto* heard = new AChipMenu<std::string>(
        {[&service] { return service.sourceLang(); },
         [&service](const std::string& code) { service.setLanguages(code, std::nullopt); }},
        languageOptions(state, state.t()("ws.autoDetect"), {}), InterpreterSources::heardLabel(state, service), size,
        false, std::nullopt, "interp.sourceLang");
    heard->setAccessibility(state.t()("interp.spokenLanguage"));
    row.addWidget(heard);
    auto* arrow = new KitLabel("→");
    arrow->setColour(A::subtle);
    row.addWidget(arrow);
    auto* target = new AChipMenu<std::string>(
        {[&service] { return service.targetLang(); },
         [&service](const std::string& code) { service.setLanguages(std::nullopt, code); }},
        languageOptions(state, std::nullopt, {}), LanguageNames::inInterface(service.targetLang(), state), size, true,
        std::nullopt, "interp.targetLang");
    target->setAccessibility(state.t()("interp.translateInto"));
    row.addWidget(target);
}

}  // namespace tolvex
