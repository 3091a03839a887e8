#pragma once

#include <cstddef>
#include <string_view>

namespace tolvex::BookParsers {

// The first occurrence of `wanted` at or after `from`, remembered: the searches of one scan only move forward, so
// a run of openers without a closer is read once, not once per opener.
class ForwardFinder {
public:
    ForwardFinder(std::string_view text, std::string_view wanted) : text_(text), wanted_(wanted) {}

    std::size_t at(std::size_t from);

private:
    std::string_view text_;
    std::string_view wanted_;
    std::size_t found_ = std::string_view::npos;
    bool searched_ = false;
};

}  // namespace tolvex::BookParsers
