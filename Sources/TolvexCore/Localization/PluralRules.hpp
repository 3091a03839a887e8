#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Localization/UILanguage.hpp"

// Which plural form of a UI text a count takes in an interface language. Categories are
// "zero", "one", "two", "few", "many" and "other"; a text key followed by "." and the category
// names the form.
namespace tolvex::PluralRules {

// The category of a whole count; negative counts behave like their absolute value.
std::string_view category(UILanguage language, std::int64_t count);

// The categories a language uses, in the order above.
std::vector<std::string_view> categories(UILanguage language);

}  // namespace tolvex::PluralRules
