#include "SettingsWindow/LanguagePicker.hpp"

#include <utility>

#include "Kit/Text/LanguageNames.hpp"
#include "State/AppState.hpp"

namespace tolvex {

DSSelect<std::string>* languagePicker(AppState& state, Binding<std::string> language,
                                      const std::optional<std::string>& autoTitle) {
    return new DSSelect<std::string>(std::move(language), languageOptions(state.ui(), autoTitle, {}), DSSize::md);
}

}  // namespace tolvex
