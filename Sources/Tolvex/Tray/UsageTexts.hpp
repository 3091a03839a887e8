#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Processes/ProcessUsageMonitor.hpp"

namespace tolvex {

class InterfaceState;

// The texts of one usage sample that the status menu's usage row, the menu panel's load row and its load details
// share, with the numbers and byte counts of the interface language.
namespace UsageTexts {

// The text key of each part's name.
const std::map<UsagePart, std::string_view>& partKeys();

// "tray.usage" with the sample's processor, GPU and memory figures.
std::string summary(const InterfaceState& ui, const UsageSample& sample);
// One part's line: "tray.usagePartGpu" for the model servers and for a part with a GPU share of at least 0.05,
// else "tray.usagePart".
std::string partLine(const InterfaceState& ui, const UsageSample::Part& part);
// The line of every part, in the sample's order.
std::vector<std::string> partLines(const InterfaceState& ui, const UsageSample& sample);

}  // namespace UsageTexts
}  // namespace tolvex
