/*
 * Hands the binding to a new select that has no parent yet, so the caller must place it in a
 * widget tree.
 */
#include "SettingsWindow/LanguagePicker.hpp"

#include <utility>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Text/LanguageNames.hpp"

namespace tolvex {

DSSelect<std::string>* languagePicker(const KitContext& ui, Binding<std::string> language,
                                      const std::optional<std::string>& autoTitle) {
    return new DSSelect<std::string>(std::move(language), languageOptions(ui, autoTitle, {}), DSSize::md);
}

}  // namespace tolvex
