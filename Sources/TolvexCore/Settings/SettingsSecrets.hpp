#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "Settings/SecretStorage.hpp"

namespace tolvex {

// Settings as stored: setting key → JSON value, keys sorted.
using SettingsMap = nlohmann::json::object_t;

// Which settings are API keys, and how they leave the settings map for a secret store and come
// back. A top-level key is stored under its own name; the "apiKey" of provider P inside the
// "providerConfigs" object under "providerConfigs.P.apiKey".
namespace SettingsSecrets {

inline constexpr std::array<std::string_view, 3> topLevel{"cloudApiKey", "ollamaApiKey", "apiKey"};

struct Split {
    SettingsMap rest;  // the settings without the API keys
    Secrets secrets;   // the API keys that were text values, by secret name (empty texts included)
};

// Takes out every API key whose value is a text; keys of other types stay where they are.
Split split(SettingsMap settings);

// Puts the secrets back in their places. A name that is not "providerConfigs", an id and a third
// piece (split at dots, empty pieces dropped) comes back as a top-level key of the whole name.
SettingsMap merge(SettingsMap settings, const Secrets& secrets);

}  // namespace SettingsSecrets
}  // namespace tolvex
