#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "Text/LineSplitter.hpp"

namespace tolvex {

// Cuts a byte stream into lines and parses each line that holds a JSON object; every other line (empty, not
// starting with "{", not JSON, JSON that is not an object) is skipped without notice. A line longer than `maxLine`
// bytes is dropped as soon as it passes that length and counted, so a writer that never ends its line costs no more
// than `maxLine` plus one chunk. Not locked: one caller at a time.
class JSONLines {
public:
    explicit JSONLines(std::size_t maxLine) : splitter_(maxLine) {}

    // The objects of the lines that `chunk` completed, in stream order.
    std::vector<nlohmann::json> append(std::string_view chunk);

    // How many lines were dropped for their length so far.
    std::size_t droppedLines() const { return dropped_; }

private:
    LineSplitter splitter_;
    std::size_t dropped_ = 0;
};

}  // namespace tolvex
