#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class Localizer;

// Choices that several settings pages read the same way. Neither changes a setting.
namespace SChoices {

// The value that a provider setting (assistProvider, dictationProvider, interpreterProvider) stands for: "default"
// for one that reads empty; a default dictationProvider (dictation clean-up) follows assistProvider.
std::string provider(const SettingsMap& values, const SettingsKeys::TextSetting& setting);

// Whether the provider setting holds no choice of its own (it reads as "default" before any following).
bool unset(const SettingsMap& values, const SettingsKeys::TextSetting& setting);

// Whether the provider setting of these setting values ends up in the cloud: a provider() that is "default" when
// the main provider is the maker's cloud (makerCloudSelected), any other unless it is "local".
bool cloud(const SettingsMap& values, const SettingsKeys::TextSetting& setting);

// One enabled item per idle-minute value, in order: "idle.never" below 0, "idle.now" at 0, else `minutesKey`
// counted by the value.
std::vector<DSOption<std::int64_t>> idle(const Localizer& t, const std::vector<std::int64_t>& minutes,
                                         std::string_view minutesKey = "s.minutes");

}  // namespace SChoices

}  // namespace tolvex
