#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tolvex {

// What a row of a picker is.
enum class DSOptionKind { item, header, separator };

// The kind's name, for test failures.
inline std::ostream& operator<<(std::ostream& out, DSOptionKind kind) {
    return out << (kind == DSOptionKind::item ? "item" : kind == DSOptionKind::header ? "header" : "separator");
}

// One choice of a picker (selects, dropdowns, chip menus, language lists): a plain value copied freely. Headers and
// separators carry no value; a separator has no title.
template <class T>
struct DSOption {
    using Kind = DSOptionKind;

    Kind kind = Kind::item;
    std::optional<T> value{};
    // Already in the interface language.
    std::string title{};
    bool enabled = true;
    // A system symbol shown on the row.
    std::optional<std::string> icon{};
    // A second, smaller line under the title.
    std::optional<std::string> detail{};
    // A short glyph text before the title (a language's flag).
    std::optional<std::string> flag{};

    static DSOption item(T value, std::string title, bool enabled = true, std::optional<std::string> icon = {},
                         std::optional<std::string> detail = {}, std::optional<std::string> flag = {}) {
        return {Kind::item,      std::move(value),  std::move(title), enabled,
                std::move(icon), std::move(detail), std::move(flag)};
    }
    static DSOption header(std::string title) { return {Kind::header, std::nullopt, std::move(title)}; }
    static DSOption separator() { return {Kind::separator}; }
};

}  // namespace tolvex
