#pragma once

#include <concepts>
#include <iosfwd>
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

// An enumeration of this namespace with a raw text prints as that text, so that a log line or a failed test
// comparison says "cloud", not the case's bytes. Its header includes this one, so every reader of the enumeration
// finds it.
template <class Case>
requires std::is_enum_v<Case> && requires(Case value) {
    { rawValue(value) } -> std::convertible_to<std::string_view>;
}
std::ostream& operator<<(std::ostream& out, Case value) { return out << std::string_view(rawValue(value)); }

}  // namespace tolvex
