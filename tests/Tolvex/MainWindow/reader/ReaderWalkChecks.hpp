#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/AccessibleNodes.hpp"

// What a screen reader's user needs of every page the walk reads: each is one reading of the app's tree over AT-SPI,
// in the tree's order, and each check says what it finds, one line an object, or nothing.
namespace tolvex::test::readerwalk {

using WalkedTree = std::vector<AccessibleNode>;

// A role and a name the walk lets through one of its checks.
using Allowed = std::set<std::pair<std::string, std::string>, std::less<>>;

// Roles a reader cannot announce as a control.
inline const std::set<std::string, std::less<>> rolesWithoutMeaning{"", "unknown", "invalid", "filler",
                                                                    "redundant object"};
// Roles that hold a state of their own: on or off, chosen or not.
inline const std::set<std::string, std::less<>> toggleRoles{"check box", "toggle button", "check menu item"};
inline const std::set<std::string, std::less<>> choiceRoles{
    "radio button", "page tab", "list item", "radio menu item", "menu item", "table cell", "tree item"};

inline std::string walkedName(const AccessibleNode& node) { return node.role + " \"" + node.name + "\""; }

inline bool isShownStop(const AccessibleNode& node) {
    return node.has(ATSPI_STATE_FOCUSABLE) && node.has(ATSPI_STATE_SHOWING);
}

// The object that holds the one at `at`: the last one before it a level up.
inline std::optional<std::size_t> walkedParent(const WalkedTree& tree, std::size_t at) {
    for (std::size_t j = at; j-- > 0;)
        if (tree[j].depth < tree[at].depth) return j;
    return std::nullopt;
}

// The name of the nearest named object around the one at `at` (its group, or else its window), as a reader says
// where the control is.
inline std::string walkedGroup(const WalkedTree& tree, std::size_t at) {
    for (auto up = walkedParent(tree, at); up; up = walkedParent(tree, *up))
        if (!tree[*up].name.empty()) return tree[*up].name;
    return {};
}

// The stops that show and that a reader cannot announce, each with the three objects before it in the tree.
inline std::string stopsWithoutNameOrRole(const WalkedTree& tree, const Allowed& allowed) {
    std::ostringstream found;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const AccessibleNode& node = tree[i];
        if (!isShownStop(node)) continue;
        if (!node.name.empty() && !rolesWithoutMeaning.contains(node.role)) continue;
        if (!node.name.empty() && allowed.contains(std::pair{node.role, node.name})) continue;
        found << "\n " << walkedName(node) << " after";
        for (std::size_t j = i >= 3 ? i - 3 : 0; j < i; ++j) found << " " << walkedName(tree[j]);
    }
    return found.str();
}

// Stops that show under one name in groups of one name (or in no named group): a reader cannot tell them apart.
inline std::string stopsOfOneName(const WalkedTree& tree, const Allowed& allowed) {
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> byNameAndGroup;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const AccessibleNode& node = tree[i];
        if (!isShownStop(node) || node.name.empty()) continue;
        if (allowed.contains(std::pair{node.role, node.name})) continue;
        byNameAndGroup[{node.name, walkedGroup(tree, i)}].push_back(node.role);
    }
    std::ostringstream found;
    for (const auto& [key, roles] : byNameAndGroup) {
        if (roles.size() < 2) continue;
        found << "\n " << roles.size() << " stops \"" << key.first << "\" in \"" << key.second << "\":";
        for (const auto& role : roles) found << " " << role;
    }
    return found.str();
}

// Objects whose state says on or off, or chosen, in a role that cannot say it (a push button that is selected),
// groups of radio buttons that do not check exactly one, and groups of page tabs that select more than one (a
// window's tabs may all be off while a page they do not lead to shows).
inline std::string misreadChoices(const WalkedTree& tree, const Allowed& allowed) {
    std::ostringstream found;
    // Per group: whether it holds tabs, how many choices, how many of them current.
    std::map<std::size_t, std::tuple<bool, int, int>> choicesByGroup;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const AccessibleNode& node = tree[i];
        if (!node.has(ATSPI_STATE_SHOWING) || allowed.contains(std::pair{node.role, node.name})) continue;
        const bool toggles = node.has(ATSPI_STATE_CHECKABLE) || node.has(ATSPI_STATE_CHECKED);
        // A list's item is checked while it is the current choice.
        if (toggles && !toggleRoles.contains(node.role) && !node.role.starts_with("radio") && node.role != "list item")
            found << "\n " << walkedName(node) << " is on or off";
        if (node.has(ATSPI_STATE_SELECTED) && !choiceRoles.contains(node.role))
            found << "\n " << walkedName(node) << " is selected";
        if (node.role != "radio button" && node.role != "page tab") continue;
        auto& [tabs, choices, current] = choicesByGroup[walkedParent(tree, i).value_or(0)];
        tabs = node.role == "page tab";
        ++choices;
        if (node.has(tabs ? ATSPI_STATE_SELECTED : ATSPI_STATE_CHECKED)) ++current;
    }
    for (const auto& [group, counts] : choicesByGroup) {
        const auto& [tabs, choices, current] = counts;
        if (current == 1 || (tabs && current == 0)) continue;
        found << "\n " << choices << " choices in " << walkedName(tree[group]) << ", " << current << " current";
    }
    return found.str();
}

// Whether the choice of that name that shows reads as the current one: a radio button checked, a page tab selected,
// an item checked or selected.
inline bool showsCurrentChoice(const WalkedTree& tree, const std::string& name) {
    return std::ranges::any_of(tree, [&](const AccessibleNode& node) {
        if (node.name != name || !node.has(ATSPI_STATE_SHOWING) || !choiceRoles.contains(node.role)) return false;
        if (node.role == "radio button") return node.has(ATSPI_STATE_CHECKED);
        if (node.role == "page tab") return node.has(ATSPI_STATE_SELECTED);
        return node.has(ATSPI_STATE_CHECKED) || node.has(ATSPI_STATE_SELECTED);
    });
}

// Dialogs and alerts that show without a name: a reader says nothing of what they ask.
inline std::string dialogsWithoutName(const WalkedTree& tree) {
    std::ostringstream found;
    for (const AccessibleNode& node : tree)
        if (node.has(ATSPI_STATE_SHOWING) && (node.role == "dialog" || node.role == "alert") && node.name.empty())
            found << "\n " << walkedName(node);
    return found.str();
}

}  // namespace tolvex::test::readerwalk
