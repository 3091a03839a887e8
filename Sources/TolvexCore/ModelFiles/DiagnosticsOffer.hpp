#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

// When the app offers the user to run a speed check for a model. Declined offers are kept in the settings
// under declinedKey as a JSON array of entry texts.
namespace DiagnosticsOffer {

inline constexpr std::string_view declinedKey = "deviceCheckDeclined";

// "<engine>/<model>", without a device.
std::string entry(ModelEngine engine, std::string_view model);

// The texts of the stored array, in order, duplicates kept; nothing for none or any other value.
std::vector<std::string> declined(const std::optional<nlohmann::json>& stored);

// Offered when the model has no record at all, no check is running, at least two devices are offered and
// the user has not declined it.
bool due(ModelEngine engine, std::string_view model, bool measured, const std::vector<EngineDevice>& options,
         const std::vector<std::string>& declined, bool measuring);

// The list to store after the user declines: the entry appended unless it is there already.
std::vector<std::string> decline(std::vector<std::string> declined, ModelEngine engine, std::string_view model);

}  // namespace DiagnosticsOffer

}  // namespace tolvex
