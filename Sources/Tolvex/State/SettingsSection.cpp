#include "State/SettingsSection.hpp"

namespace tolvex::SettingsSections {

namespace {

struct SectionFacts {
    std::string_view id;
    Group group;
    std::string_view icon;
};

// Models sits with the general sections, where the settings navigation has always listed it.
constexpr std::array<SectionFacts, 11> facts{{{"translate", Group::features, "translate"},
                                              {"assist", Group::features, "pencil"},
                                              {"dictation", Group::features, "mic"},
                                              {"interpreter", Group::features, "interp"},
                                              {"models", Group::general, "cpu"},
                                              {"privacy", Group::general, "shield"},
                                              {"appearance", Group::general, "palette"},
                                              {"hotkeys", Group::general, "keyboard"},
                                              {"permissions", Group::general, "lock"},
                                              {"account", Group::account, "user"},
                                              {"about", Group::account, "info"}}};

constexpr std::array<std::string_view, 3> groupIds{"features", "general", "account"};

const SectionFacts& factsOf(SettingsSection section) { return facts.at(static_cast<std::size_t>(section)); }

}  // namespace

std::string_view rawValue(SettingsSection section) { return factsOf(section).id; }

std::string_view rawValue(Group group) { return groupIds.at(static_cast<std::size_t>(group)); }

std::optional<SettingsSection> named(std::string_view name) {
    for (const SettingsSection section : allCases)
        if (rawValue(section) == name) return section;
    return std::nullopt;
}

std::optional<Group> groupNamed(std::string_view name) {
    for (const Group group : allGroups)
        if (rawValue(group) == name) return group;
    return std::nullopt;
}

Group group(SettingsSection section) { return factsOf(section).group; }

std::string_view icon(SettingsSection section) { return factsOf(section).icon; }

SettingsSection of(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::provider:
            return SettingsSection::models;
        case SettingsTab::assistant:
            return SettingsSection::assist;
        case SettingsTab::voice:
            return SettingsSection::dictation;
        case SettingsTab::interpreter:
            return SettingsSection::interpreter;
        case SettingsTab::styles:
            return SettingsSection::translate;
        case SettingsTab::appearance:
            return SettingsSection::appearance;
        case SettingsTab::hotkeys:
            return SettingsSection::hotkeys;
        case SettingsTab::permissions:
            return SettingsSection::permissions;
        case SettingsTab::licenses:
            return SettingsSection::about;
    }
    return SettingsSection::translate;
}

}  // namespace tolvex::SettingsSections
