#pragma once

#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Cuts a byte stream into complete lines (the bytes before each line feed; a carriage return stays in the line)
// and protects its user against a line that never ends: a line longer than `maxLine` bytes is dropped whole,
// whether it arrived at once or in pieces. Safe from any thread. No byte is searched twice, and memory stays
// within `maxLine` plus one chunk; what a long line took is given back once it is done.
class LineSplitter {
public:
    // A complete line, or the place of a line dropped for its length.
    struct Line {
        std::string text;
        bool tooLong = false;
    };

    explicit LineSplitter(std::size_t maxLine);

    // What `chunk` completed, in stream order: its lines without their line feeds (empty lines included), and one
    // mark for each line dropped, given as soon as the line passes `maxLine` (its rest is skipped up to its line
    // feed).
    std::vector<Line> split(std::string_view chunk);

    // The lines alone.
    std::vector<std::string> append(std::string_view chunk);

private:
    std::mutex mutex_;
    std::string buffer_;       // bytes after the last complete line
    std::size_t scanned_ = 0;  // leading bytes of buffer_ known to hold no line feed
    const std::size_t maxLine_;
    bool dropping_ = false;  // discarding the rest of an over-long line up to its line feed
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const LineSplitter::Line& line);

}  // namespace tolvex
