/*
 * Derives a stable fingerprint and a display name for this computer from system facts. The
 * fingerprint hashes the first identifier found behind a fixed prefix, so changing the prefix or
 * the order of sources changes it; the label is the first firmware text that passes the checks.
 */
#include "Cloud/DeviceIdentity.hpp"

#include <array>

#include "Files/Crypto.hpp"
#include "Platform/MachineFacts.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex::DeviceIdentity {

namespace {

namespace facts = platform::MachineFacts;

constexpr std::string_view fallbackLabel = "Linux computer";
constexpr std::array<std::string_view, 3> labelSources{"product_name", "product_family", "sys_vendor"};

bool isValidUtf8(std::string_view text) { return lossyUtf8(text) == text; }

// The text without NULs, spaces, tabs and line breaks at both ends.
std::string_view trimmed(std::string_view text) {
    // The length is given because the literal holds a NUL, at which the set would otherwise end.
    constexpr std::string_view edges{" \t\r\n\0", 5};
    const auto first = text.find_first_not_of(edges);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(edges) - first + 1);
}

}  // namespace

std::string hardwareIdentifier(const std::filesystem::path& root) {
    if (auto id = facts::machineId(root)) return *id;
    if (auto host = facts::hostName()) return *host;
    return "unknown";
}

std::string fingerprint(const std::filesystem::path& root) { return hash(hardwareIdentifier(root)); }

std::string hash(std::string_view value) {
    return crypto::hex(crypto::sha256(std::string(hashPrefix) + std::string(value)));
}

std::string label(const std::filesystem::path& root) {
    for (const auto source : labelSources) {
        const auto value = facts::dmiValue(source, root);
        // An unusable value only moves the search on to the next source.
        if (!value || !isValidUtf8(*value)) continue;
        if (const auto text = trimmed(*value); !text.empty()) return std::string(text);
    }
    return std::string(fallbackLabel);
}

}  // namespace tolvex::DeviceIdentity
