#include "Net/ByteLines.hpp"

#include <exception>
#include <utility>

#include "Text/LossyUtf8.hpp"

namespace tolvex {

LineTooLong::LineTooLong() : std::runtime_error("a streamed line is longer than 16 MiB") {}

ByteLines::ByteLines(std::unique_ptr<ByteStream> bytes) : bytes_(std::move(bytes)) {}

std::optional<std::string> ByteLines::next() {
    if (ended_) return std::nullopt;
    std::string line;  // assembled in this call only: a failure loses it
    try {
        while (true) {
            if (position_ == chunk_.size()) {
                auto more = bytes_->next();
                if (!more) {
                    ended_ = true;
                    bytes_.reset();
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    if (line.size() > maxLineBytes) throw LineTooLong();
                    if (line.empty()) return std::nullopt;
                    return lossyUtf8(line);
                }
                chunk_ = std::move(*more);
                position_ = 0;
            }
            const auto feed = chunk_.find('\n', position_);
            const auto end = feed == std::string::npos ? chunk_.size() : feed;
            // One more byte than the limit may be the carriage return of a CR LF.
            if (line.size() + (end - position_) > maxLineBytes + 1) throw LineTooLong();
            line.append(chunk_, position_, end - position_);
            position_ = feed == std::string::npos ? end : feed + 1;
            if (feed == std::string::npos) continue;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (line.size() > maxLineBytes) throw LineTooLong();
            return lossyUtf8(line);
        }
    } catch (...) {
        fail();
    }
}

void ByteLines::fail() {
    ended_ = true;
    chunk_.clear();
    position_ = 0;
    bytes_.reset();  // stops a transfer that nobody will read any more
    std::rethrow_exception(std::current_exception());
}

}  // namespace tolvex
