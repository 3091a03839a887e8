#pragma once

#include <optional>

namespace tolvex {

// A fingerprint of a text field, in UTF-16 units: a paste that reached it changes the length or the caret.
struct FieldMark {
    std::optional<long> characters;
    std::optional<long> location;
    std::optional<long> length;
    friend bool operator==(const FieldMark&, const FieldMark&) = default;
};

}  // namespace tolvex
