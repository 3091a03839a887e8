#include "Text/LineSplitter.hpp"

#include <ostream>
#include <utility>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

// A buffer that held a long line keeps at most this much room once the line is done.
constexpr std::size_t keptCapacity = std::size_t{1} << 20;

}  // namespace

LineSplitter::LineSplitter(std::size_t maxLine) : maxLine_(maxLine) {}

std::vector<LineSplitter::Line> LineSplitter::split(std::string_view chunk) {
    std::lock_guard lock(mutex_);
    std::vector<Line> lines;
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
        if (start == 0 && end + 1 == buffer_.size() && end <= maxLine_) {
            // The buffer is this one line, as with a writer that writes each line whole: handed over, not copied.
            buffer_.pop_back();
            lines.push_back({std::exchange(buffer_, std::string())});
            scanned_ = 0;
            break;
        }
        if (end - start <= maxLine_)
            lines.push_back({buffer_.substr(start, end - start)});
        else
            lines.push_back({{}, true});
        start = end + 1;
        scanned_ = 0;
    }
    buffer_.erase(0, start);
    scanned_ = buffer_.size();
    if (buffer_.size() > maxLine_) {
        buffer_.clear();
        scanned_ = 0;
        dropping_ = true;
        lines.push_back({{}, true});
    }
    // Given back only once a line is done or dropped: a line still growing keeps its room, or each chunk would
    // copy it again.
    if ((start > 0 || dropping_) && buffer_.capacity() > keptCapacity) buffer_.shrink_to_fit();
    return lines;
}

std::vector<std::string> LineSplitter::append(std::string_view chunk) {
    std::vector<std::string> complete;
    for (auto& line : split(chunk)) {
        if (!line.tooLong) complete.push_back(std::move(line.text));
    }
    return complete;
}

std::ostream& operator<<(std::ostream& out, const LineSplitter::Line& line) {
    return FieldPrinter(out)("text", line.text)("tooLong", line.tooLong).done();
}

}  // namespace tolvex
