#pragma once

#include <array>

#include "LanguageModels/Prompts.hpp"

namespace tolvex::StyleOrder {

// The order in which the styles are offered, which is not the order they are declared in.
inline constexpr std::array<TranslationStyle, 5> all{TranslationStyle::direct, TranslationStyle::formal,
                                                     TranslationStyle::casual, TranslationStyle::strict,
                                                     TranslationStyle::scientific};

}  // namespace tolvex::StyleOrder
