#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Text/LineSplitter.hpp"

namespace tolvex {

// The lines of a file descriptor (a pipe, standard input), read in blocks and cut by a LineSplitter: each line in
// order, and in its place the mark of a line dropped for being longer than `maxLine`, as soon as it passes that.
// Memory stays within `maxLine` plus one block. An unfinished last line is dropped at the end. One thread at a time.
class LineReader {
public:
    LineReader(int fd, std::size_t maxLine);

    // The next line or mark; none once the input has ended or a read has failed.
    std::optional<LineSplitter::Line> next();

private:
    const int fd_;
    LineSplitter splitter_;
    std::vector<char> block_;
    std::vector<LineSplitter::Line> pending_;  // what the last block completed
    std::size_t taken_ = 0;                    // of pending_
    bool ended_ = false;
};

}  // namespace tolvex
