#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tolvex {

// The tabs of the separate settings window, in the sidebar's order.
enum class SettingsTab { provider, assistant, voice, interpreter, styles, appearance, hotkeys, permissions, licenses };

// Every tab with its id (also the name of its tint and the end of its title key "settings.tab.<id>") and the symbol
// of its sidebar tile, in the sidebar's order. The interpreter and styles tabs share a symbol.
struct SettingsTabInfo {
    SettingsTab tab;
    std::string_view id;
    std::string_view icon;
};
inline constexpr std::array<SettingsTabInfo, 9> settingsTabs{{
    {SettingsTab::provider, "provider", "server.rack"},
    {SettingsTab::assistant, "assistant", "pencil.and.outline"},
    {SettingsTab::voice, "voice", "mic"},
    {SettingsTab::interpreter, "interpreter", "character.bubble"},
    {SettingsTab::styles, "styles", "character.bubble"},
    {SettingsTab::appearance, "appearance", "paintpalette"},
    {SettingsTab::hotkeys, "hotkeys", "keyboard"},
    {SettingsTab::permissions, "permissions", "checkmark.shield"},
    {SettingsTab::licenses, "licenses", "doc.text"},
}};

constexpr const SettingsTabInfo& settingsTabInfo(SettingsTab tab) { return settingsTabs[static_cast<int>(tab)]; }

// The tab of an id; none for a text that names no tab.
constexpr std::optional<SettingsTab> settingsTab(std::string_view id) {
    for (const auto& info : settingsTabs)
        if (info.id == id) return info.tab;
    return std::nullopt;
}

}  // namespace tolvex
