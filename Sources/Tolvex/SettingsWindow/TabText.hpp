#pragma once

#include <QFont>

#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class KitLabel;

// A text of a settings tab: `pixels` high in `weight`, in `colour` (none: the inherited foreground), wrapping at
// words onto as many lines as it needs.
KitLabel* tabText(std::string text, int pixels, QFont::Weight weight, std::optional<DynColor> colour);

}  // namespace tolvex
