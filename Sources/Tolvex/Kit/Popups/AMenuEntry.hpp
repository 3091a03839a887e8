#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tolvex {

// One row of the popup list: a choosable item, a section header or a separator. Rows of one list have distinct ids;
// highlighting and scrolling go by them.
struct AMenuEntry {
    enum class Kind { item, header, separator };

    int id = 0;
    Kind kind = Kind::item;
    // The item's text or the header's caption; a separator never shows it.
    std::string title{};
    // A system symbol drawn before the title; none or empty draws nothing.
    std::optional<std::string> icon{};
    // A short text (a language's flag) drawn before the symbol.
    std::optional<std::string> flag{};
    // A second, smaller line under the title; never searched.
    std::optional<std::string> detail{};
    // The current choice: check mark, semibold title, first highlight.
    bool checked = false;
    // A disabled row is dimmed and can be neither highlighted nor picked.
    bool enabled = true;
    bool destructive = false;
    // Runs once the list has closed, when this row is picked.
    std::function<void()> action{};
};

}  // namespace tolvex
