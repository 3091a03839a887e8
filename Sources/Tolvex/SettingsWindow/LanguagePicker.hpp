#pragma once

#include <optional>
#include <string>

#include "Kit/Base/Binding.hpp"
#include "Kit/DS/DSSelect.hpp"

namespace tolvex {

class KitContext;

// The language select of a settings tab, over the app's languages and, when `autoTitle` is given, an automatic
// choice "auto" first.
DSSelect<std::string>* languagePicker(const KitContext& ui, Binding<std::string> language,
                                      const std::optional<std::string>& autoTitle);

}  // namespace tolvex
