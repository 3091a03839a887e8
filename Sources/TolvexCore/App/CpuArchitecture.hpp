#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tolvex {

// A processor architecture, of the machine or of the running build.
enum class MacArchitecture { arm64, x86_64 };

// "arm64" or "x86_64".
std::string_view rawValue(MacArchitecture architecture);

// The architecture part of an installer package's file name: the raw value.
std::string_view pkgSuffix(MacArchitecture architecture);

// Encoded and decoded as the raw value; decoding any other text throws.
void to_json(nlohmann::json& json, MacArchitecture architecture);
void from_json(const nlohmann::json& json, MacArchitecture& architecture);

namespace MacArchitectures {

inline constexpr std::array<MacArchitecture, 2> allCases{MacArchitecture::arm64, MacArchitecture::x86_64};

// Exactly "arm64" or "x86_64"; anything else gives none.
std::optional<MacArchitecture> fromRawValue(std::string_view raw);

// What the running program was compiled for.
#if defined(__aarch64__)
inline constexpr MacArchitecture build = MacArchitecture::arm64;
#else
inline constexpr MacArchitecture build = MacArchitecture::x86_64;
#endif

// The machine's architecture, asked of the system on every call.
MacArchitecture hardware();
// The same for a machine name as uname reports it: "aarch64" or "arm64" is arm64, all else x86_64.
MacArchitecture hardware(std::string_view machine);

// Whether the program runs translated for another architecture: never on Linux.
bool translated();

// The architecture as the cloud service is told it: the raw value of `build`.
std::string reported();

}  // namespace MacArchitectures

}  // namespace tolvex
