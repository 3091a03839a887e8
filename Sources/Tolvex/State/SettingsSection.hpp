#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "State/SettingsTab.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// The main window's settings sections, in order. A section's id is its name.
enum class SettingsSection {
    translate,
    assist,
    dictation,
    interpreter,
    models,
    privacy,
    appearance,
    hotkeys,
    permissions,
    account,
    about
};

namespace SettingsSections {

// The groups the settings navigation lists, in order.
enum class Group { features, general, account };

inline constexpr std::array<SettingsSection, 11> allCases{
    SettingsSection::translate,   SettingsSection::assist,  SettingsSection::dictation,  SettingsSection::interpreter,
    SettingsSection::models,      SettingsSection::privacy, SettingsSection::appearance, SettingsSection::hotkeys,
    SettingsSection::permissions, SettingsSection::account, SettingsSection::about};
inline constexpr std::array<Group, 3> allGroups{Group::features, Group::general, Group::account};

std::string_view rawValue(SettingsSection section);
std::string_view rawValue(Group group);
// Exact, case-sensitive names; anything else is none.
std::optional<SettingsSection> named(std::string_view name);
std::optional<Group> groupNamed(std::string_view name);
Group group(SettingsSection section);
// The kit icon of a section.
std::string_view icon(SettingsSection section);

// The section that shows a settings-window tab's settings.
SettingsSection of(SettingsTab tab);

}  // namespace SettingsSections

// Here too, where a section printed to a stream finds its raw text (Text/RawValue.hpp).
using SettingsSections::rawValue;

}  // namespace tolvex
