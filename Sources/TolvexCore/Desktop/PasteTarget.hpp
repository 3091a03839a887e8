#pragma once

#include <cstdint>
#include <optional>

// Which application a paste goes to. Process ids of zero or less mean that there is no process.
namespace tolvex::PasteTarget {

// The frontmost application now when there is one, else the one noted earlier.
std::int32_t noted(std::optional<std::int32_t> front, std::int32_t before);

// This application steps aside before pasting unless it is the target itself.
bool hidesThisApp(std::int32_t target, std::int32_t own);

// Without a known target the paste may always go; with one, only while it is in front.
bool mayPaste(std::int32_t target, std::optional<std::int32_t> front);

}  // namespace tolvex::PasteTarget
