#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tolvex::QueryMarks {

// A marked stretch in bytes of a text, from `begin` up to `end`.
struct Mark {
    std::size_t begin;
    std::size_t end;
    bool operator==(const Mark&) const = default;
};

// The stretches of `text` that hold the words of `query` (split at spaces, those of two characters or more), case
// and accents aside, in query order and each word's in text order. A mark always covers whole characters, also where
// folding changes the length ("ß" reads as "ss") or a character is built of several code points. Any thread: the
// search finds them with its hits, off the main thread.
std::vector<Mark> of(std::string_view text, std::string_view query);

}  // namespace tolvex::QueryMarks
