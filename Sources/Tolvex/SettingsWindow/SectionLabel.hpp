#pragma once

#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class KitLabel;

// A small section heading of a settings tab in `colour`, for the current skin: semibold at 12 points; under
// graphite at 11, in upper case and 0.4 points apart.
KitLabel* sectionLabel(const std::string& text, DynColor colour);

}  // namespace tolvex
