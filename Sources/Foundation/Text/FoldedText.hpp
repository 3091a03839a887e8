#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Text/CharacterFolds.hpp"

namespace tolvex::text {

// A text folded character by character (see `folded`), with the character each folded byte came from: a search in
// the folded form, case and accents aside, maps back to whole characters of the text, also where folding changes
// the length ("ß" reads as "ss") or a character is built of several code points. Linear in the text.
class FoldedText {
public:
    explicit FoldedText(std::string_view text);
    // With the folds of other texts' characters, kept by a search over many texts.
    FoldedText(std::string_view text, CharacterFolds& folds);

    // A found stretch in bytes of the text, from `begin` up to `end`.
    struct Range {
        std::size_t begin;
        std::size_t end;
        bool operator==(const Range&) const = default;
    };

    // The first stretch of the text whose folded form is `foldedNeedle` (already folded), at or after byte `from` of
    // the folded form; moves `from` past it, so that calls in a row give the stretches in order without overlap.
    // None for an empty needle.
    std::optional<Range> find(std::string_view foldedNeedle, std::size_t& from) const;

private:
    void fold(std::string_view text, CharacterFolds& folds);

    std::string folded_;
    std::vector<std::size_t> bounds_;  // where each character starts in the text, then its length
    std::vector<std::size_t> owner_;   // per folded byte: the index of its character
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const FoldedText::Range& range);

}  // namespace tolvex::text
