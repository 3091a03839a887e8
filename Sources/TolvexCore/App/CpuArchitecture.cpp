#include "App/CpuArchitecture.hpp"

#include <nlohmann/json.hpp>

#include "Platform/ProcessInfo.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

std::string_view rawValue(CpuArchitecture architecture) {
    switch (architecture) {
        case CpuArchitecture::arm64:
            return "arm64";
        case CpuArchitecture::x86_64:
            return "x86_64";
    }
    return "x86_64";
}

std::string_view packageSuffix(CpuArchitecture architecture) { return rawValue(architecture); }

void to_json(nlohmann::json& json, CpuArchitecture architecture) { json = std::string(rawValue(architecture)); }

void from_json(const nlohmann::json& json, CpuArchitecture& architecture) {
    auto parsed = CpuArchitectures::fromRawValue(json.get<std::string>());
    if (!parsed) throw nlohmann::json::other_error::create(501, "unknown architecture: " + json.dump(), &json);
    architecture = *parsed;
}

namespace CpuArchitectures {

std::optional<CpuArchitecture> fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

CpuArchitecture hardware() { return hardware(platform::ProcessInfo::machine()); }

CpuArchitecture hardware(std::string_view machine) {
    return machine == "aarch64" || machine == "arm64" ? CpuArchitecture::arm64 : CpuArchitecture::x86_64;
}

bool translated() { return false; }

std::string reported() { return std::string(rawValue(build)); }

}  // namespace CpuArchitectures

}  // namespace tolvex
