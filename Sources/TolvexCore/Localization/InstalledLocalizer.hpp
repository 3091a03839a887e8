#pragma once

#include <optional>

#include "Localization/Localizer.hpp"

namespace tolvex {

// The process-wide localizer through which every error key ("err.", "net.") is shown, from any thread; none until
// the app installs one, which it does every time it loads the interface language. Both take a lock.
namespace InstalledLocalizer {

std::optional<Localizer> get();
void set(std::optional<Localizer> localizer);

}  // namespace InstalledLocalizer

}  // namespace tolvex
