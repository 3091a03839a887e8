#include "Text/LineSplitter.hpp"

namespace tolvex {

LineSplitter::LineSplitter(std::size_t maxLine) : maxLine_(maxLine) {}

std::vector<std::string> LineSplitter::append(std::string_view chunk) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    if (dropping_) {
        const auto end = chunk.find('\n');
        if (end == std::string_view::npos) return lines;
        chunk.remove_prefix(end + 1);
        dropping_ = false;
    }
    buffer_ += chunk;
    std::size_t start = 0;  // lines are taken off the front once, at the end, rather than one erase per line
    for (;;) {
        const auto end = buffer_.find('\n', start + scanned_);
        if (end == std::string::npos) break;
        if (end - start <= maxLine_) lines.emplace_back(buffer_, start, end - start);
        start = end + 1;
        scanned_ = 0;
    }
    buffer_.erase(0, start);
    scanned_ = buffer_.size();
    if (buffer_.size() > maxLine_) {
        buffer_.clear();
        scanned_ = 0;
        dropping_ = true;
    }
    return lines;
}

}  // namespace tolvex
