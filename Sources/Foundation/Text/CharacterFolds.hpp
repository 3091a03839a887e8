#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvex::text {

// The folded forms (see `folded`) of the characters met so far: a text repeats few distinct characters and the full
// fold costs far more than a lookup, so each is folded once, also across the many texts of one search when they
// share this. Grows with the distinct characters given.
class CharacterFolds {
public:
    // The folded form of one user-perceived character.
    const std::string& of(std::string_view character);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> known_;
};

}  // namespace tolvex::text
