#pragma once

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Text/RawValue.hpp"

namespace tolvex {

// A processor architecture, of the machine or of the running build.
enum class CpuArchitecture { arm64, x86_64 };

// "arm64" or "x86_64".
std::string_view rawValue(CpuArchitecture architecture);

// The architecture part of an installer package's file name: the raw value.
std::string_view packageSuffix(CpuArchitecture architecture);

// Encoded and decoded as the raw value; decoding any other text throws.
void to_json(nlohmann::json& json, CpuArchitecture architecture);
void from_json(const nlohmann::json& json, CpuArchitecture& architecture);

namespace CpuArchitectures {

inline constexpr std::array<CpuArchitecture, 2> allCases{CpuArchitecture::arm64, CpuArchitecture::x86_64};

// Exactly "arm64" or "x86_64"; anything else gives none.
std::optional<CpuArchitecture> fromRawValue(std::string_view raw);

// What the running program was compiled for.
#if defined(__aarch64__)
inline constexpr CpuArchitecture build = CpuArchitecture::arm64;
#else
inline constexpr CpuArchitecture build = CpuArchitecture::x86_64;
#endif

// The machine's architecture, asked of the system on every call.
CpuArchitecture hardware();
// The same for a machine name as uname reports it: "aarch64" or "arm64" is arm64, all else x86_64.
CpuArchitecture hardware(std::string_view machine);

// Whether the program runs translated for another architecture: never on Linux.
bool translated();

// The architecture as the cloud service is told it: the raw value of `build`.
std::string reported();

}  // namespace CpuArchitectures

}  // namespace tolvex
