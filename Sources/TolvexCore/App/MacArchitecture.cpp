#include "App/MacArchitecture.hpp"

#include <nlohmann/json.hpp>

#include "Platform/ProcessInfo.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

std::string_view rawValue(MacArchitecture architecture) {
    switch (architecture) {
        case MacArchitecture::arm64: return "arm64";
        case MacArchitecture::x86_64: return "x86_64";
    }
    return "x86_64";
}

std::string_view pkgSuffix(MacArchitecture architecture) { return rawValue(architecture); }

void to_json(nlohmann::json& json, MacArchitecture architecture) { json = std::string(rawValue(architecture)); }

void from_json(const nlohmann::json& json, MacArchitecture& architecture) {
    auto parsed = MacArchitectures::fromRawValue(json.get<std::string>());
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown architecture: " + json.dump(), &json);
    architecture = *parsed;
}

namespace MacArchitectures {

std::optional<MacArchitecture> fromRawValue(std::string_view raw) {
    return caseWithRawValue(allCases, raw);
}

MacArchitecture hardware() { return hardware(platform::ProcessInfo::machine()); }

MacArchitecture hardware(std::string_view machine) {
    return machine == "aarch64" || machine == "arm64" ? MacArchitecture::arm64 : MacArchitecture::x86_64;
}

bool translated() { return false; }

std::string reported() { return std::string(rawValue(build)); }

}  // namespace MacArchitectures

}  // namespace tolvex
