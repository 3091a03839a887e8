/*
 * Moves API keys between the nested settings map and a flat map of secret names to texts. split()
 * copies each text key out and erases it from the settings; merge() takes the names apart again
 * and writes the texts back, creating provider entries where needed.
 */
#include "Settings/SettingsSecrets.hpp"

#include <vector>

namespace tolvex::SettingsSecrets {

namespace {

using nlohmann::json;

constexpr std::string_view providerConfigs = "providerConfigs";

std::string providerSecretName(const std::string& provider) {
    return std::string(providerConfigs) + '.' + provider + ".apiKey";
}

std::vector<std::string> nonEmptyPieces(const std::string& name) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The bound includes name.size() so that start ends one past it; an empty name runs once and
    // gives no pieces.
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos) dot = name.size();
        if (dot > start) pieces.push_back(name.substr(start, dot - start));
        start = dot + 1;
    }
    return pieces;
}

}  // namespace

Split split(SettingsMap settings) {
    Split result{std::move(settings), {}};
    for (std::string_view key : topLevel) {
        auto found = result.rest.find(key);
        if (found == result.rest.end() || !found->second.is_string()) continue;
        result.secrets[std::string(key)] = found->second.get<std::string>();
        result.rest.erase(found);
    }
    auto configs = result.rest.find(providerConfigs);
    if (configs == result.rest.end() || !configs->second.is_object()) return result;
    for (auto& [provider, entry] : configs->second.items()) {
        if (!entry.is_object()) continue;
        auto apiKey = entry.find("apiKey");
        if (apiKey == entry.end() || !apiKey->is_string()) continue;
        result.secrets[providerSecretName(provider)] = apiKey->get<std::string>();
        // Only the inner entry shrinks; configs, which the loop walks, keeps its members.
        entry.erase(apiKey);
    }
    return result;
}

// A secret overwrites what stands in its place, so when merges are chained the last one wins.
SettingsMap merge(SettingsMap settings, const Secrets& secrets) {
    for (const auto& [name, text] : secrets) {
        auto pieces = nonEmptyPieces(name);
        if (pieces.size() != 3 || pieces[0] != providerConfigs) {
            settings[name] = text;
            continue;
        }
        json& configs = settings[std::string(providerConfigs)];
        // A missing member arrives here as null, and indexing a text or number by name would
        // throw, so anything but an object is replaced.
        if (!configs.is_object()) configs = json::object();
        json& entry = configs[pieces[1]];
        if (!entry.is_object()) entry = json::object();
        entry["apiKey"] = text;
    }
    return settings;
}

}  // namespace tolvex::SettingsSecrets
