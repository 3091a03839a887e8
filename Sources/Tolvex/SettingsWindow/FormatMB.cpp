#include "SettingsWindow/FormatMB.hpp"

#include <cmath>

#include "Kit/Base/KitContext.hpp"

namespace tolvex {

std::string formatMB(const KitContext& ui, std::int64_t bytes) {
    const auto n = static_cast<std::int64_t>(std::round(static_cast<double>(bytes) / 1e6));
    return ui.t()("voice.mb", {{"n", std::to_string(n)}});
}

}  // namespace tolvex
