#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Cuts a byte stream into complete lines (the bytes before each line feed; a carriage return stays in the line)
// and protects its user against a line that never ends: a line longer than `maxLine` bytes is dropped whole,
// whether it arrived at once or in pieces. Safe from any thread. No byte is searched twice, and memory stays
// within `maxLine` plus one chunk.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLine);

    // The lines that `chunk` completed, in stream order, without their line feeds; empty lines included.
    std::vector<std::string> append(std::string_view chunk);

private:
    std::mutex mutex_;
    std::string buffer_;       // bytes after the last complete line
    std::size_t scanned_ = 0;  // leading bytes of buffer_ known to hold no line feed
    const std::size_t maxLine_;
    bool dropping_ = false;  // discarding the rest of an over-long line up to its line feed
};

}  // namespace tolvex
