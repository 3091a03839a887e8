#pragma once

#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Fonts.hpp"

namespace tolvex {

class KitLabel;

// A plain text of a settings card at `points` in the kit's font, in `colour` (none: the inherited foreground),
// wrapping onto as many lines as it needs unless `wrap` is false. The text is shown as written, never as markup.
KitLabel* cardText(const std::string& text, double points, kit::FontWeight weight = kit::FontWeight::regular,
                   std::optional<DynColor> colour = std::nullopt, bool wrap = true);

}  // namespace tolvex
