#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Net/ByteLines.hpp"

// Response bodies for the tests of what reads them.
namespace tolvex::test {

// A body that arrives in the given pieces, then ends or fails; it notes when its reader lets it go.
class Pieces final : public ByteStream {
public:
    explicit Pieces(std::vector<std::string> pieces, bool failAtEnd = false, bool* released = nullptr)
        : pieces_(std::move(pieces)), failAtEnd_(failAtEnd), released_(released) {}
    ~Pieces() override {
        if (released_) *released_ = true;
    }

    std::optional<std::string> next() override {
        if (next_ < pieces_.size()) return pieces_[next_++];
        if (failAtEnd_) throw std::runtime_error("connection lost");
        return std::nullopt;
    }

private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    bool failAtEnd_;
    bool* released_;
};

// A body of 1 MiB pieces of one byte, without a line end, that never ends.
class Endless final : public ByteStream {
public:
    std::optional<std::string> next() override { return std::string(std::size_t{1} << 20, 'x'); }
};

// Every line of `lines` up to its end.
inline std::vector<std::string> readAll(ByteLines& lines) {
    std::vector<std::string> read;
    while (auto line = lines.next()) read.push_back(*line);
    return read;
}

}  // namespace tolvex::test
