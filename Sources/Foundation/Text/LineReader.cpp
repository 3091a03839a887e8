/*
 * Pulls blocks from the descriptor only when every line of the last one has been handed out, and
 * never closes the descriptor.
 */
#include "Text/LineReader.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tolvex {

namespace {

constexpr std::size_t blockSize = 65'536;

}  // namespace

LineReader::LineReader(int fd, std::size_t maxLine) : fd_(fd), splitter_(maxLine), block_(blockSize) {}

std::optional<LineSplitter::Line> LineReader::next() {
    // A loop, because a block may complete no line at all.
    while (taken_ == pending_.size()) {
        if (ended_) return std::nullopt;
        const ssize_t count = ::read(fd_, block_.data(), block_.size());
        // A signal that interrupts the read is not the end of input, so the read is repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ended_ = true;
            return std::nullopt;
        }
        pending_ = splitter_.split({block_.data(), static_cast<std::size_t>(count)});
        taken_ = 0;
    }
    return std::move(pending_[taken_++]);
}

}  // namespace tolvex
