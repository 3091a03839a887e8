#pragma once

#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tolvex {

// The case among `cases` whose raw text, rawValue(case), is `raw`; nothing when none is. rawValue is the
// enumeration's own, found next to it.
template <class Cases>
auto caseWithRawValue(const Cases& cases, std::string_view raw)
    -> std::optional<std::decay_t<decltype(*std::begin(cases))>> {
    for (const auto value : cases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace tolvex
