#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

// The interface's names of the two kinds of provider.
namespace ModelSourceName {
inline constexpr std::string_view local = "Tolvex Offline";
inline constexpr std::string_view cloud = "Tolvex Cloud";
}  // namespace ModelSourceName

// A provider value that names a cloud preset is this prefix and the preset's id ("cloud:tolvex" is the maker's).
inline constexpr std::string_view cloudPresetPrefix = "cloud:";

// Whether the maker's cloud is the selected provider: "apiProvider" is "cloud" and "activeCloudPreset" (when it is
// missing or not a text, "tolvex") is "tolvex".
bool makerCloudSelected(const SettingsMap& settings);

// Whether the maker's cloud can be used for `preset` (else the settings' "activeCloudPreset", else "tolvex"): only
// for "tolvex", and only while CloudAccess holds a credential.
bool hasCloudKey(const SettingsMap& settings, const std::optional<std::string>& preset);

// Which provider, "local" or "cloud", a feature with this provider value will use. `localReady`: the chosen local
// model is installed and can run; `localUsable`: it suits the feature; `localFallback`: the local model may stand in
// when the cloud cannot be used. "local", and "default" while "apiProvider" is "local", always give "local". A
// feature that chose the maker's cloud (choosesMakerCloud) gives "cloud" unless, with no credential, the local model
// may stand in and can do the work. Any other value: "local" when the local model can do the work, else "cloud" with
// a credential, else "local".
std::string resolveProvider(const std::optional<std::string>& provider, const SettingsMap& settings, bool localReady,
                            bool localUsable, bool localFallback);

// Whether a feature with this provider value chose the maker's cloud: "cloud" or "cloud:tolvex", or any value but
// "local" while the maker's cloud is the selected provider.
bool choosesMakerCloud(const std::string& provider, const SettingsMap& settings);

// Whether work that resolved to `resolved` waits for a sign-in: it goes to the cloud and no credential is held.
bool needsCloudSignIn(std::string_view resolved);

// "cloud", whatever the settings hold.
std::string apiProviderFor(const SettingsMap& settings);

}  // namespace tolvex
