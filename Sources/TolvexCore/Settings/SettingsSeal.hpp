#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// Seals of the privacy settings: an HMAC-SHA256 of each protected key's stored value under a
// random key of this install, kept in a secret store. A stored value whose seal does not hold was
// changed by another program and is not honoured. On Linux any program of the same user may read
// the seal key from the Secret Service, so the seals stop only programs that do not look for it.
namespace tolvex::SettingsSeal {

inline constexpr std::array<std::string_view, 5> protectedKeys{
    "interpreterSaveSessions", "interpreterRecordAudio", "dictationSystemPrompt", "dictationTerms", "dictationWishes"};

// The setting that holds the seals: protected key → seal (base64 of the 32-byte tag).
inline constexpr std::string_view sealsKey = "settingsSeals";

// The seal key's name in its secret store.
inline constexpr std::string_view keyAccount = "settings-seal";

// Standard base64 of 32 fresh random bytes. Throws std::runtime_error when the system's random
// source gives none.
std::string newKey();

// A seal key is usable when it decodes as standard base64 to at least 16 bytes.
bool isUsableKey(std::string_view sealKey);

// The bytes sealed for a setting: a fixed 18-byte label, NUL, the key, NUL, the canonical form of
// the value. Canonical form: a boolean as true or false; a text between double quotes, nothing
// escaped; anything else as compact JSON with object members sorted by key.
std::string message(std::string_view key, const nlohmann::json& value);

// The seal of the value, or absent when the seal key is not usable.
std::optional<std::string> sign(std::string_view key, const nlohmann::json& value, std::string_view sealKey);

// Whether `seal` is the value's seal under the key; false when the seal is missing or not base64,
// or the seal key is not usable. Compares in constant time.
bool holds(const std::optional<std::string>& seal, std::string_view key, const nlohmann::json& value,
           std::string_view sealKey);

}  // namespace tolvex::SettingsSeal
