#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Kit/DS/DSOption.hpp"
#include "Kit/Popups/AMenuEntry.hpp"
#include "Kit/Popups/APopupList.hpp"

namespace tolvex {

// The popup rows of a picker's options: ids are positions (headers and separators count), an item is checked when
// its value equals the selection, and picking it calls `pick` with its value. Headers and separators keep only
// their kind and title (none on a separator).
template <class T>
std::vector<AMenuEntry> menuEntries(const std::vector<DSOption<T>>& options, const std::optional<T>& selected,
                                    const std::function<void(const T&)>& pick) {
    std::vector<AMenuEntry> entries;
    entries.reserve(options.size());
    for (const auto& option : options) {
        AMenuEntry entry;
        entry.id = static_cast<int>(entries.size());
        switch (option.kind) {
            case DSOptionKind::item:
                entry.kind = AMenuEntry::Kind::item;
                entry.title = option.title;
                entry.icon = option.icon;
                entry.flag = option.flag;
                entry.detail = option.detail;
                entry.checked = selected && option.value && *option.value == *selected;
                entry.enabled = option.enabled;
                entry.action = [value = option.value, pick] {
                    if (value && pick) pick(*value);
                };
                break;
            case DSOptionKind::header:
                entry.kind = AMenuEntry::Kind::header;
                entry.title = option.title;
                break;
            case DSOptionKind::separator:
                entry.kind = AMenuEntry::Kind::separator;
                break;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Opens the options in the popup list under `over`, as wide as it (within the list's limits), and returns at once.
// `pick` runs later, after the list has closed, at most once, when an item with a value is picked. Main thread.
template <class T>
void popUpMenu(QWidget* over, const std::vector<DSOption<T>>& options, const std::optional<T>& selected,
               std::function<void(const T&)> pick) {
    APopupList::show(over, menuEntries(options, selected, pick));
}

}  // namespace tolvex
